#include "core/data/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace krv {

namespace {

// Links followed before a chain counts as a loop, as the kernel's own bound (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

Error WriteError(const std::string& path, int error) {
  return Error{"Cannot write file " + path + ": " + std::strerror(error)};
}

// The file a write to a path lands on: the path with the links of its last component followed
// to the end, and that file's status, nothing when the name is not taken.
struct WriteTarget {
  std::string Path;
  std::optional<struct stat> Status;
};

// The folder part of `path` with its final "/", empty for a name in the working folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The text of the symbolic link `link`, or the system's error number.
Result<std::string> ReadLink(const std::string& link, const std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return WriteError(path, errno);
    if (static_cast<std::size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

Result<WriteTarget> ResolveWriteTarget(const std::string& path) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT) return WriteTarget{current, std::nullopt};
      return WriteError(path, errno);
    }
    if (!S_ISLNK(status.st_mode)) {
      if (S_ISREG(status.st_mode)) return WriteTarget{current, status};
      const std::string kind = NonRegularFileKind(status.st_mode);
      if (current == path) {
        return Error{"Cannot write file " + path + ": it is " + kind + ", not a regular file"};
      }
      return Error{"Cannot write file " + path + ": its link target " + current + " is " + kind +
                   ", not a regular file"};
    }
    Result<std::string> text = ReadLink(current, path);
    if (!text) return Error{text.error()};
    // A relative link is read from the folder that holds the link.
    current = !text->empty() && text->front() == '/' ? *text : FolderOf(current) + *text;
  }
  return WriteError(path, ELOOP);
}

}  // namespace

std::string NonRegularFileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

Status WriteFileAtomically(const std::string& path, std::string_view content) {
  // Nothing is created before the target is known to be a regular file or a free name.
  Result<WriteTarget> target = ResolveWriteTarget(path);
  if (!target) return Error{target.error()};
  const std::optional<struct stat>& existing = target->Status;

  // A fresh name beside the final target, created exclusively, so that the rename stays within
  // one file system and cannot land on another writer's file. It is created with the existing
  // file's permission bits (less the file mode mask, so never wider than the file's), or 0666
  // less the mask for a new file.
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(target->Path);
  const mode_t createMode = existing ? existing->st_mode & 0777 : 0666;
  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    tempPath = folder + ".korvane-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++) + ".tmp";
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0 && errno != EEXIST) return WriteError(path, errno);
  }
  if (fd < 0) return WriteError(path, EEXIST);
  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(tempPath.c_str());
    return WriteError(path, error);
  };

  if (existing) {
    // Owner and group first: changing them may clear the set-user-ID and set-group-ID bits,
    // which the mode then sets again. An owner the process may not give (any but its own,
    // without privilege) is left to the process, and the group kept where it may be.
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), existing->st_gid) != 0) {
      // Neither may be given: the file belongs to the process's user and group.
    }
    if (::fchmod(fd, existing->st_mode & 07777) != 0) return fail(errno);
  }

  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(tempPath.c_str());
    return WriteError(path, error);
  }
  if (std::rename(tempPath.c_str(), target->Path.c_str()) != 0) {
    const int error = errno;
    ::unlink(tempPath.c_str());
    return WriteError(path, error);
  }
  // The rename itself reaches the disk with the folder's entry; a folder that cannot be opened
  // or synced leaves the file written all the same.
  const int folderFd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return Success();
}

}  // namespace krv
