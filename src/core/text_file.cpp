/*
 * Replaces a file's content by writing a temporary file beside it, flushing that to disk and
 * renaming it over the target. Until the rename the target keeps its old content, and each failure
 * reported after the temporary file exists removes that file first.
 */
#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace krv {

namespace {

Error WriteError(const std::string& path, int error) {
  return Error{"Cannot write file " + path + ": " + std::strerror(error)};
}

}  // namespace

Status WriteFileAtomically(const std::string& path, std::string_view content) {
  // The same folder as the target, because rename cannot move a file between file systems.
  std::string pattern = path + ".XXXXXX";
  // mkstemp overwrites the X's in place and needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return WriteError(path, errno);
  const std::string tempPath(name.data());

  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, as close and unlink may change errno.
      const int error = errno;
      ::close(fd);
      ::unlink(tempPath.c_str());
      return WriteError(path, error);
    }
    // A write may take only part of the data; the loop goes on from there.
    written += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file for the owner only; a data file gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  // Closed even when fsync failed, so the descriptor does not leak.
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    const int error = synced ? errno : syncError;
    ::unlink(tempPath.c_str());
    return WriteError(path, error);
  }
  if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(tempPath.c_str());
    return WriteError(path, error);
  }
  return Success();
}

}  // namespace krv
