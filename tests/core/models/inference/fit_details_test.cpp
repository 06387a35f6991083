/*
 * Checks DetailFit, which gathers inference, volatility, diagnostics and forecast for one fit, and
 * DetailFields, which turns them into labelled lines of text. Each part is a result of its own, so
 * one can fail with its reason while another succeeds. The tests estimate a model on generated or
 * constant quotes and then compare the parts, or their errors, with the printed fields.
 */
#include "core/models/inference/fit_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/number_format.h"
#include "core/garch_test_series.h"

namespace krv {
namespace {

ModelFit Estimated(GarchEstimator& estimator, ModelFamily family, int p, bool refine) {
  EstimationObserver observer;
  EXPECT_TRUE(estimator.EstimateModel(family, p, 4, observer, {refine}).ok());
  return estimator.Fit(family, p);
}

TEST(DetailFit, GivesTheInferenceVolatilityTestsAndForecastOfAMaximum) {
  const std::vector<double> quotes = testing::GarchQuotes(800, 3);
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  const ModelFit fit = Estimated(estimator, ModelFamily::GARCH, 1, true);
  ASSERT_TRUE(fit.IsMaximum());
  const FitDetails details = DetailFit(quotes, fit, 5);
  ASSERT_TRUE(details.Inference.ok());
  ASSERT_TRUE(details.Volatility.ok());
  ASSERT_TRUE(details.Diagnostics.ok());
  ASSERT_TRUE(details.Forecast.ok());
  EXPECT_EQ(details.Forecast->StandardDeviations.size(), 5u);
  const auto lines = DetailFields(details, true);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0][0], "se");
  // The label and one field for each of c0, c1 and b1.
  EXPECT_EQ(lines[0].size(), 4u);
  EXPECT_EQ(lines[0][1], FormatGeneral(details.Inference->Coefficients[0].StandardError));
  EXPECT_EQ(lines[1][0], "robust_se");
  EXPECT_EQ(lines[2][0], "diagnostics");
  EXPECT_EQ(lines[2].size(), 11u);
  EXPECT_EQ(lines[3][0], "forecast");
  EXPECT_EQ(lines[3].size(), 6u);
  // Value-at-Risk of the normal: the 1 % and 5 % quantiles of each step.
  ASSERT_EQ(lines[4].size(), 11u);
  EXPECT_EQ(lines[4][0], "var");
  EXPECT_EQ(lines[4][1], FormatGeneral(details.Forecast->Quantile1[0]));
  EXPECT_EQ(lines[4][2], FormatGeneral(details.Forecast->Quantile5[0]));
  // Without standard errors and without a forecast there is nothing to print.
  EXPECT_TRUE(DetailFields(DetailFit(quotes, fit, 0), false).empty());
}

TEST(DetailFit, SaysWhyAFitHasNoStandardErrors) {
  const std::vector<double> quotes = testing::GarchQuotes(300, 8);
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  // Without refinement the fit stays a grid result: inference is refused, yet the volatility needs
  // only the coefficients and still succeeds.
  ModelFit grid = Estimated(estimator, ModelFamily::ARCH, 1, false);
  FitDetails details = DetailFit(quotes, grid, 0);
  ASSERT_FALSE(details.Inference.ok());
  EXPECT_EQ(details.Inference.error(), kNeedsRefinedFit);
  EXPECT_TRUE(details.Volatility.ok());
  // The reason takes the place of the numbers on the se line.
  EXPECT_EQ(DetailFields(details, true)[0],
            (std::vector<std::string>{"se", std::string(kNeedsRefinedFit)}));

  ModelFit unconverged = Estimated(estimator, ModelFamily::ARCH, 1, true);
  // Cleared by hand, so the outcome does not depend on finding a series on which the refinement
  // fails.
  unconverged.Converged = false;
  details = DetailFit(quotes, unconverged, 0);
  ASSERT_FALSE(details.Inference.ok());
  EXPECT_EQ(details.Inference.error(), kNotConvergedDetails);

  GarchEstimator flat;
  // Equal quotes make every return 0, and all four parts must then give the same reason.
  flat.SetSeries(std::vector<double>(50, 7.0));
  const ModelFit constant = Estimated(flat, ModelFamily::GARCH, 1, true);
  details = DetailFit(std::vector<double>(50, 7.0), constant, 3);
  for (const std::string* message :
       {&details.Inference.error(), &details.Volatility.error(), &details.Diagnostics.error(),
        &details.Forecast.error()}) {
    EXPECT_EQ(*message, kConstantReturns);
  }
}

}  // namespace
}  // namespace krv
