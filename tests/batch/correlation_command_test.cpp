/*
 * Runs the correlation command in-process and checks its exit code, its printed lines and the file
 * it writes. The expected numbers are not stored: several tests take the same steps on a
 * CorrelationAnalysis directly and compare its rendered export with the command's file byte for
 * byte. Such a test proves that the options reach the analysis, and a change in the calculation
 * moves both sides together. In these direct runs the data, interpretation and direction are all
 * set before ComputeCorrelations.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "batch_runner.h"
#include "chart/correlation_chart_data.h"
#include "core/data/data_file.h"
#include "core/number_format.h"

namespace krv::testing {
namespace {

// Returns the values without any dates, so an analysis fed from here pairs two sets by position.
std::vector<double> Quotes(const std::string& name) {
  return LoadDataFile(ExampleFile(name)).value().Values;
}

TEST(CorrelationCommand, WritesAllLagsOfTheSquaredReturnAutocorrelation) {
  TempDir dir;
  const BatchRun run = RunBatchWords({"correlation", ExampleFile("dax.txt"), "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The printed number is the correlation at lag 0, where a series is compared with itself.
  EXPECT_EQ(run.out, "correlation = 1\n");
  CorrelationAnalysis analysis;
  // The second set is empty and no interpretation or direction is chosen, so the defaults of a new
  // analysis must match those of the command.
  ASSERT_TRUE(analysis.SetupData(Quotes("dax.txt"), {}).ok());
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  // 930 is the largest range for the 1 860 quotes of this file; RejectsBadOptions shows 931 being
  // refused.
  EXPECT_EQ(ReadFileText(dir.file("lagged_correlation.prn")),
            RenderExport(BuildCorrelationExport(analysis, 930)));
}

TEST(CorrelationCommand, CorrelatesTheTwoDataSetsInTheAskedDirection) {
  TempDir dir;
  const BatchRun run =
      RunBatchWords({"correlation", ExampleFile("dax.txt"), "--with", ExampleFile("cac.txt"),
                     "--interp", "return", "--between", "1-2", "--range", "25", "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  CorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(Quotes("dax.txt"), Quotes("cac.txt")).ok());
  analysis.Interpret(Interpretation::Return);
  analysis.SetChoice(CorrelationChoice::OneToTwo);
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  // With a second file, a line on the pairing comes before the correlation. The count is printed
  // with a blank between the thousands, as "1 860".
  EXPECT_EQ(run.out, "pairing: 1 860 quotes in each set, paired by position\ncorrelation = " +
                         FormatGeneral(analysis.Correlations(analysis.Choice())[0]) + "\n");
  EXPECT_EQ(ReadFileText(dir.file("lagged_correlation.prn")),
            RenderExport(BuildCorrelationExport(analysis, 25)));
}

TEST(CorrelationCommand, RobustBandReplacesTheIidBandInTheExport) {
  TempDir dir;
  const BatchRun run =
      RunBatchWords({"correlation", ExampleFile("dax.txt"), "--with", ExampleFile("cac.txt"),
                     "--interp", "return", "--between", "2-1", "--range", "30", "--band",
                     "robust", "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  CorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(Quotes("dax.txt"), Quotes("cac.txt")).ok());
  analysis.Interpret(Interpretation::Return);
  analysis.SetChoice(CorrelationChoice::TwoToOne);
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  const std::vector<double> band = analysis.RobustBandHalfWidths(CorrelationChoice::TwoToOne);
  // The band has a half-width for all lags of the analysis, not just for the 30 that --range asks
  // for.
  ASSERT_EQ(band.size(), static_cast<std::size_t>(analysis.LagCount(CorrelationChoice::TwoToOne)));
  EXPECT_EQ(ReadFileText(dir.file("lagged_correlation.prn")),
            RenderExport(BuildCorrelationExport(analysis, 30, band)));
  // --band iid is the default export.
  TempDir plain;
  ASSERT_EQ(RunBatchWords({"correlation", ExampleFile("dax.txt"), "--band", "iid", "--out",
                           plain.path()}).exitCode, 0);
  // The two runs need separate folders: both write the same file name, and the second would
  // overwrite the first.
  TempDir unchanged;
  ASSERT_EQ(RunBatchWords({"correlation", ExampleFile("dax.txt"), "--out", unchanged.path()})
                .exitCode, 0);
  EXPECT_EQ(ReadFileText(plain.file("lagged_correlation.prn")),
            ReadFileText(unchanged.file("lagged_correlation.prn")));
  // An unknown band name is a usage error, which gives exit code 2 and not 1.
  EXPECT_EQ(RunBatchWords({"correlation", ExampleFile("dax.txt"), "--band", "hac"}).exitCode, 2);
}

std::string DelimitedFile(const std::string& name) {
  return std::string(KORVANE_TEST_DATA_DIR) + "/delimited/" + name;
}

// Frankfurt closed on 2024-02-12; New York on 2024-01-15, and one of its closes is null.
TEST(CorrelationCommand, PairsTwoDatedFilesByDateAndSaysSo) {
  TempDir dir;
  const std::string frankfurt = DelimitedFile("frankfurt_closes.csv");
  const std::string newYork = DelimitedFile("new_york_closes.csv");
  const BatchRun run = RunBatchWords({"correlation", frankfurt, "--with", newYork, "--interp",
                                      "return", "--between", "2-1", "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const DataSet first = LoadDataFile(frankfurt).value();
  const DataSet second = LoadDataFile(newYork).value();
  CorrelationAnalysis analysis;
  // Here the interpretation is chosen before the data, so the comparison below relies on SetupData
  // keeping it.
  analysis.Interpret(Interpretation::Return);
  // Passing the dates and times along with the values is what makes the analysis pair by date, as
  // the command does for two dated files.
  ASSERT_TRUE(analysis.SetupData(first.Values, second.Values, {first.Dates, first.TimesOfDay},
                                 {second.Dates, second.TimesOfDay})
                  .ok());
  analysis.SetChoice(CorrelationChoice::TwoToOne);
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  const double lagZero = analysis.Correlations(CorrelationChoice::TwoToOne)[0];
  // The same closes on the common dates: only the returns next to a holiday differ.
  EXPECT_GT(lagZero, 0.9);
  // Set 1 has 33 quotes: 31 common dates plus 2024-01-15 and the day of the null close, which does
  // not count as a quote. Set 2 has 32: the same 31 plus 2024-02-12.
  EXPECT_EQ(run.out, "pairing: 31 common dates; 2 only in set 1, 1 only in set 2\ncorrelation = " +
                         FormatGeneral(lagZero) + "\n");
  // The command got no --range, so the expected export takes the default range for this data.
  EXPECT_EQ(ReadFileText(dir.file("lagged_correlation.prn")),
            RenderExport(BuildCorrelationExport(analysis, DefaultCorrelationSettings(analysis).Range)));

  // A file without dates against one with dates: by position, and the reason said.
  const BatchRun undated = RunBatchWords(
      {"correlation", frankfurt, "--with", ExampleFile("cac.txt"), "--out", dir.path()});
  ASSERT_EQ(undated.exitCode, 0) << undated.err;
  // Only the first output line is compared. The shorter set decides the number of pairs, here 33
  // out of 33 and 1 860.
  EXPECT_EQ(undated.out.substr(0, undated.out.find('\n')),
            "pairing: set 2 has no dates: set 1 has 33 quotes, set 2 1 860: the first 33 of each "
            "are paired, by position");
}

// The second file's day-month order is its own option: given as the dates decide it, nothing
// changes; given the other way, the second file's dates are other days and fewer are common.
TEST(CorrelationCommand, ReadsTheSecondFileUnderItsOwnDateFormat) {
  TempDir dir;
  const std::string monthly = DelimitedFile("monthly_day_first.csv");
  // Returns the exit code together with the pairing line, so one comparison of two results checks
  // both.
  const auto pairing = [&](std::vector<std::string> extra) {
    // The file is paired with itself, so any difference in the pairing must come from how the
    // second copy's dates are read. For example, 03/04 is 3 April with the day first but 4 March
    // with the month first.
    std::vector<std::string> words{"correlation", monthly, "--with", monthly,
                                   "--interp", "quote", "--out", dir.path()};
    words.insert(words.end(), extra.begin(), extra.end());
    const BatchRun run = RunBatchWords(words);
    return std::pair{run.exitCode, run.out.substr(0, run.out.find('\n'))};
  };
  const auto plain = pairing({});
  ASSERT_EQ(plain.first, 0);
  EXPECT_EQ(pairing({"--with-date-format", "dd/mm/yyyy"}), plain);
  const auto swapped = pairing({"--with-date-format", "mm/dd/yyyy"});
  EXPECT_NE(swapped.second, plain.second);
  EXPECT_EQ(pairing({"--with-date-format", "dd.mm"}).first, 2);
}

TEST(CorrelationCommand, FallsBackToOneToOneWithoutASecondFile) {
  TempDir dir;
  const BatchRun run = RunBatchWords(
      {"correlation", ExampleFile("cac.txt"), "--between", "2-2", "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // No pairing line is expected, since there is no second set to pair with.
  EXPECT_EQ(run.out, "correlation = 1\n");
  // The fallback is not an error: the exit code stays 0, and the pair used instead is named on the
  // error stream.
  EXPECT_NE(run.err.find("1-1"), std::string::npos);
  // The header alone is compared, up to the first CR LF, the line ending of the export.
  const std::string text = ReadFileText(dir.file("lagged_correlation.prn"));
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "lag  autocorrelation  lower_ci  upper_ci");
}

TEST(CorrelationCommand, GivesZeroForConstantQuotes) {
  TempDir dir;
  // Constant quotes have returns of zero and so no variance, which would make the correlation 0/0.
  // The result is defined as 0 instead, even at lag 0, where other data gives 1.
  ASSERT_TRUE(SaveDataFile(dir.file("flat.txt"), "flat", std::vector<double>(30, 12.5)).ok());
  const BatchRun run = RunBatchWords({"correlation", dir.file("flat.txt"), "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "correlation = 0\n");
  const std::string text = ReadFileText(dir.file("lagged_correlation.prn"));
  // Half of the 30 quotes gives 15 lags, just as 1 860 quotes give at most 930; the header makes
  // it 16 lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);  // header and lags 0 .. 14
  EXPECT_EQ(text.find("NAN"), std::string::npos);
}

TEST(CorrelationCommand, RejectsBadOptions) {
  // Each row has one mistake: no data file, an unknown pair, an unknown interpretation, a range
  // one too large. The first row spells out its type so that the bare braces after it can convert
  // to it.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"correlation"},
        {"correlation", ExampleFile("dax.txt"), "--between", "3-1"},
        {"correlation", ExampleFile("dax.txt"), "--interp", "log"},
        {"correlation", ExampleFile("dax.txt"), "--range", "931"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2);
  }
  TempDir dir;
  // These options are well formed and only the file is absent, so the run fails with 1, not with
  // the usage code 2.
  EXPECT_EQ(RunBatchWords({"correlation", ExampleFile("dax.txt"), "--with", dir.file("none.txt")})
                .exitCode,
            1);
}

}  // namespace
}  // namespace krv::testing
