/*
 * Runs the `volatility` command and compares its export with one built directly from
 * VolatilityAnalysis. The other tests separate data too short for the block size, which gives exit
 * code 1 and no file, from a bad block size, which gives 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "batch_runner.h"
#include "chart/volatility_chart_data.h"
#include "core/data/data_file.h"

namespace krv::testing {
namespace {

// The steps depend on each other: the data is set up first, then the correlations are computed for
// the block size, and only then can the export be built.
std::string ExpectedExport(const std::string& file, int blockSize) {
  VolatilityAnalysis analysis;
  EXPECT_TRUE(analysis.SetupData(LoadDataFile(file).value().Values).ok());
  EXPECT_TRUE(analysis.ComputeVolatilityCorrelations(blockSize).ok());
  return RenderExport(BuildVolatilityExport(analysis).value());
}

TEST(VolatilityCommand, WritesTheExportForBlocksOfFiveOrTheAskedSize) {
  for (const auto& [words, blockSize] :
       {std::pair<std::vector<std::string>, int>{{}, 5}, {{"--block", "17"}, 17}}) {
    // A new directory for each case, so the export read below cannot be left over from the
    // previous run.
    TempDir dir;
    std::vector<std::string> command{"volatility", ExampleFile("cac.txt"), "--out", dir.path()};
    command.insert(command.end(), words.begin(), words.end());
    const BatchRun run = RunBatchWords(command);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileText(dir.file("fine_coarse_volatilities.prn")),
              ExpectedExport(ExampleFile("cac.txt"), blockSize));
  }
}

TEST(VolatilityCommand, WritesNothingAndFailsWhenInsufficient) {
  TempDir dir;
  std::vector<double> quotes;
  for (int i = 0; i < 20; ++i) quotes.push_back(100 + i % 3);
  ASSERT_TRUE(SaveDataFile(dir.file("short.txt"), "short", quotes).ok());
  const BatchRun run =
      RunBatchWords({"volatility", dir.file("short.txt"), "--block", "20", "--out", dir.path()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Unfortunately, insufficient lenght of data...\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("fine_coarse_volatilities.prn")));
}

TEST(VolatilityCommand, RejectsBlockSizesOutsideThreeToTwenty) {
  for (const char* size : {"2", "21", "five"})
    EXPECT_EQ(RunBatchWords({"volatility", ExampleFile("dax.txt"), "--block", size}).exitCode, 2);
}

}  // namespace
}  // namespace krv::testing
