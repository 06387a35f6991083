/*
 * Runs the estimate command and checks its printed lines against the same fits made directly with
 * GarchEstimator and the inference functions. Rows splits the output into fields, and expected
 * fields are built with FormatGeneral, so most numbers are compared as exact text. The direct fit
 * must follow the command line: the series is set first, then the model options if there are some,
 * then EstimateModel runs with the same passes and refinement, and Fit is read after that. Other
 * tests cover exports, thread counts, refused options and data without a usable fit, where exit
 * code 2 marks a bad command line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "chart/fitted_volatility_chart_data.h"
#include "core/models/inference/conditional_volatility.h"
#include "core/data/data_file.h"
#include "core/models/inference/fit_diagnostics.h"
#include "core/models/inference/fit_inference.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/inference/fit_details.h"
#include "core/models/likelihood/model_spec.h"
#include "core/number_format.h"
#include "core/models/inference/volatility_forecast.h"

namespace krv::testing {
namespace {

// Fields are parted by two blanks, so "optimal: ARCH(2)" with its single blank stays one field,
// and an indented line starts with an empty field.
std::vector<std::vector<std::string>> Rows(const std::string& out) { return OutputFields(out); }

TEST(EstimateCommand, PrintsTheModelsOfCalculateAllAndTheOptimalModel) {
  const BatchRun run = RunBatchWords({"estimate", ExampleFile("dax.txt"), "--passes", "3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto rows = Rows(run.out);
  // Six model lines and the optimal line; the indexes below rely on this count, so a mismatch ends
  // the test.
  ASSERT_EQ(rows.size(), 7u);
  struct Model { std::string name; ModelFamily family; int p; };
  // The order is that of the printed lines, because models[i] is compared with rows[i].
  const Model models[] = {{"ARCH(1)", ModelFamily::ARCH, 1},   {"ARCH(2)", ModelFamily::ARCH, 2},
                           {"ARCH(3)", ModelFamily::ARCH, 3},   {"ARCH(4)", ModelFamily::ARCH, 4},
                           {"GARCH(1,1)", ModelFamily::GARCH, 1},
                           {"GARCH(2,2)", ModelFamily::GARCH, 2}};
  // The same searches run on the core estimator: every printed number is its fit's, in the
  // general number format.
  GarchEstimator estimator;
  estimator.SetSeries(LoadDataFile(ExampleFile("dax.txt")).value().Values);
  EstimationObserver observer;
  // SC counts the quotes, not the returns, of which there is one fewer (1859).
  const double quoteCount = 1860;
  std::string bestName;
  // Starts above any SC that can occur here, so the first model replaces it.
  double bestSc = 1e300;
  for (std::size_t i = 0; i < std::size(models); ++i) {
    const Model& model = models[i];
    SCOPED_TRACE(model.name);
    // The 3 must equal the --passes of the command, or the two searches would end at different
    // coefficients.
    ASSERT_TRUE(estimator.EstimateModel(model.family, model.p, 3, observer).ok());
    const ModelFit& fit = estimator.Fit(model.family, model.p);
    std::vector<std::string> expected = {model.name, FormatGeneral(fit.LnL)};
    // AIC = 2k - 2 ln L and SC = k ln N - 2 ln L with k coefficients, from the printed ln L.
    const double k = CoefficientCount(model.family, model.p);
    const double lnL = ReadNumber(rows[i][1]);
    // The printed ln L is rounded, so the tolerance grows with its size. For GARCH(1,1), with 3
    // coefficients, AIC adds 2 * 3 = 6 to -2 ln L, and SC adds 3 * ln 1860, about 22.6.
    EXPECT_NEAR(ReadNumber(rows[i][2]), 2 * k - 2 * lnL, 1e-9 * std::fabs(lnL));
    EXPECT_NEAR(ReadNumber(rows[i][3]), k * std::log(quoteCount) - 2 * lnL, 1e-9 * std::fabs(lnL));
    // AIC and SC were checked by formula just above, so their own text is copied in; the full
    // comparison then tests name, ln L, coefficients and the number of fields.
    expected.push_back(rows[i][2]);
    expected.push_back(rows[i][3]);
    // C starts with the constant c0 and so has p + 1 entries, while B starts at b1, which is
    // stored at index 0. A GARCH(2,2) line thus reads c0, c1, c2, b1, b2 after the first four
    // fields.
    for (int j = 0; j <= model.p; ++j) expected.push_back(FormatGeneral(fit.C[j]));
    if (model.family == ModelFamily::GARCH) {
      for (int j = 1; j <= model.p; ++j) expected.push_back(FormatGeneral(fit.B[j - 1]));
    }
    EXPECT_EQ(rows[i], expected);
    const double sc = ReadNumber(rows[i][3]);
    // The smallest SC wins, and on a tie the earlier model stays.
    if (sc < bestSc) {
      bestSc = sc;
      bestName = model.name;
    }
  }
  EXPECT_EQ(rows[6][0], "optimal: " + bestName);
  // A second run must repeat the output to the last character.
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
  // Lines follow the order of --models, here GARCH before ARCH, unlike the order of the full list.
  EXPECT_EQ(gridRows[0][0], "GARCH(1,1)");
  EXPECT_EQ(gridRows[1][0], "ARCH(2)");
  // Stops before row 2, the optimal line, which has no likelihood field.
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(ReadNumber(refinedRows[i][1]), ReadNumber(gridRows[i][1])) << gridRows[i][0];
  }
  // A standard fit of GARCH(1,1) to daily index returns lies far above the coarse grid.
  EXPECT_GT(ReadNumber(refinedRows[0][1]), ReadNumber(gridRows[0][1]) + 1);
}

// What the fit lines of a refined model should read, from the core's functions on the same fit.
struct ExpectedDetails {
  std::vector<std::string> se, robust, diagnostics, forecast;
};

// Builds the four detail lines that follow a model line, label included. The fit must be a refined
// one with regular information; the results are unwrapped with value(), so a fit they cannot
// handle does not get through. The checks are EXPECT because gtest's ASSERT cannot be used in a
// function that returns a value.
ExpectedDetails Details(const std::vector<double>& quotes, const ModelFit& fit, int horizon) {
  // The two blanks of the indent split off an empty first field.
  ExpectedDetails expected{{"", "se"}, {"", "robust_se"}, {"", "diagnostics"}, {"", "forecast"}};
  const FitInference inference = InferCoefficients(quotes, fit).value();
  EXPECT_EQ(inference.Information, InformationState::Regular);
  for (const CoefficientInference& coefficient : inference.Coefficients) {
    // One flag decides both entries, so a coefficient without a standard error still fills its
    // place with "-" in each line and the later fields do not shift.
    expected.se.push_back(coefficient.HasStandardError ? FormatGeneral(coefficient.StandardError)
                                                       : "-");
    expected.robust.push_back(
        coefficient.HasStandardError ? FormatGeneral(coefficient.RobustStandardError) : "-");
  }
  // The fitted volatility feeds the residual tests and the forecast alike, so it is computed once
  // and first.
  const ConditionalVolatility fitted = FitConditionalVolatility(quotes, fit).value();
  const ResidualDiagnostics d =
      DiagnoseResiduals(fitted.Returns, fitted.StandardDeviations).value();
  // This order is the order of the printed fields. Five tests with a statistic and a p-value each
  // give ten figures, 12 fields with the indent and the label.
  for (const TestOutcome& test : {d.LjungBox10, d.LjungBox20, d.SquaredLjungBox10,
                                  d.SquaredLjungBox20, d.JarqueBera}) {
    EXPECT_TRUE(test.Defined);
    expected.diagnostics.push_back(FormatGeneral(test.Statistic));
    expected.diagnostics.push_back(FormatGeneral(test.P));
  }
  const VolatilityForecast forecast = ForecastFit(fitted, fit, horizon).value();
  for (double sd : forecast.StandardDeviations) expected.forecast.push_back(FormatGeneral(sd));
  return expected;
}

TEST(EstimateCommand, RefinedFitsPrintStandardErrorsDiagnosticsAndForecasts) {
  const std::string cac = ExampleFile("cac.txt");
  const BatchRun run = RunBatchWords({"estimate", cac, "--models", "GARCH11,ARCH2", "--passes",
                                      "4", "--refine", "--se", "--forecast", "5"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto rows = Rows(run.out);
  // Each model takes six lines: its own, se, robust_se, diagnostics, forecast and var. GARCH
  // therefore starts at row 0, ARCH at row 6, and row 12 is the optimal line.
  ASSERT_EQ(rows.size(), 13u);
  const std::vector<double> quotes = LoadDataFile(cac).value().Values;
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  EstimationObserver observer;
  struct Model { ModelFamily family; int p; std::size_t line; };
  for (const Model& model : {Model{ModelFamily::GARCH, 1, 0}, Model{ModelFamily::ARCH, 2, 6}}) {
    SCOPED_TRACE(rows[model.line][0]);
    // The {true} is the counterpart of --refine; without it the direct fit would stay on the grid
    // and not match.
    ASSERT_TRUE(estimator.EstimateModel(model.family, model.p, 4, observer, {true}).ok());
    const ExpectedDetails expected =
        Details(quotes, estimator.Fit(model.family, model.p), 5);
    EXPECT_EQ(rows[model.line + 1], expected.se);
    EXPECT_EQ(rows[model.line + 2], expected.robust);
    EXPECT_EQ(rows[model.line + 3], expected.diagnostics);
    EXPECT_EQ(rows[model.line + 4], expected.forecast);
    // Each line holds one field per coefficient, ten test figures or the five steps.
    const std::size_t coefficients = CoefficientCount(model.family, model.p);
    EXPECT_EQ(rows[model.line + 1].size(), coefficients + 2);
    EXPECT_EQ(rows[model.line + 3].size(), 12u);
    EXPECT_EQ(rows[model.line + 4].size(), 7u);
    // The Value-at-Risk of the normal, zero-mean model: each step's standard deviation times
    // the standard normal's 1 % and 5 % quantiles.
    const std::vector<std::string>& var = rows[model.line + 5];
    ASSERT_EQ(var.size(), 2u + 10u);
    EXPECT_EQ(var[1], "var");
    // Step k has its 1 % figure at 2 + 2k and its 5 % figure at 3 + 2k, so step 4 fills fields 10
    // and 11. Both are negative: a standard deviation of 0.01 gives about -0.0233 and -0.0164. The
    // deviation is read back from text, hence the small tolerance.
    for (int k = 0; k < 5; ++k) {
      const double sd = ReadNumber(expected.forecast[2 + k]);
      EXPECT_NEAR(ReadNumber(var[2 + 2 * k]), -2.3263478740408408 * sd, 1e-13);
      EXPECT_NEAR(ReadNumber(var[3 + 2 * k]), -1.6448536269514722 * sd, 1e-13);
    }
  }
  // rfind with start 0 can match at the beginning alone, so this tests for a prefix.
  EXPECT_EQ(rows[12][0].rfind("optimal: ", 0), 0u);
}

TEST(EstimateCommand, ForecastWithOutWritesTheOptimalModelsVolatility) {
  TempDir dir;
  const std::string dax = ExampleFile("dax.txt");
  const BatchRun run = RunBatchWords({"estimate", dax, "--models", "GARCH11", "--passes", "3",
                                      "--refine", "--forecast", "4", "--out",
                                      dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Without --se only the forecast and its Value-at-Risk follow the model line.
  const auto rows = Rows(run.out);
  // The lines are the model, its forecast, its Value-at-Risk and the optimal model.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(run.out.substr(run.out.find('\n') + 1, 12), "  forecast  ");
  EXPECT_EQ(rows[2][1], "var");
  const std::vector<double> quotes = LoadDataFile(dax).value().Values;
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  EstimationObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, 3, observer, {true}).ok());
  const ModelFit& fit = estimator.Fit(ModelFamily::GARCH, 1);
  const ConditionalVolatility fitted = FitConditionalVolatility(quotes, fit).value();
  const VolatilityForecast forecast = ForecastFit(fitted, fit, 4).value();
  const std::string fitText = ReadFileText(dir.file("volatility_fit.prn"));
  EXPECT_EQ(fitText, RenderExport(BuildVolatilityFitExport(fitted)));
  // Export lines end in "\r\n", so the text before the first '\r' is the header alone.
  EXPECT_EQ(fitText.substr(0, fitText.find('\r')), "t  abs_return  conditional_sd");
  // One header and one line for each return: 1860 quotes give 1859 returns.
  EXPECT_EQ(std::count(fitText.begin(), fitText.end(), '\n'), 1 + 1859);
  const std::string forecastText = ReadFileText(dir.file("volatility_forecast.prn"));
  EXPECT_EQ(forecastText, RenderExport(BuildVolatilityForecastExport(forecast)));
  // One header and one line for each of the 4 forecast steps.
  EXPECT_EQ(std::count(forecastText.begin(), forecastText.end(), '\n'), 1 + 4);
}

TEST(EstimateCommand, StandardErrorsAndForecastsNeedTheRefinedFit) {
  const std::string dax = ExampleFile("dax.txt");
  // These words are valid in themselves and fail as a combination, which gives exit code 1 and a
  // single message. The first list is spelled out as a vector because the type of the others is
  // taken from it.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"estimate", dax, "--se"}, {"estimate", dax, "--forecast", "5"},
        {"estimate", dax, "--se", "--forecast", "5"}}) {
    const BatchRun run = RunBatchWords(words);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "--se and --forecast need --refine: standard errors, residual tests and forecasts "
              "belong to a maximum of the likelihood, which only the refined fit reaches.\n");
  }
  // Here the command line itself is wrong: a horizon of 0, of 10001 or one that is no number, and
  // --out without a forecast to write.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"estimate", dax, "--refine", "--forecast", "0"},
        {"estimate", dax, "--refine", "--forecast", "10001"},
        {"estimate", dax, "--refine", "--forecast", "many"},
        {"estimate", dax, "--refine", "--se", "--out", "somewhere"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2) << words[3];
  }
}

// The grid's threads change nothing printed; a count that is no whole number of 0 or more is
// refused with the usage.
TEST(EstimateCommand, ThreadsChangeNoResult) {
  const std::string dax = ExampleFile("dax.txt");
  const std::vector<std::string> words{"estimate", dax,       "--models", "ARCH2,GARCH11",
                                       "--passes", "3",       "--refine"};
  // The run without --threads is the reference that the counted runs must match to the last
  // character, refined coefficients included.
  const BatchRun byDefault = RunBatchWords(words);
  ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
  for (const char* threads : {"1", "3", "0"}) {
    std::vector<std::string> counted = words;
    counted.insert(counted.end(), {"--threads", threads});
    const BatchRun run = RunBatchWords(counted);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, byDefault.out) << threads;
  }
  for (const char* threads : {"-1", "two", "2.5"}) {
    const BatchRun run = RunBatchWords({"estimate", dax, "--threads", threads});
    EXPECT_EQ(run.exitCode, 2) << threads;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("--threads must be 0 or more"), std::string::npos) << run.err;
  }
}

TEST(EstimateCommand, ModelsWithoutAdmissibleCoefficientsAreNeverOptimal) {
  // Every rise from the smallest positive double to 2.5 is a return beyond the double range.
  TempDir dir;
  std::string text = "Jumps\n";
  // Fifteen pairs of a tiny and an ordinary quote. 2.5 divided by 4.9e-324 is about 5e323, while
  // the largest double is about 1.8e308.
  for (int i = 0; i < 30; ++i) text += i % 2 == 0 ? "4.9e-324\n" : "2.5\n";
  std::ofstream(dir.file("jumps.txt"), std::ios::binary) << text;
  const BatchRun run =
      RunBatchWords({"estimate", dir.file("jumps.txt"), "--models", "ARCH1,GARCH11", "--passes",
                     "2"});
  EXPECT_EQ(run.exitCode, 1);
  // The model lines still go to the output; the missing optimum is reported on the error stream
  // and makes the exit code 1.
  EXPECT_EQ(run.out,
            "ARCH(1)  no admissible coefficients\nGARCH(1,1)  no admissible coefficients\n");
  EXPECT_EQ(run.err, "No model has admissible coefficients: there is no optimal model.\n");
}

TEST(EstimateCommand, RefusesAModelOptionItDoesNotKnow) {
  const std::string dax = ExampleFile("dax.txt");
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // An empty value is refused like an unknown one, and in the last case two good options before
  // the bad one do not hide it.
  const Case cases[] = {
      {{"--dist", "cauchy"}, "--dist must be normal, t or ged"},
      {{"--dist", ""}, "--dist must be normal, t or ged"},
      {{"--mean", "linear"}, "--mean must be zero or constant"},
      {{"--variance-start", "h0"}, "--variance-start must be c0 or sample"},
      {{"--dist", "t", "--mean", "zero", "--variance-start", "first"},
       "--variance-start must be c0 or sample"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> words{"estimate", dax, "--models", "ARCH1", "--passes", "2"};
    // The words before these are valid, so a refusal can come from the options of the case alone.
    words.insert(words.end(), c.words.begin(), c.words.end());
    const BatchRun run = RunBatchWords(words);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The first line is compared exactly; the usage that follows is just looked for.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "korvane-batch estimate: " + c.message);
    EXPECT_NE(run.err.find("korvane-batch estimate FILE"), std::string::npos);
  }
}

// The options spelled out at their defaults fit the same models as no options: the same lines,
// each followed by the names of its coefficients.
TEST(EstimateCommand, TheDefaultOptionsSpelledOutGiveTheSameLinesWithNames) {
  const std::vector<std::string> words = {"estimate", ExampleFile("dax.txt"), "--models",
                                          "ARCH2,GARCH11", "--passes", "3", "--refine"};
  const BatchRun plain = RunBatchWords(words);
  std::vector<std::string> spelled = words;
  // "Normal" and "C0" are capitalized on purpose: the option values are accepted whatever their
  // case.
  spelled.insert(spelled.end(), {"--dist", "Normal", "--mean", "zero", "--variance-start", "C0"});
  const BatchRun named = RunBatchWords(spelled);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(named.exitCode, 0) << named.err;
  const auto plainRows = Rows(plain.out), namedRows = Rows(named.out);
  ASSERT_EQ(plainRows.size(), 3u);
  // Two lines for each model and the optimal line, against three lines without the options. The
  // plain rows 0, 1 and 2 therefore reappear at 0, 2 and 4.
  ASSERT_EQ(namedRows.size(), 5u);
  EXPECT_EQ(namedRows[0], plainRows[0]);
  EXPECT_EQ(namedRows[1], (std::vector<std::string>{"", "names", "c0", "c1", "c2"}));
  EXPECT_EQ(namedRows[2], plainRows[1]);
  EXPECT_EQ(namedRows[3], (std::vector<std::string>{"", "names", "c0", "c1", "b1"}));
  EXPECT_EQ(namedRows[4], plainRows[2]);
}

// A GJR model with Student t innovations, a constant mean and the sample start: its line holds
// core's fit of the same options (c0, c1, b1, gamma1, mu, nu), named on the next line, then its
// details and Value-at-Risk as core gives them.
TEST(EstimateCommand, FitsGjrWithModelOptionsAndPrintsNamesDetailsAndValueAtRisk) {
  const std::string cac = ExampleFile("cac.txt");
  const BatchRun run =
      RunBatchWords({"estimate", cac, "--models", "GARCH11,GJR11", "--passes", "3", "--dist",
                     "t", "--mean", "constant", "--variance-start", "sample", "--refine", "--se",
                     "--forecast", "3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<double> quotes = LoadDataFile(cac).value().Values;
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  ModelOptions options;
  options.Density = InnovationDensity::StudentT;
  options.Mean = MeanModel::Constant;
  options.Start = VarianceStart::Sample;
  // Must come before the fits, which are made under the options in force, and has to mirror
  // --dist, --mean and --variance-start.
  estimator.SetModelOptions(options);
  EstimationObserver observer;
  std::vector<std::vector<std::string>> expected;
  // Follows the order of --models, since the expected lines are appended as they should be
  // printed.
  for (const ModelFamily family : {ModelFamily::GARCH, ModelFamily::GJR}) {
    ASSERT_TRUE(estimator.EstimateModel(family, 1, 3, observer, {true}).ok());
    const ModelFit& fit = estimator.Fit(family, 1);
    ASSERT_TRUE(fit.Admissible);
    expected.push_back(ModelLineFields(fit, estimator.AIC(family, 1), estimator.SC(family, 1)));
    // The names stand in the order of the coefficients: those of the variance first, with gamma1
    // for GJR alone, then mu of the constant mean and nu of the Student t density.
    std::vector<std::string> names{"", "names", "c0", "c1", "b1"};
    if (family == ModelFamily::GJR) names.emplace_back("gamma1");
    names.insert(names.end(), {"mu", "nu"});
    expected.push_back(names);
    for (std::vector<std::string> line : DetailFields(DetailFit(quotes, fit, 3), true)) {
      // Adds the empty field that the indent of a printed detail line produces.
      line.insert(line.begin(), "");
      expected.push_back(std::move(line));
    }
  }
  // Has to wait until both models are fitted, because it chooses among the fits made so far.
  estimator.ChooseOptimalModel();
  expected.push_back(
      {"optimal: " + ModelName(estimator.OptimalFamily(), estimator.OptimalOrder())});
  const auto rows = Rows(run.out);
  EXPECT_EQ(rows, expected);
  // Six parameters on the GJR line after name, ln L, AIC and SC; one standard error each; two
  // quantiles for each of the three steps, the 1 % one the larger loss.
  const auto gjr = std::find_if(rows.begin(), rows.end(),
                                [](const auto& row) { return row[0] == "GJR(1,1)"; });
  ASSERT_NE(gjr, rows.end());
  EXPECT_GE(gjr->size(), 10u);
  // Searches from the GJR line on, so the GARCH lines with the same labels are passed over. The
  // size test protects row[1] on the optimal line, which has one field. The label must occur
  // there, since the result is dereferenced.
  const auto line = [&](const char* label) {
    return *std::find_if(gjr, rows.end(), [&](const auto& row) {
      return row.size() > 1 && row[1] == label;
    });
  };
  // The empty field and the label come before the six standard errors.
  EXPECT_EQ(line("se").size(), 8u);
  const std::vector<std::string> var = line("var");
  ASSERT_EQ(var.size(), 2u + 6u);
  // The 1 % quantile lies further below zero than the 5 % one, so it is the smaller number at each
  // step.
  for (int k = 0; k < 3; ++k) EXPECT_LT(ReadNumber(var[2 + 2 * k]), ReadNumber(var[3 + 2 * k]));
}

TEST(EstimateCommand, RejectsBadCommandLinesAndReportsLoadFailures) {
  const std::string dax = ExampleFile("dax.txt");
  // Covers a missing file name, unknown, repeated and empty model names (a trailing comma leaves
  // an empty one), passes of 1 and 41, a surplus word and an option without its value.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"estimate"}, {"estimate", dax, "--models", "ARCH5"},
        {"estimate", dax, "--models", "ARCH1,ARCH1"}, {"estimate", dax, "--models", ""},
        {"estimate", dax, "--models", "ARCH1,"},
        {"estimate", dax, "--passes", "1"}, {"estimate", dax, "--passes", "41"},
        {"estimate", dax, "--passes", "ten"}, {"estimate", dax, "extra"},
        {"estimate", dax, "--models", "GJR33"}, {"estimate", dax, "--dist"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2) << words.back();
  }
  TempDir dir;
  // A file that cannot be opened is a failure of the run and not of the command line, so the code
  // is 1 and no usage is printed.
  const BatchRun run = RunBatchWords({"estimate", dir.file("missing.txt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Cannot open " + dir.file("missing.txt") + ": No such file or directory\n");
}

}  // namespace
}  // namespace krv::testing
