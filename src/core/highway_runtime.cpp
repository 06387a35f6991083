// Highway's run-time dispatch asks its library which instruction sets the processor offers and
// keeps the one it chose there. These are the library's functions for that, forwarding to the
// library opened at the first question rather than linked: the library's start-up measures the
// timer's resolution for several milliseconds, which every short run of the batch program would
// pay whether it runs a SIMD kernel or not. Without the library the dispatch keeps to the
// baseline instruction set the program was compiled for.
#include <dlfcn.h>

#include <cstdint>

#include "hwy/targets.h"

namespace hwy {
namespace {

void* HighwayLibrary() {
  static void* const library = dlopen(KORVANE_HWY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return library;
}

// The library's definition of `symbol` (a mangled name), or null without the library.
template <class Function>
Function LibraryFunction(const char* symbol) {
  void* const library = HighwayLibrary();
  return library == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(library, symbol));
}

}  // namespace

int64_t SupportedTargets() {
  static const auto forward = LibraryFunction<int64_t (*)()>("_ZN3hwy16SupportedTargetsEv");
  return forward != nullptr ? forward() : HWY_STATIC_TARGET;
}

ChosenTarget& GetChosenTarget() {
  static ChosenTarget baseline;
  static const auto forward = LibraryFunction<ChosenTarget& (*)()>("_ZN3hwy15GetChosenTargetEv");
  return forward != nullptr ? forward() : baseline;
}

void DisableTargets(int64_t disabledTargets) {
  static const auto forward = LibraryFunction<void (*)(int64_t)>("_ZN3hwy14DisableTargetsEl");
  if (forward != nullptr) forward(disabledTargets);
}

void SetSupportedTargetsForTest(int64_t targets) {
  static const auto forward =
      LibraryFunction<void (*)(int64_t)>("_ZN3hwy26SetSupportedTargetsForTestEl");
  if (forward != nullptr) forward(targets);
}

}  // namespace hwy
