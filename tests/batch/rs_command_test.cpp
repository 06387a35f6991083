/*
 * Runs the rs command on the DAX example and on generated series, and checks the printed segment
 * table, the two exports rs.prn and h_plot.prn, and the exit codes. The printed lines have fixed
 * places: three lines on the set come first, then one line per segment, with a line about the
 * permutation test between them when one is asked for. Where numbers depend on the series, the
 * expected text comes from running RsAnalysis on the same quotes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "batch_runner.h"
#include "core/analysis_series.h"
#include "core/data/data_file.h"
#include "core/analysis/rs_analysis.h"
#include "core/analysis/rs_hurst_test.h"
#include "core/number_format.h"

namespace krv::testing {
namespace {

// getline cuts at the line feed only, so the carriage return of the exports stays at the end of
// each line; the expected headers end in \r for that reason.
std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> OutputLines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string SaveQuotes(const TempDir& dir, const std::string& name,
                       const std::vector<double>& quotes) {
  // An ASSERT cannot be used in a function that returns a value, so a failed save is recorded and
  // the path is returned all the same.
  EXPECT_TRUE(SaveDataFile(dir.file(name), "test quotes", quotes).ok());
  return dir.file(name);
}

TEST(RsCommand, PrintsTheSegmentTableAndWritesBothExports) {
  TempDir dir;
  const BatchRun run = RunBatchWords({"rs", ExampleFile("dax.txt"), "--out", dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> out = OutputLines(run.out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "length of set = 1860");
  EXPECT_EQ(out[1], "optimal length of set = 1848");
  // N is the optimal length, not the full one: sqrt(1/1848) = 0.02326, while 1860 would give
  // 0.02319.
  EXPECT_EQ(out[2], "sqrt(1/N) = 0.0232621052599618");
  EXPECT_EQ(out[3].rfind("-  11..924  ", 0), 0u) << out[3];
  // n = 11 .. 924, the first candidate to N/2, and the header.
  const std::vector<std::string> rs = FileLines(dir.file("rs.prn"));
  // Every n has a row, whether it divides 1848 or not: 924 - 11 + 1 = 914 rows and the header make
  // 915.
  ASSERT_EQ(rs.size(), 915u);
  EXPECT_EQ(rs[0], "log10(n)  log10(E(R/S))  log10(R/S)\r");
  const std::vector<std::string> h = FileLines(dir.file("h_plot.prn"));
  ASSERT_EQ(h.size(), 915u);
  EXPECT_EQ(h[0], "log10(n)  h_plot  lower_ci  upper_ci\r");
}

TEST(RsCommand, BreakpointsSplitTheTableAndModeSelectsTheExport) {
  TempDir dir;
  const std::string file = SaveQuotes(dir, "walk.txt", RandomWalkQuotes(1000, 40));
  const BatchRun run = RunBatchWords(
      {"rs", file, "--breakpoints", "96,20", "--mode", "2", "--out", dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> out = OutputLines(run.out);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[1], "optimal length of set = 960");
  // The breakpoints were given as 96,20 but the segments come out in rising order. Neighbours
  // share their breakpoint, and the last one ends at 960 / 2 = 480.
  const char* ranges[] = {"10..20", "20..96", "96..480"};
  for (int i = 0; i < 3; ++i) {
    std::istringstream words(out[3 + i]);
    std::string flag, range;
    words >> flag >> range;
    EXPECT_TRUE(flag == "-" || flag == "!") << out[3 + i];
    EXPECT_EQ(range, ranges[i]);
  }
  const std::vector<std::string> rs = FileLines(dir.file("rs.prn"));
  // The rows for n = 10 to 480 are 471, plus the header. Row 1 is n = 10, so row 2 is n = 11.
  ASSERT_EQ(rs.size(), 472u);
  EXPECT_EQ(rs[0], "log10(n)  log10(R/S)-log10(E(R/S))\r");
  EXPECT_EQ(rs[2], "1.04139268515822\r");  // n = 11 does not divide 960: log10 n alone
}

TEST(RsCommand, PermutationsAddEachSegmentsPValueAndInterpChoosesTheSeries) {
  TempDir dir;
  const std::string file = SaveQuotes(dir, "walk.txt", RandomWalkQuotes(1000, 40));
  const BatchRun plain = RunBatchWords({"rs", file, "--breakpoints", "96,20"});
  const BatchRun tested =
      RunBatchWords({"rs", file, "--breakpoints", "96,20", "--permutations", "99", "--seed", "7"});
  ASSERT_EQ(tested.exitCode, 0) << tested.err;
  const std::vector<std::string> before = OutputLines(plain.out);
  const std::vector<std::string> after = OutputLines(tested.out);
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after[3], "p: two-sided permutation test of no dependence, 99 shuffles, seed 7");
  // Each segment line is the plain one with the p-value after two spaces, and that p-value is
  // the core's for the analysed returns.
  const std::vector<double> quotes = LoadDataFile(file).value().Values;
  // The quotes are read back from the file so that the core starts from the same stored values as
  // the command. The boundaries used for the p-values are read after SetBreakpoints, since they
  // must describe the three segments and not the undivided range.
  RsAnalysis analysis;
  ASSERT_TRUE(analysis.PrepareSeries(quotes).ok());
  ASSERT_TRUE(analysis.ComputeStatistics().ok());
  ASSERT_TRUE(analysis.SetBreakpoints(std::vector<int>{20, 96}).ok());
  const std::vector<double> p = ComputeRsSegmentPValues(
      analysis.AnalysedSeries(), analysis.Results().Boundaries, 99, 7, {}).value();
  ASSERT_EQ(p.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(after[4 + i], before[3 + i] + "  " + FormatGeneral(p[i]));
  // The same seed must give the same shuffles on a second run, whatever ran before it.
  EXPECT_EQ(RunBatchWords({"rs", file, "--breakpoints", "96,20", "--permutations", "99", "--seed",
                           "7"}).out,
            tested.out);

  // Squared returns: the table of the core's analysis of r^2.
  const BatchRun squared = RunBatchWords({"rs", file, "--interp", "squared"});
  ASSERT_EQ(squared.exitCode, 0) << squared.err;
  RsAnalysis squares;
  ASSERT_TRUE(squares.PrepareSeries(quotes, Interpretation::SquaredReturn).ok());
  ASSERT_TRUE(squares.ComputeStatistics().ok());
  const RsSegmentRow& row = squares.Results().Segments[0];
  // Without breakpoints there is a single segment, and without a permutation test it is printed at
  // index 3. An empty flag is printed as "-" so that the line keeps its number of columns.
  EXPECT_EQ(OutputLines(squared.out)[3],
            (row.Flag.empty() ? "-" : row.Flag) + "  " + row.Range + "  " +
                FormatGeneral(row.HEmpirical) + "  " + FormatGeneral(row.HTheoretical) + "  " +
                FormatGeneral(row.Difference));
  // Plain returns are the default interpretation.
  EXPECT_EQ(RunBatchWords({"rs", file, "--interp", "return"}).out,
            RunBatchWords({"rs", file}).out);
}

TEST(RsCommand, RefusesWhatCannotBeAnalysed) {
  TempDir dir;
  const std::string walk = SaveQuotes(dir, "walk.txt", RandomWalkQuotes(1000, 41));
  const std::string shortFile = SaveQuotes(dir, "short.txt", RandomWalkQuotes(48, 42));
  const std::string flat = SaveQuotes(dir, "flat.txt", std::vector<double>(300, 5));
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    std::string_view message;
  };
  // Code 2 marks options that do not fit, including breakpoints that can be judged only once the
  // series has been cut to 960; code 1 marks a series that cannot be analysed. An empty message
  // means that the error text is not compared. In the flat file all quotes are 5, so every return
  // is zero.
  const Case cases[] = {
      {{"rs", walk, "--breakpoints", "11"}, 2, ""},   // not a divisor of 960
      {{"rs", walk, "--breakpoints", "10"}, 2, ""},   // c_0 cannot be a breakpoint
      {{"rs", walk, "--breakpoints", "480"}, 2, ""},  // nor can c_M
      {{"rs", walk, "--breakpoints", "20,20"}, 2, ""},
      {{"rs", walk, "--breakpoints", "2x"}, 2, ""},
      {{"rs", walk, "--mode", "4"}, 2, ""},
      {{"rs", walk, "--interp", "quote"}, 2, ""},
      {{"rs", walk, "--interp", "cubed"}, 2, ""},
      {{"rs", walk, "--permutations", "0"}, 2, ""},
      {{"rs", walk, "--permutations", "1000001"}, 2, ""},
      {{"rs", walk, "--seed", "3"}, 2, ""},  // a seed without shuffles
      {{"rs", walk, "--permutations", "9", "--seed", "-3"}, 2, ""},
      {{"rs"}, 2, ""},
      {{"rs", shortFile}, 1, rs_messages::kTooShort},
      {{"rs", flat}, 1, rs_messages::kNoPositiveRs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    const BatchRun run = RunBatchWords(c.words);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (!c.message.empty()) {
      EXPECT_EQ(run.err, std::string(c.message) + "\n");
    }
  }
}

TEST(RsCommand, ExtremeQuotesWriteOnlyFiniteNumbers) {
  TempDir dir;
  std::vector<double> jumps;
  // The pattern repeats every 12 quotes. At i = 3 and 4 it steps from 1e-300 to 1e15, a ratio of
  // 1e315, which is beyond the largest double of about 1.8e308; a plain quotient of neighbours
  // would already be infinite.
  for (int i = 0; i < 700; ++i) jumps.push_back(i % 3 == 0 ? 1e-300 : (i % 4 == 0 ? 1e15 : 7));
  const std::string file = SaveQuotes(dir, "jumps.txt", jumps);
  for (const char* mode : {"1", "2", "3"}) {
    const BatchRun run = RunBatchWords(
        {"rs", file, "--mode", mode, "--breakpoints", "24", "--out", dir.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& text :
         {run.out, ReadFileText(dir.file("rs.prn")), ReadFileText(dir.file("h_plot.prn"))}) {
      EXPECT_EQ(text.find("NAN"), std::string::npos);
      EXPECT_EQ(text.find("INF"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace krv::testing
