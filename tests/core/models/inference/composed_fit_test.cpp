/*
 * Holds the composed models, those with a chosen innovation density, mean and variance start, to
 * results worked out independently. Simulated or DAX quotes pass through Estimated, and the
 * refined fit goes on to InferCoefficients or DetailFit, where standard errors and output fields
 * are compared. Hand-set fits skip estimation: FitConditionalVolatility filters the quotes and
 * ForecastFit continues from its last residual and variance. Throughout, a coefficient line runs
 * c0, c1, b1, gamma1, mu, nu, with the parameters a model lacks left out, so indices into it
 * depend on the fit's options.
 */
#include <gtest/gtest.h>

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "core/composed_test_series.h"
#include "core/analysis/interpretation.h"
#include "core/data/data_file.h"
#include "core/models/inference/fit_details.h"
#include "core/models/likelihood/model_likelihood.h"
#include "core/number_format.h"

namespace krv {
namespace {

// Fits one model on an estimator of its own and returns the fit by value, since the estimator ends
// with the call. A failed status is recorded without stopping the test, so callers assert
// IsMaximum before they use the numbers.
ModelFit Estimated(const std::vector<double>& quotes, ModelFamily family, int p,
                   const ModelOptions& options) {
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  estimator.SetModelOptions(options);
  EstimationObserver observer;
  const Status status = estimator.EstimateModel(family, p, 4, observer, {.Refine = true});
  EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error());
  return estimator.Fit(family, p);
}

TEST(ComposedFit, RecoversTheParametersOfSimulatedSeriesWithinThreeStandardErrors) {
  struct Case {
    const char* name;
    ModelFamily family;
    ModelOptions options;
    testing::ComposedParams truth;
  };
  using testing::ComposedParams;
  const Case cases[] = {
      {"GARCH(1,1) Student t", ModelFamily::GARCH, {InnovationDensity::StudentT},
       ComposedParams{.c0 = 2e-6, .c1 = 0.07, .b1 = 0.9, .density = InnovationDensity::StudentT,
                      .nu = 6}},
      {"GARCH(1,1) GED", ModelFamily::GARCH, {InnovationDensity::GED},
       ComposedParams{.c0 = 1e-5, .c1 = 0.1, .b1 = 0.8, .density = InnovationDensity::GED,
                      .nu = 1.3}},
      {"GJR(1,1) normal", ModelFamily::GJR, {},
       ComposedParams{.c0 = 5e-6, .c1 = 0.03, .b1 = 0.85, .gamma1 = 0.15}},
      {"GARCH(1,1) constant mean, sample start", ModelFamily::GARCH,
       {InnovationDensity::Normal, MeanModel::Constant, VarianceStart::Sample},
       ComposedParams{.c0 = 1e-5, .c1 = 0.1, .b1 = 0.8, .mu = 5e-4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is true just for cases that start from C0, so the generator is told which
    // start the fitted model uses.
    const std::vector<double> quotes = testing::ComposedQuotes(
        c.truth, 4000, 2026, c.options.Start == VarianceStart::C0);
    const ModelFit fit = Estimated(quotes, c.family, 1, c.options);
    ASSERT_TRUE(fit.IsMaximum());
    const Result<FitInference> inference = InferCoefficients(quotes, fit);
    ASSERT_TRUE(inference.ok()) << inference.error();
    // The other information states carry no standard errors, so the band below would have nothing
    // to measure with.
    ASSERT_EQ(inference->Information, InformationState::Regular);
    const ParameterLayout layout = fit.Layout();
    // The true values are put in the order of the fit's own line; a negative layout index marks a
    // parameter the model lacks. The GJR normal case gives {5e-6, 0.03, 0.85, 0.15}, and the
    // constant mean case ends in mu instead of gamma1.
    std::vector<double> truth{c.truth.c0, c.truth.c1};
    if (layout.B >= 0) truth.push_back(c.truth.b1);
    if (layout.Gamma >= 0) truth.push_back(c.truth.gamma1);
    if (layout.Mu >= 0) truth.push_back(c.truth.mu);
    if (layout.Nu >= 0) truth.push_back(c.truth.nu);
    // Guards the indexing of truth[m] below and catches a parameter that was left out above.
    ASSERT_EQ(static_cast<int>(truth.size()), fit.Count());
    for (int m = 0; m < fit.Count(); ++m) {
      const CoefficientInference& estimate = inference->Coefficients[m];
      SCOPED_TRACE(ParameterName(fit.Family, 1, fit.Options, m));
      ASSERT_TRUE(estimate.HasStandardError);
      // Exact equality is meant: inference reports the coefficient of the fit and does not compute
      // it again.
      EXPECT_EQ(estimate.Estimate, fit.Coefficient(m));
      EXPECT_LE(std::fabs(estimate.Estimate - truth[m]), 3 * estimate.StandardError);
      EXPECT_GT(estimate.RobustStandardError, 0);
    }
  }
}

TEST(ComposedFit, TheMeanOfAFatTailedGedFitHasTheStandardErrorOfItsExpectedCurvature) {
  // On the DAX the GED's shape is about 1.23, where the observed curvature in mu, a sum of
  // |e|^(nu - 2), is ruled by the few residuals nearest 0 and gave a standard error of 6.5e-5.
  // R's fGarch (numerical Hessian) gives 1.78e-4 for the same maximum; the normal's is 2.15e-4.
  const Result<DataSet> dax = LoadDataFile(std::string(KORVANE_EXAMPLES_DIR) + "/dax.txt");
  ASSERT_TRUE(dax.ok()) << dax.error();
  const ModelOptions options{InnovationDensity::GED, MeanModel::Constant, VarianceStart::Sample};
  const ModelFit fit = Estimated(dax->Values, ModelFamily::GARCH, 1, options);
  ASSERT_TRUE(fit.IsMaximum());
  // With this shape the exponent nu - 2 is about -0.77, so a residual of 1e-4 weighs about 1200
  // and one of 1e-2 about 35. That is how a few residuals near 0 can rule the observed curvature.
  EXPECT_NEAR(fit.Nu, 1.2323, 1e-3);
  const Result<FitInference> inference = InferCoefficients(dax->Values, fit);
  ASSERT_TRUE(inference.ok()) << inference.error();
  const CoefficientInference& mu = inference->Coefficients[fit.Layout().Mu];
  ASSERT_TRUE(mu.HasStandardError);
  // The band holds the 1.78e-4 of the numerical Hessian and shuts out both the 6.5e-5 of the
  // observed curvature and the normal's 2.15e-4.
  EXPECT_GT(mu.StandardError, 1.6e-4);
  EXPECT_LT(mu.StandardError, 2.1e-4);
  // The shape's own standard error is fGarch's too (0.0516).
  EXPECT_NEAR(inference->Coefficients[fit.Layout().Nu].StandardError, 0.0516, 0.003);
}

// The inverse of a small symmetric matrix by Gauss-Jordan elimination.
std::vector<double> Inverse(std::vector<double> a, int k) {
  // Matrices are stored by rows, entry (i, j) at i * k + j. The row operations that turn a into
  // the identity turn the identity into the inverse: {4, 2, 2, 2} gives {0.5, -0.5, -0.5, 1}. Rows
  // are not swapped, so each pivot must be nonzero, which holds for a positive definite matrix.
  std::vector<double> inverse(k * k, 0.0);
  for (int i = 0; i < k; ++i) inverse[i * k + i] = 1;
  for (int i = 0; i < k; ++i) {
    // Copied first, because the loop sets this entry to 1 at j == i and the later columns still
    // need the old value. The same goes for factor below, whose entry becomes 0.
    const double pivot = a[i * k + i];
    for (int j = 0; j < k; ++j) {
      a[i * k + j] /= pivot;
      inverse[i * k + j] /= pivot;
    }
    for (int r = 0; r < k; ++r) {
      if (r == i) continue;
      const double factor = a[r * k + i];
      for (int j = 0; j < k; ++j) {
        a[r * k + j] -= factor * a[i * k + j];
        inverse[r * k + j] -= factor * inverse[i * k + j];
      }
    }
  }
  return inverse;
}

TEST(ComposedFit, GjrStandardErrorsAreThoseOfTheWholeLineAwayFromTheBounds) {
  // The refinement works with a_j = c_j + gamma_j; away from every bound, the covariance carried
  // back to the line is the inverse information of the line itself.
  testing::ComposedParams truth{.c0 = 5e-6, .c1 = 0.04, .b1 = 0.85, .gamma1 = 0.1, .mu = 3e-4};
  const std::vector<double> quotes = testing::ComposedQuotes(truth, 3000, 7);
  const ModelOptions options{InnovationDensity::Normal, MeanModel::Constant};
  const ModelFit fit = Estimated(quotes, ModelFamily::GJR, 1, options);
  ASSERT_TRUE(fit.IsMaximum());
  // A coefficient at a bound gets no standard error and is left out of the information, so the
  // inverse over all k coefficients would no longer be the right reference.
  for (int m = 0; m < fit.Count(); ++m) ASSERT_FALSE(fit.AtBound[m]);
  const Result<FitInference> inference = InferCoefficients(quotes, fit);
  ASSERT_TRUE(inference.ok());
  const int k = fit.Count();
  const CoefficientLine line = fit.Line();
  const LikelihoodDerivatives derivatives =
      ModelLogLikelihood(ComputeReturns(quotes), ModelSpec{ModelFamily::GJR, 1, options},
                         std::span<const double>(line.data(), k), DerivativeOrder::Hessian);
  ASSERT_TRUE(derivatives.Valid);
  std::vector<double> information(derivatives.Hessian);
  // The observed information is minus the Hessian of the log-likelihood, positive definite at a
  // regular interior maximum.
  for (double& value : information) value = -value;
  const std::vector<double> covariance = Inverse(information, k);
  for (int m = 0; m < k; ++m) {
    SCOPED_TRACE(m);
    const double expected = std::sqrt(covariance[m * k + m]);
    // The tolerance is relative because the standard errors differ by orders of magnitude between
    // c0 and b1.
    EXPECT_NEAR(inference->Coefficients[m].StandardError, expected, 1e-6 * expected);
    // The sandwich likewise: I^-1 (sum s s^T) I^-1.
    double robust = 0;
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j < k; ++j) {
        robust += covariance[m * k + i] * derivatives.ScoreProducts[i * k + j] *
                  covariance[j * k + m];
      }
    }
    EXPECT_NEAR(inference->Coefficients[m].RobustStandardError, std::sqrt(robust),
                1e-6 * std::sqrt(robust));
  }
}

TEST(ComposedFit, GjrForecastAndValueAtRiskFollowTheFormulaWrittenOut) {
  // A GJR(1,1) with Student t innovations and a constant mean, set by hand.
  const std::vector<double> quotes{100, 101, 99.5, 100.2, 98.9, 99.1, 97.8};
  ModelFit fit;
  fit.Family = ModelFamily::GJR;
  fit.Order = 1;
  fit.Options = {InnovationDensity::StudentT, MeanModel::Constant};
  fit.Admissible = true;
  fit.Computed = true;
  // The persistence c1 + gamma1 / 2 + b1 is 0.95, below 1, so an unconditional variance exists,
  // and nu is above 2, so the t has a finite variance to scale by.
  const double c0 = 2e-5, c1 = 0.05, b1 = 0.8, gamma1 = 0.2, mu = 1e-3, nu = 5;
  fit.SetLine(std::vector<double>{c0, c1, b1, gamma1, mu, nu});
  const Result<ConditionalVolatility> fitted = FitConditionalVolatility(quotes, fit);
  ASSERT_TRUE(fitted.ok());
  // h_1 = c0, then the recursion over the residuals e_t = r_t - mu.
  double h = c0, previous = 0;
  for (std::size_t t = 1; t < quotes.size(); ++t) {
    // Here h still belongs to the day before and previous is that day's residual, so h must be
    // updated before previous is. The first residual is 0.009, so the second variance is 2e-5 +
    // 0.05 * 8.1e-5 + 0.8 * 2e-5 = 4.005e-5.
    if (t > 1) h = c0 + (c1 + (previous < 0 ? gamma1 : 0.0)) * previous * previous + b1 * h;
    const double r = (quotes[t] - quotes[t - 1]) / quotes[t - 1];
    previous = r - mu;
    EXPECT_NEAR(fitted->Residuals[t - 1], previous, 1e-15);
    EXPECT_NEAR(fitted->StandardDeviations[t - 1], std::sqrt(h), 1e-12 * std::sqrt(h));
  }
  ASSERT_LT(previous, 0);  // the last residual is a fall, so gamma counts in step 1
  const Result<VolatilityForecast> forecast = ForecastFit(*fitted, fit, 3);
  ASSERT_TRUE(forecast.ok());
  std::vector<double> expected{c0 + (c1 + gamma1) * previous * previous + b1 * h};
  // From step 2 on the sign of the residual is unknown. Under a symmetric density half of the
  // expected square falls on the negative side, so gamma1 counts by half.
  for (int k = 1; k < 3; ++k) {
    expected.push_back(c0 + (c1 + gamma1 / 2 + b1) * expected.back());
  }
  // The t quantile scaled to unit variance.
  const boost::math::students_t t(nu);
  // A Student t has variance nu / (nu - 2), here 5/3. The factor sqrt(3/5) brings the 1% quantile
  // from about -3.365 to -2.606.
  const double scale = std::sqrt((nu - 2) / nu);
  ASSERT_EQ(forecast->Quantile1.size(), 3u);
  ASSERT_EQ(forecast->Quantile5.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(forecast->StandardDeviations[k], std::sqrt(expected[k]), 1e-12);
    EXPECT_NEAR(forecast->Quantile1[k],
                mu + std::sqrt(expected[k]) * scale * boost::math::quantile(t, 0.01), 1e-10);
    EXPECT_NEAR(forecast->Quantile5[k],
                mu + std::sqrt(expected[k]) * scale * boost::math::quantile(t, 0.05), 1e-10);
  }
  ASSERT_TRUE(forecast->HasUnconditionalLevel);
  // The level is the fixed point of the step above: 2e-5 / 0.05 = 4e-4, a deviation of 0.02.
  EXPECT_NEAR(forecast->UnconditionalStandardDeviation,
              std::sqrt(c0 / (1 - c1 - gamma1 / 2 - b1)), 1e-12);
}

TEST(ComposedFit, DefaultFitsGetTheNormalValueAtRiskBesideTheirForecast) {
  const std::vector<double> quotes{100, 101, 99.5, 100.2, 98.9, 99.1, 97.8, 98.4};
  ModelFit fit;
  fit.Family = ModelFamily::GARCH;
  fit.Order = 1;
  // Options keeps its defaults, so there is no mu to add to the quantiles and the returns serve as
  // residuals.
  fit.Admissible = fit.Computed = true;
  const double c0 = 1e-5, c1 = 0.1, b1 = 0.85;
  fit.SetLine(std::vector<double>{c0, c1, b1});
  const Result<ConditionalVolatility> fitted = FitConditionalVolatility(quotes, fit);
  ASSERT_TRUE(fitted.ok());
  const Result<VolatilityForecast> full = ForecastFit(*fitted, fit, 4);
  ASSERT_TRUE(full.ok());
  // h_{T+1} = c0 + c1 r_T^2 + b1 h_T, then h_{T+k+1} = c0 + (c1 + b1) h_{T+k}.
  const double last = fitted->Returns.back(), sd = fitted->StandardDeviations.back();
  double h = c0 + c1 * last * last + b1 * sd * sd;
  for (int k = 0; k < 4; ++k) {
    const double deviation = std::sqrt(h);
    EXPECT_NEAR(full->StandardDeviations[k], deviation, 1e-16);
    // The factors are the 1% and 5% quantiles of the standard normal, written out so that the
    // check does not rest on the program's own quantile function.
    EXPECT_NEAR(full->Quantile1[k], -2.3263478740408408 * deviation, 1e-14);
    EXPECT_NEAR(full->Quantile5[k], -1.6448536269514729 * deviation, 1e-14);
    // The expected squared return of a future day is its variance, so h stands in for r^2 in the
    // c1 term.
    h = c0 + c1 * h + b1 * h;
  }
}

TEST(ComposedFit, DetailsNameTheParametersAndGiveTheValueAtRiskLine) {
  testing::ComposedParams truth{.c0 = 5e-6, .c1 = 0.04, .b1 = 0.85, .gamma1 = 0.1,
                                .density = InnovationDensity::GED, .nu = 1.4};
  const std::vector<double> quotes = testing::ComposedQuotes(truth, 1500, 3);
  const ModelOptions options{InnovationDensity::GED, MeanModel::Constant, VarianceStart::Sample};
  const ModelFit fit = Estimated(quotes, ModelFamily::GJR, 1, options);
  ASSERT_TRUE(fit.IsMaximum());
  EXPECT_EQ(ParameterNameFields(fit), (std::vector<std::string>{"names", "c0", "c1", "b1",
                                                                 "gamma1", "mu", "nu"}));
  const std::vector<std::string> line = ModelLineFields(fit, 1, 2);
  // Four leading fields come before the six coefficients in line order, so 4 + 3 is gamma1 and 4 +
  // 5 is nu.
  ASSERT_EQ(line.size(), 4u + 6u);
  EXPECT_EQ(line[0], "GJR(1,1)");
  EXPECT_EQ(line[4 + 3], FormatGeneral(fit.Gamma[0]));
  EXPECT_EQ(line[4 + 5], FormatGeneral(fit.Nu));

  const FitDetails details = DetailFit(quotes, fit, 3);
  ASSERT_TRUE(details.Inference.ok());
  ASSERT_TRUE(details.Diagnostics.ok());
  ASSERT_TRUE(details.Forecast.ok());
  // The diagnostics are those of z_t = (r_t - mu) / sqrt(h_t).
  const Result<ResidualDiagnostics> direct =
      DiagnoseResiduals(details.Volatility->Residuals, details.Volatility->StandardDeviations);
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(details.Diagnostics->JarqueBera.Statistic, direct->JarqueBera.Statistic);
  // The fitted mean is taken off, so residuals and returns must differ; otherwise the comparison
  // above could not tell which of them was used.
  EXPECT_NE(details.Volatility->Residuals[0], details.Volatility->Returns[0]);
  const auto lines = DetailFields(details, true);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].size(), 7u);  // se of every parameter
  EXPECT_EQ(lines[3][0], "forecast");
  ASSERT_EQ(lines[4].size(), 7u);
  EXPECT_EQ(lines[4][0], "var");
  for (int k = 0; k < 3; ++k) {
    // After the label come pairs by step, 1% before 5%: step k = 1 fills fields 3 and 4.
    EXPECT_EQ(lines[4][1 + 2 * k], FormatGeneral(details.Forecast->Quantile1[k]));
    EXPECT_EQ(lines[4][2 + 2 * k], FormatGeneral(details.Forecast->Quantile5[k]));
    EXPECT_LT(details.Forecast->Quantile1[k], details.Forecast->Quantile5[k]);
  }
}

}  // namespace
}  // namespace krv
