#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace krv {

// The one way a long computation of the core reports how far it has come and learns that its
// caller wants it to stop.
//
// The computation calls the callback from its outer loop, always on the thread that called the
// computation, with `done` rising from 0 to `total` (`total` may differ between calls of one
// computation only where its header says so). Returning true continues; returning false stops
// the computation at that point: it returns the error Stopped() (its message
// kStoppedMessage, its `cancelled` flag set) and changes nothing its caller owns, the object it
// belongs to included. An empty callback always continues.
using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

// The message of a stopped computation.
inline constexpr std::string_view kStoppedMessage = "Calculation stopped.";

// The error a stopped computation returns.
inline Error Stopped() { return Error{std::string(kStoppedMessage), true}; }

// Calls `progress` when it is set; false when the caller asks to stop.
inline bool ReportProgress(const Progress& progress, std::int64_t done, std::int64_t total) {
  return !progress || progress(done, total);
}

}  // namespace krv
