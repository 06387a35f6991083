#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace krv {

// Writes `content` to `path` atomically: into a fresh temporary file in the same folder, flushed
// to disk, then renamed over the target. On failure the target is untouched, the temporary file is
// removed and the message names the path.
Status WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace krv
