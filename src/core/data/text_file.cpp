/*
 * Builds the whole content under a temporary name and touches the target only in the final rename,
 * so a reader of the path finds the old content or the new. Write, flush, close and rename run in
 * that order, each needing the one before it to succeed.
 */
#include "core/data/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace krv {

namespace {

Error WriteError(const std::string& path, int error) {
  return Error{"Cannot write file " + path + ": " + std::strerror(error)};
}

}  // namespace

Status WriteFileAtomically(const std::string& path, std::string_view content) {
  // A fresh name beside the target, created exclusively with the usual permissions (0666 less
  // the process's file mode mask), so the rename cannot land on another writer's file.
  static std::atomic<unsigned> counter{0};
  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    tempPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // With O_EXCL a taken name fails with EEXIST and the next counter value is tried; another
    // error, such as a missing folder, ends the attempts at once.
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return WriteError(path, errno);
  }
  if (fd < 0) return WriteError(path, EEXIST);

  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close and unlink may overwrite errno.
      const int error = errno;
      ::close(fd);
      ::unlink(tempPath.c_str());
      return WriteError(path, error);
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, or a crash could leave the target's name on data that never reached
  // the disk.
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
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
