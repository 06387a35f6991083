/*
 * Exercises WriteFileAtomically on a real file system: what ends up in the target, which
 * permissions and owner it has, and which message a failed write returns. Each test works in a
 * scratch folder made by the fixture, sets up files, links or special nodes there, writes, and
 * then inspects the folder through ReadAll, ModeOf and Names. Failure tests also check that the
 * folder's names or the old content survive. Some tests change process-wide state such as the
 * umask or the file size limit, and put it back before an assertion on the result can leave the
 * test.
 */
#include "core/data/text_file.h"

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

namespace krv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened also gives an empty string, so comparisons should expect some
// content.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file when
  // the function returns. A symbolic link is followed, and old content is truncated.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in `dir`, to see that no temporary file is left behind.
std::set<std::string> Names(const fs::path& dir) {
  // Directory iteration has no fixed order; a set makes two listings comparable.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// Uses lstat, so a symbolic link is reported as a link and not as its target. The result holds
// file type and permission bits; callers mask with 07777 for the latter. If lstat fails, the test
// is marked failed and the mode is 0.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// Gives each test an empty folder. The process id in its name keeps test processes running side by
// side apart, and SetUp clears what an earlier process with the same id may have left.
class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("korvane-text-file-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(WriteFileAtomicallyTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  const fs::path target = dir_ / "out.txt";
  ASSERT_TRUE(WriteFileAtomically(target.string(), "first\r\n").ok());
  // The second content is shorter than the first, so overwriting without truncating would leave
  // old bytes at the end.
  ASSERT_TRUE(WriteFileAtomically(target.string(), "second").ok());
  EXPECT_EQ(ReadAll(target), "second");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"out.txt"});
}

TEST_F(WriteFileAtomicallyTest, GivesTheFileTheUsualPermissions) {
  // With this umask a file created the usual way gets 0666 & ~022 = 0644. A temporary file made
  // private, as mkstemp does with 0600, must not pass that mode on to a new target.
  const mode_t previous = ::umask(022);
  const fs::path target = dir_ / "data.txt";
  const Status status = WriteFileAtomically(target.string(), "x");
  ::umask(previous);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(ModeOf(target) & 07777, 0644u);
}

// What each kind of name becomes when it is written, or the message that refuses it. Every case
// writes "new" to dir_/"out" after `prepare` has set the folder up, then `check` looks at the
// result; a refused write must leave the folder's names as they were.
TEST_F(WriteFileAtomicallyTest, WritesOnlyToRegularFilesAndNewNames) {
  struct Case {
    const char* name;
    // Sets up the folder; false when the system does not permit the set-up (the case is skipped).
    std::function<bool(const fs::path& dir)> prepare;
    // Holds just the part after "Cannot write file <path>: "; DIR stands for the case's folder,
    // whose name is known only at run time.
    std::string message;  // empty: the write succeeds
    std::function<void(const fs::path& dir)> check;
  };
  const auto out = [](const fs::path& dir) { return dir / "out"; };
  // Opening a FIFO for writing normally blocks until a reader appears, so a writer that opened it
  // could hang the test instead of failing it.
  const Case cases[] = {
      {"a new name is created",
       [](const fs::path&) { return true; }, "",
       [&](const fs::path& dir) {
         EXPECT_TRUE(S_ISREG(ModeOf(out(dir))));
         EXPECT_EQ(ReadAll(out(dir)), "new");
       }},
      {"a FIFO is refused without being opened",
       [&](const fs::path& dir) { return ::mkfifo(out(dir).c_str(), 0644) == 0; },
       "it is a FIFO, not a regular file",
       [&](const fs::path& dir) { EXPECT_TRUE(S_ISFIFO(ModeOf(out(dir)))); }},
      {"a device node is refused",
       [&](const fs::path& dir) {
         // Creating a device node usually needs privileges; without them the case is skipped.
         return ::mknod(out(dir).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       "it is a character device, not a regular file",
       [&](const fs::path& dir) { EXPECT_TRUE(S_ISCHR(ModeOf(out(dir)))); }},
      {"a directory is refused",
       [&](const fs::path& dir) { return fs::create_directory(out(dir)); },
       "it is a directory, not a regular file",
       [&](const fs::path& dir) { EXPECT_TRUE(fs::is_empty(out(dir))); }},
      {"a symbolic link is written through, the link kept",
       [&](const fs::path& dir) {
         fs::create_directory(dir / "real");
         WriteAll(dir / "real" / "data.txt", "old");
         // A relative link target is resolved from the link's own folder, not from the working
         // directory.
         fs::create_symlink("real/data.txt", out(dir));
         return true;
       },
       "",
       [&](const fs::path& dir) {
         // Renaming a temporary file onto the link's name would replace the link itself, so both
         // the link and its stored text are checked.
         EXPECT_TRUE(fs::is_symlink(out(dir)));
         EXPECT_EQ(fs::read_symlink(out(dir)), "real/data.txt");
         EXPECT_EQ(ReadAll(dir / "real" / "data.txt"), "new");
         EXPECT_EQ(Names(dir / "real"), std::set<std::string>{"data.txt"});
       }},
      {"a chain of links reaches its last target",
       [&](const fs::path& dir) {
         WriteAll(dir / "data.txt", "old");
         fs::create_symlink(dir / "data.txt", dir / "middle");
         // One link is absolute and the other relative, so the chain covers both forms.
         fs::create_symlink("middle", out(dir));
         return true;
       },
       "",
       [&](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(out(dir)) && fs::is_symlink(dir / "middle"));
         EXPECT_EQ(ReadAll(dir / "data.txt"), "new");
       }},
      {"a dangling link creates its target",
       [&](const fs::path& dir) {
         fs::create_symlink("created.txt", out(dir));
         return true;
       },
       "",
       [&](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(out(dir)));
         EXPECT_EQ(ReadAll(dir / "created.txt"), "new");
       }},
      {"a link to a FIFO is refused, naming the target",
       [&](const fs::path& dir) {
         fs::create_symlink("pipe", out(dir));
         return ::mkfifo((dir / "pipe").c_str(), 0644) == 0;
       },
       "its link target DIR/pipe is a FIFO, not a regular file",
       [&](const fs::path& dir) { EXPECT_TRUE(S_ISFIFO(ModeOf(dir / "pipe"))); }},
      {"a loop of links is refused",
       [&](const fs::path& dir) {
         // "out" and "other" point to each other, so resolving either never reaches a file; the
         // expected text is the system's message for ELOOP.
         fs::create_symlink("other", out(dir));
         fs::create_symlink("out", dir / "other");
         return true;
       },
       "Too many levels of symbolic links",
       [&](const fs::path& dir) { EXPECT_TRUE(fs::is_symlink(out(dir))); }},
      {"a mode-600 file stays 600 and keeps its owner",
       [&](const fs::path& dir) {
         WriteAll(out(dir), "old");
         fs::permissions(out(dir), fs::perms::owner_read | fs::perms::owner_write);
         // Another owner and group where the process may give them (as root).
         if (::geteuid() == 0 && ::chown(out(dir).c_str(), 65534, 65534) != 0) return false;
         return true;
       },
       "",
       [&](const fs::path& dir) {
         struct stat info {};
         ASSERT_EQ(::stat(out(dir).c_str(), &info), 0);
         EXPECT_EQ(info.st_mode & 07777, 0600u);
         // Only root could hand the file to another owner in the set-up, so other users check just
         // the mode.
         if (::geteuid() == 0) {
           EXPECT_EQ(info.st_uid, 65534u);
           EXPECT_EQ(info.st_gid, 65534u);
         }
         EXPECT_EQ(ReadAll(out(dir)), "new");
       }},
      {"a file's other permission bits are kept too",
       [&](const fs::path& dir) {
         WriteAll(out(dir), "old");
         // 0700 | 0040 | 0001 = 0741. The execute bits tell a kept mode from a fresh default,
         // which starts from 0666 and has none.
         fs::permissions(out(dir), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::others_exec);
         return true;
       },
       "",
       [&](const fs::path& dir) { EXPECT_EQ(ModeOf(out(dir)) & 07777, 0741u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is rebuilt for each case, so nothing a case leaves behind reaches the next.
    const fs::path dir = dir_ / "case";
    fs::remove_all(dir);
    fs::create_directory(dir);
    if (!c.prepare(dir)) {
      std::cout << "skipped (not permitted here): " << c.name << "\n";
      continue;
    }
    // Taken after the set-up, so that the comparison below sees only what the write itself adds or
    // removes.
    const std::set<std::string> before = Names(dir);
    const Status status = WriteFileAtomically(out(dir).string(), "new");
    if (c.message.empty()) {
      EXPECT_TRUE(status.ok()) << status.error();
    } else {
      ASSERT_FALSE(status.ok());
      std::string message = c.message;
      if (const std::size_t at = message.find("DIR"); at != std::string::npos)
        message.replace(at, 3, dir.string());
      // The message names the path the caller gave, even when the obstacle is a link's target.
      EXPECT_EQ(status.error(), "Cannot write file " + out(dir).string() + ": " + message);
      EXPECT_EQ(Names(dir), before);
    }
    c.check(dir);
  }
}

TEST_F(WriteFileAtomicallyTest, AnUnwritableFolderFailsWithTheTargetNamed) {
  const fs::path folder = dir_ / "locked";
  fs::create_directory(folder);
  WriteAll(folder / "out.txt", "old");
  // The old file has to be written before this, while the folder still accepts new names. Everyone
  // keeps read and search rights, so the refusal comes from the missing write permission alone.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // The superuser writes anywhere: the write is tried under another file system user.
  const bool root = ::geteuid() == 0;
  // setfsuid changes the identity used for file access checks only; the effective user stays root,
  // which is why the next call can switch back.
  if (root) ::setfsuid(65534);
  const Status status = WriteFileAtomically((folder / "out.txt").string(), "new");
  if (root) ::setfsuid(0);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Cannot write file " + (folder / "out.txt").string() +
                                ": Permission denied");
  EXPECT_EQ(ReadAll(folder / "out.txt"), "old");
  EXPECT_EQ(Names(folder), std::set<std::string>{"out.txt"});
}

TEST_F(WriteFileAtomicallyTest, AWriteThatFailsPartWayLeavesTheTargetAndNoTemporaryFile) {
  // A file size limit below the content makes the write itself fail (EFBIG).
  const fs::path target = dir_ / "out.txt";
  WriteAll(target, "old");
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the write
  // return EFBIG.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = previous;
  // Only the soft limit is lowered: an unprivileged process could not raise a reduced hard limit
  // again. The 5000 bytes written below exceed it after the first 1000.
  limited.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const Status status = WriteFileAtomically(target.string(), std::string(5000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Cannot write file " + target.string() + ": File too large");
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"out.txt"});
}

TEST_F(WriteFileAtomicallyTest, FailsWithTheTargetNamedWhenTheFolderIsMissing) {
  // The parent folder does not exist, and the writer is expected to report that rather than create
  // it.
  const std::string target = (dir_ / "missing" / "out.txt").string();
  const Status status = WriteFileAtomically(target, "x");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Cannot write file " + target + ": No such file or directory");
}

}  // namespace
}  // namespace krv
