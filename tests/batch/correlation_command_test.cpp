#include <gtest/gtest.h>

#include <algorithm>

#include "batch_runner.h"
#include "chart/correlation_chart_data.h"
#include "core/analysis/robust_correlation_band.h"
#include "core/data/data_file.h"
#include "core/number_format.h"

namespace krv::testing {
namespace {

std::vector<double> Quotes(const std::string& name) {
  return LoadDataFile(ExampleFile(name)).value().Values;
}

TEST(CorrelationCommand, WritesAllLagsOfTheSquaredReturnAutocorrelation) {
  TempDir dir;
  const BatchRun run = RunBatchWords({"correlation", ExampleFile("dax.txt"), "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "correlation = 1\n");
  CorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(Quotes("dax.txt"), {}).ok());
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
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
  EXPECT_EQ(run.out, "correlation = " + FormatGeneral(analysis.Correlations(analysis.Choice())[0]) + "\n");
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
  const std::vector<double> band =
      ComputeRobustCorrelationBand(Quotes("dax.txt"), Quotes("cac.txt"), Interpretation::Return,
                                   CorrelationChoice::TwoToOne)
          .value();
  EXPECT_EQ(ReadFileText(dir.file("lagged_correlation.prn")),
            RenderExport(BuildCorrelationExport(analysis, 30, band)));
  // --band iid is the default export.
  TempDir plain;
  ASSERT_EQ(RunBatchWords({"correlation", ExampleFile("dax.txt"), "--band", "iid", "--out",
                           plain.path()}).exitCode, 0);
  TempDir unchanged;
  ASSERT_EQ(RunBatchWords({"correlation", ExampleFile("dax.txt"), "--out", unchanged.path()})
                .exitCode, 0);
  EXPECT_EQ(ReadFileText(plain.file("lagged_correlation.prn")),
            ReadFileText(unchanged.file("lagged_correlation.prn")));
  EXPECT_EQ(RunBatchWords({"correlation", ExampleFile("dax.txt"), "--band", "hac"}).exitCode, 2);
}

TEST(CorrelationCommand, FallsBackToOneToOneWithoutASecondFile) {
  TempDir dir;
  const BatchRun run = RunBatchWords(
      {"correlation", ExampleFile("cac.txt"), "--between", "2-2", "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "correlation = 1\n");
  EXPECT_NE(run.err.find("1-1"), std::string::npos);
  const std::string text = ReadFileText(dir.file("lagged_correlation.prn"));
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "lag  autocorrelation  lower_ci  upper_ci");
}

TEST(CorrelationCommand, GivesZeroForConstantQuotes) {
  TempDir dir;
  ASSERT_TRUE(SaveDataFile(dir.file("flat.txt"), "flat", std::vector<double>(30, 12.5)).ok());
  const BatchRun run = RunBatchWords({"correlation", dir.file("flat.txt"), "--out", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "correlation = 0\n");
  const std::string text = ReadFileText(dir.file("lagged_correlation.prn"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);  // header and lags 0 .. 14
  EXPECT_EQ(text.find("NAN"), std::string::npos);
}

TEST(CorrelationCommand, RejectsBadOptions) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"correlation"},
        {"correlation", ExampleFile("dax.txt"), "--between", "3-1"},
        {"correlation", ExampleFile("dax.txt"), "--interp", "log"},
        {"correlation", ExampleFile("dax.txt"), "--range", "931"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2);
  }
  TempDir dir;
  EXPECT_EQ(RunBatchWords({"correlation", ExampleFile("dax.txt"), "--with", dir.file("none.txt")})
                .exitCode,
            1);
}

}  // namespace
}  // namespace krv::testing
