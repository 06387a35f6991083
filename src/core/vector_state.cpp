/*
 * Issues vzeroupper on x86-64 processors that have AVX, and does nothing in other builds.
 */
#include "core/vector_state.h"

namespace krv {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace {

__attribute__((target("avx"))) void ZeroUpperHalves() { __builtin_ia32_vzeroupper(); }

}  // namespace

void ClearUpperVectorState() {
  // Asked once; without AVX the instruction would be illegal.
  static const bool hasWideRegisters = __builtin_cpu_supports("avx");
  if (hasWideRegisters) ZeroUpperHalves();
}

#else

void ClearUpperVectorState() {}

#endif

}  // namespace krv
