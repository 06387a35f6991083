#include <gtest/gtest.h>

#include "batch_runner.h"

namespace krv::testing {
namespace {

TEST(LoadCommand, PrintsTitleAndCountOfAnExample) {
  const BatchRun run = RunBatchWords({"load", ExampleFile("dax.txt")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "title: DAX daily close 1991-1998\ncount: 1860\n");
}

TEST(LoadCommand, ReportsTheLoaderMessageAndFails) {
  TempDir dir;
  const BatchRun run = RunBatchWords({"load", dir.file("missing.txt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Unsufficient lenght of data...\n");
}

TEST(LoadCommand, RejectsBadCommandLines) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, {"load"}, {"load", "a", "b"}, {"load", "a", "--bogus"},
        {"no-such-command"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2);
  }
}

}  // namespace
}  // namespace krv::testing
