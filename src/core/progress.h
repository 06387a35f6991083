#pragma once

#include <cstdint>
#include <functional>

namespace krv {

// Reports how far a long computation has come; `done` runs from 0 to `total`.
// Returning false asks the computation to stop where its contract allows it.
using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Calls `progress` when it is set; an empty callback always continues.
inline bool ReportProgress(const Progress& progress, std::int64_t done, std::int64_t total) {
  return !progress || progress(done, total);
}

}  // namespace krv
