/*
 * Keeps one process-wide byte limit in an atomic, so a thread reading it sees a whole value, and
 * words the refusal message: 200 000 doubles are 1 600 000 bytes, printed as 1.5 MiB.
 */
#include "core/data/series_memory.h"

#include <atomic>
#include <cstdio>
#include <limits>

#include "core/data/series_pairing.h"

namespace krv {

namespace {
std::atomic<std::size_t> memoryLimit{std::numeric_limits<std::size_t>::max()};
}  // namespace

void SetSeriesMemoryLimit(std::size_t bytes) { memoryLimit.store(bytes); }

std::size_t SeriesMemoryLimit() { return memoryLimit.load(); }

std::string SeriesMemoryMessage(std::int64_t count, double bytes) {
  char size[64];
  std::snprintf(size, sizeof size, "%.1f", bytes / (1024.0 * 1024.0));
  return "Not enough memory for a series of " + FormatCount(count) + " values (" + size +
         " MiB)";
}

}  // namespace krv
