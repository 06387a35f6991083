/*
 * Checks the load command by its exit code and its exact text, mostly through RunBatchWords.
 * Endless reads and a full output device are also tried on the built program, started through the
 * shell, because they need a real process with real files behind its streams. Exit code 0 stands
 * for success, 1 for data or output that fails, and 2 for a command line that is refused.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "batch_runner.h"

namespace krv::testing {
namespace {

TEST(LoadCommand, PrintsTitleAndCountOfAnExample) {
  const BatchRun run = RunBatchWords({"load", ExampleFile("dax.txt")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "title: DAX daily close 1991-1998\ncount: 1860\n");
}

TEST(LoadCommand, LoadsALongFile) {
  TempDir dir;
  std::ofstream file(dir.file("long.txt"));
  file << "Long series\n";
  // The values run from 100 to 412 and repeat every 313 lines, so each quote is positive. The
  // title line is not part of the count of 200000.
  for (int i = 0; i < 200000; ++i) file << 100 + i % 313 << "\n";
  file.close();
  const BatchRun run = RunBatchWords({"load", dir.file("long.txt")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "title: Long series\ncount: 200000\n");
}

TEST(LoadCommand, ReportsTheLoaderMessageAndFails) {
  TempDir dir;
  // An empty file is too short; a missing one says why it cannot be opened.
  std::ofstream(dir.file("empty.txt"));
  const BatchRun empty = RunBatchWords({"load", dir.file("empty.txt")});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.err, "Unsufficient lenght of data...\n");
  const BatchRun run = RunBatchWords({"load", dir.file("missing.txt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Cannot open " + dir.file("missing.txt") + ": No such file or directory\n");
}

TEST(LoadCommand, RefusesDevicesAndDirectoriesAtOnce) {
  TempDir dir;
  struct Case { std::string path, err; };
  const Case cases[] = {
      {"/dev/zero", "Cannot load /dev/zero: a character device is not a data file\n"},
      {dir.path().string(),
       "Cannot load " + dir.path().string() + ": a directory is not a data file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The program itself, stopped after ten seconds should it read without end.
    const std::string command = "timeout 10 " + std::string(KORVANE_BATCH_PROGRAM) + " load '" +
                                c.path + "' >" + dir.file("out") + " 2>" + dir.file("err");
    // std::system returns a wait status, so WEXITSTATUS has a meaning only once WIFEXITED holds.
    // The timeout program exits with 124 when the time runs out, which tells a hang from the
    // refusal's 1.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFileText(dir.file("out")), "");
    EXPECT_EQ(ReadFileText(dir.file("err")), c.err);
  }
}

// A stream whose every write fails, as standard output on a full disk.
class FullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  // Accepting 0 of the characters offered makes the ostream set badbit. By default nothing is
  // thrown, so the command has to look at the stream's state to notice.
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(LoadCommand, OutputThatCannotBeWrittenIsAFailure) {
  FullBuffer full;
  std::ostream out(&full);
  std::ostringstream err;
  EXPECT_EQ(batch::RunBatch(std::vector<std::string>{"load", ExampleFile("dax.txt")}, out, err),
            1);
  EXPECT_EQ(err.str().rfind("korvane-batch load: cannot write the output", 0), 0u) << err.str();

  // The program itself, its standard output on a full device.
  const std::string command = std::string(KORVANE_BATCH_PROGRAM) + " stats " +
                              ExampleFile("dax.txt") + " >/dev/full 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(LoadCommand, RejectsBadCommandLines) {
  // No file named a is made here: code 2 instead of 1 means the words are refused before a load
  // can fail.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, {"load"}, {"load", "a", "b"}, {"load", "a", "--bogus"},
        {"no-such-command"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2);
  }
}

}  // namespace
}  // namespace krv::testing
