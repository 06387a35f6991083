#include "core/memory_reuse.h"

#include <cstdlib>  // brings in the C library's version macros

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace krv {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Setting either threshold also ends the allocator's own adjustment of both.
  constexpr int kLargestHeapBlock = 32 << 20;
  constexpr int kKeptFreeTop = 128 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeTop);
#endif
}

}  // namespace krv
