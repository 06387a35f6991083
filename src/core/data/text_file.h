#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/result.h"

namespace krv {

// Writes `content` to `path` atomically: into a fresh temporary file in the target's folder,
// flushed to disk, then renamed over the target. Every file the program writes goes through it.
// - The target is a regular file or a name not yet taken. A directory, FIFO, device or socket is
//   refused before anything is written ("Cannot write file P: it is a FIFO, not a regular
//   file").
// - A symbolic link is written through: its final target (links followed to the end) is
//   replaced and the link kept; a dangling link creates its target. A link to a refused kind is
//   refused ("Cannot write file P: its link target T is a FIFO, not a regular file"), as is a
//   loop of links.
// - An existing file keeps its permission bits and, where the process may set them, its owner
//   and group; a new file gets 0666 less the process's file mode mask.
// On any failure the target is untouched, the temporary file is removed and the message names
// `path` and the reason ("Cannot write file P: Permission denied").
Status WriteFileAtomically(const std::string& path, std::string_view content);

// What a file of mode `mode` (a stat st_mode) is when it is not a regular file, as messages name
// it: "a directory", "a character device", "a block device", "a FIFO", "a socket".
std::string NonRegularFileKind(mode_t mode);

}  // namespace krv
