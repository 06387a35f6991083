/*
 * Runs the `variogram` command and compares the variogram.prn it writes with an export built
 * directly from ComputeVariogram and BuildVariogramExport. Both sides use the same computation, so
 * these comparisons check the command's loading, defaults and options and not the numbers
 * themselves. Further tests cover the shortest plot and refused options.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "batch_runner.h"
#include "chart/variogram_chart_data.h"
#include "core/data/data_file.h"

namespace krv::testing {
namespace {

TEST(VariogramCommand, WritesTheWindowsDefaultExport) {
  TempDir dir;
  const BatchRun run = RunBatchWords({"variogram", ExampleFile("dax.txt"), "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Absolute returns and the opening range of 1860 quotes, R = 93.
  const std::vector<double> quotes = LoadDataFile(ExampleFile("dax.txt")).value().Values;
  const Variogram variogram =
      ComputeVariogram(quotes, Interpretation::AbsoluteReturn, nullptr).value();
  // The opening range is a twentieth of the quotes: 1860 / 20 = 93.
  EXPECT_EQ(ReadFileText(dir.file("variogram.prn")), RenderExport(BuildVariogramExport(variogram, 93)));
}

TEST(VariogramCommand, TakesTheInterpretationAndRange) {
  TempDir dir;
  const BatchRun run = RunBatchWords(
      {"variogram", ExampleFile("cac.txt"), "--interp", "quote", "--range", "186", "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<double> quotes = LoadDataFile(ExampleFile("cac.txt")).value().Values;
  const Variogram variogram = ComputeVariogram(quotes, Interpretation::Quote, nullptr).value();
  EXPECT_EQ(ReadFileText(dir.file("variogram.prn")), RenderExport(BuildVariogramExport(variogram, 186)));
}

TEST(VariogramCommand, WorksOnTwentyQuotes) {
  TempDir dir;
  std::vector<double> quotes;
  // Repeats 100, 102, 104, 101, 103, so neighbouring quotes always differ.
  for (int i = 0; i < 20; ++i) quotes.push_back(100 + (i * 7) % 5);
  ASSERT_TRUE(SaveDataFile(dir.file("short.txt"), "short", quotes).ok());
  const BatchRun run = RunBatchWords({"variogram", dir.file("short.txt"), "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = ReadFileText(dir.file("variogram.prn"));
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "lag  V  reference_line");
  // The header and a single lag, as 20 / 20 = 1.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);  // R = 1
}

TEST(VariogramCommand, RejectsBadOptions) {
  // 187 is one more than the range 186 accepted above, and 0 would leave no lag to write.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"variogram"},
        {"variogram", ExampleFile("dax.txt"), "--interp", "log"},
        {"variogram", ExampleFile("dax.txt"), "--range", "0"},
        {"variogram", ExampleFile("dax.txt"), "--range", "187"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2);
  }
}

}  // namespace
}  // namespace krv::testing
