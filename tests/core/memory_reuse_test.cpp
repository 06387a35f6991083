#include "core/memory_reuse.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace krv {
namespace {

#if defined(__GLIBC__)
// A table of a few MiB, as an analysis allocates, stays with the program once freed: it comes from
// the heap rather than a mapping of its own, and the heap keeps it for the next one.
TEST(KeepFreedMemoryForReuse, FreedTablesStayInTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator stands in for the C library's";
#endif
  KeepFreedMemoryForReuse();
  constexpr std::size_t kTableBytes = std::size_t{3} << 20;
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  auto table = std::make_unique<char[]>(kTableBytes);
  std::memset(table.get(), 1, kTableBytes);
  EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the table got a mapping of its own";
  table.reset();
  EXPECT_GE(mallinfo2().fordblks, kTableBytes) << "the freed table went back to the system";
}
#endif

}  // namespace
}  // namespace krv
