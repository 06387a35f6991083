#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "core/data_file.h"
#include "core/garch_estimator.h"
#include "core/number_format.h"

namespace krv::testing {
namespace {

// The output split into lines, each split at its two-blank separators.
std::vector<std::vector<std::string>> Rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0, at = 0;
    while ((at = line.find("  ", start)) != std::string::npos) {
      fields.push_back(line.substr(start, at - start));
      start = at + 2;
    }
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

TEST(EstimateCommand, PrintsTheModelsOfCalculateAllAndTheOptimalModel) {
  const BatchRun run = RunBatchWords({"estimate", ExampleFile("dax.txt"), "--passes", "3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 7u);
  struct Model { std::string name; ModelFamily family; int p; };
  const Model models[] = {{"ARCH(1)", ModelFamily::ARCH, 1},   {"ARCH(2)", ModelFamily::ARCH, 2},
                           {"ARCH(3)", ModelFamily::ARCH, 3},   {"ARCH(4)", ModelFamily::ARCH, 4},
                           {"GARCH(1,1)", ModelFamily::GARCH, 1},
                           {"GARCH(2,2)", ModelFamily::GARCH, 2}};
  // The same searches run on the core estimator: every printed number is its fit's, in the
  // general number format.
  GarchEstimator estimator;
  estimator.SetSeries(LoadDataFile(ExampleFile("dax.txt")).value().Values);
  EstimationObserver observer;
  const double quoteCount = 1860;
  std::string bestName;
  double bestSc = 1e300;
  for (std::size_t i = 0; i < std::size(models); ++i) {
    const Model& model = models[i];
    SCOPED_TRACE(model.name);
    ASSERT_TRUE(estimator.EstimateModel(model.family, model.p, 3, observer).ok());
    const ModelFit& fit = estimator.Fit(model.family, model.p);
    std::vector<std::string> expected = {model.name, FormatGeneral(fit.LnL)};
    // AIC = 2k - 2 ln L and SC = k ln N - 2 ln L with k coefficients, from the printed ln L.
    const double k = CoefficientCount(model.family, model.p);
    const double lnL = ReadNumber(rows[i][1]);
    EXPECT_NEAR(ReadNumber(rows[i][2]), 2 * k - 2 * lnL, 1e-9 * std::fabs(lnL));
    EXPECT_NEAR(ReadNumber(rows[i][3]), k * std::log(quoteCount) - 2 * lnL, 1e-9 * std::fabs(lnL));
    expected.push_back(rows[i][2]);
    expected.push_back(rows[i][3]);
    for (int j = 0; j <= model.p; ++j) expected.push_back(FormatGeneral(fit.C[j]));
    if (model.family == ModelFamily::GARCH) {
      for (int j = 1; j <= model.p; ++j) expected.push_back(FormatGeneral(fit.B[j]));
    }
    EXPECT_EQ(rows[i], expected);
    const double sc = ReadNumber(rows[i][3]);
    if (sc < bestSc) {
      bestSc = sc;
      bestName = model.name;
    }
  }
  EXPECT_EQ(rows[6][0], "optimal: " + bestName);
  EXPECT_EQ(RunBatchWords({"estimate", ExampleFile("dax.txt"), "--passes", "3"}).out, run.out);
}

TEST(EstimateCommand, RefinementNeverLowersTheLikelihood) {
  const std::vector<std::string> words = {"estimate", ExampleFile("cac.txt"), "--models",
                                          "GARCH11,ARCH2", "--passes", "4"};
  const BatchRun grid = RunBatchWords(words);
  std::vector<std::string> refineWords = words;
  refineWords.push_back("--refine");
  const BatchRun refined = RunBatchWords(refineWords);
  ASSERT_EQ(grid.exitCode, 0) << grid.err;
  ASSERT_EQ(refined.exitCode, 0) << refined.err;
  const auto gridRows = Rows(grid.out), refinedRows = Rows(refined.out);
  ASSERT_EQ(gridRows.size(), 3u);
  ASSERT_EQ(refinedRows.size(), 3u);
  EXPECT_EQ(gridRows[0][0], "GARCH(1,1)");
  EXPECT_EQ(gridRows[1][0], "ARCH(2)");
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(ReadNumber(refinedRows[i][1]), ReadNumber(gridRows[i][1])) << gridRows[i][0];
  }
  // A standard fit of GARCH(1,1) to daily index returns lies far above the coarse grid.
  EXPECT_GT(ReadNumber(refinedRows[0][1]), ReadNumber(gridRows[0][1]) + 1);
}

TEST(EstimateCommand, ModelsWithoutAdmissibleCoefficientsAreNeverOptimal) {
  // Every rise from the smallest positive double to 2.5 is a return beyond the double range.
  TempDir dir;
  std::string text = "Jumps\n";
  for (int i = 0; i < 30; ++i) text += i % 2 == 0 ? "4.9e-324\n" : "2.5\n";
  std::ofstream(dir.file("jumps.txt"), std::ios::binary) << text;
  const BatchRun run =
      RunBatchWords({"estimate", dir.file("jumps.txt"), "--models", "ARCH1,GARCH11", "--passes",
                     "2"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out,
            "ARCH(1)  no admissible coefficients\nGARCH(1,1)  no admissible coefficients\n");
  EXPECT_EQ(run.err, "No model has admissible coefficients: there is no optimal model.\n");
}

TEST(EstimateCommand, RejectsBadCommandLinesAndReportsLoadFailures) {
  const std::string dax = ExampleFile("dax.txt");
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"estimate"}, {"estimate", dax, "--models", "ARCH5"},
        {"estimate", dax, "--models", "ARCH1,ARCH1"}, {"estimate", dax, "--models", ""},
        {"estimate", dax, "--models", "ARCH1,"},
        {"estimate", dax, "--passes", "1"}, {"estimate", dax, "--passes", "41"},
        {"estimate", dax, "--passes", "ten"}, {"estimate", dax, "extra"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2) << words.back();
  }
  TempDir dir;
  const BatchRun run = RunBatchWords({"estimate", dir.file("missing.txt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Unsufficient lenght of data...\n");
}

}  // namespace
}  // namespace krv::testing
