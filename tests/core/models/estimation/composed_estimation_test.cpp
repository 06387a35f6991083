/*
 * Fits ARCH, GARCH and GJR models under various densities, means and variance starts, and checks
 * the fits by relations between them instead of stored figures: nesting, scaling of the returns,
 * and the likelihood evaluated again at the fitted line. A test draws a seeded series or builds a
 * simple one, gives it to a GarchEstimator, sets the options and then asks for fits. The options
 * come before the fits because a change of options drops the fits already held. Results are read
 * back through Fit, while observers and progress callbacks show how the search ran or stop it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/composed_test_series.h"
#include "core/garch_test_series.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/estimation/garch_refinement.h"
#include "core/models/likelihood/model_likelihood.h"

namespace krv {
namespace {

// Counts the observer's calls.
class CountingObserver : public EstimationObserver {
 public:
  void ModelStarted(std::string_view name) override { names.emplace_back(name); }
  void PassFinished(std::span<const double>, std::span<const double>) override { ++passes; }
  void ModelFinished(double lnL, double, double) override { finished.push_back(lnL); }
  std::vector<std::string> names;
  int passes = 0;
  std::vector<double> finished;
};

// Refines after four passes and hands back the estimator's own record, so the estimator has to
// outlive the reference. A failed status is reported but does not end the test; the caller then
// compares whatever Fit holds.
const ModelFit& Estimate(GarchEstimator& estimator, ModelFamily family, int p) {
  EstimationObserver observer;
  const Status status = estimator.EstimateModel(family, p, 4, observer, {.Refine = true});
  EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error());
  return estimator.Fit(family, p);
}

// The stored ln L is the composed model's at the stored line.
double LnLAt(const GarchEstimator& estimator, const ModelFit& fit) {
  // The line may be longer than the model needs, so the span is cut to the fit's Count()
  // parameters: 5 for a GJR(1,1) with Student t innovations, namely c0, c1, b1, gamma1 and nu.
  const CoefficientLine line = fit.Line();
  const LikelihoodDerivatives value =
      ModelLogLikelihood(estimator.Returns(), ModelSpec{fit.Family, fit.Order, fit.Options},
                         std::span<const double>(line.data(), fit.Count()),
                         DerivativeOrder::Value);
  EXPECT_TRUE(value.Valid);
  return value.LnL;
}

TEST(ComposedEstimation, NestedModelsNeverScoreLowerUnderTheSameOptions) {
  struct Case {
    const char* name;
    ModelOptions options;
  };
  const Case cases[] = {
      {"normal", {}},
      {"Student t", {InnovationDensity::StudentT}},
      {"GED, constant mean", {InnovationDensity::GED, MeanModel::Constant}},
      {"normal, constant mean, sample start",
       {InnovationDensity::Normal, MeanModel::Constant, VarianceStart::Sample}},
  };
  // The series has both an asymmetry (gamma1 of 0.08 beside c1 of 0.03) and Student t tails with 6
  // degrees of freedom, so GJR has a real effect to find even in the cases that fit another
  // density.
  testing::ComposedParams model;
  model.gamma1 = 0.08;
  model.c1 = 0.03;
  model.density = InnovationDensity::StudentT;
  model.nu = 6;
  const std::vector<double> quotes = testing::ComposedQuotes(model, 1500, 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GarchEstimator estimator;
    estimator.SetSeries(quotes);
    estimator.SetModelOptions(c.options);
    const double arch1 = Estimate(estimator, ModelFamily::ARCH, 1).LnL;
    const double garch1 = Estimate(estimator, ModelFamily::GARCH, 1).LnL;
    const double gjr1 = Estimate(estimator, ModelFamily::GJR, 1).LnL;
    const double gjr2 = Estimate(estimator, ModelFamily::GJR, 2).LnL;
    // Every fit is judged by the one likelihood, which gives a nested model's line the same
    // value in the larger model to the last bit.
    EXPECT_GE(gjr2, gjr1);
    // GJR with gamma1 = 0 is GARCH, and GARCH with b1 = 0 is ARCH. The comparisons carry no
    // tolerance, so a larger model must at least match the smaller one's optimum exactly.
    EXPECT_GE(gjr1, garch1);
    EXPECT_GE(garch1, arch1);
    for (const auto& [family, p] : {std::pair{ModelFamily::GJR, 2}, {ModelFamily::GJR, 1},
                                    {ModelFamily::GARCH, 1}, {ModelFamily::ARCH, 1}}) {
      const ModelFit& fit = estimator.Fit(family, p);
      EXPECT_TRUE(fit.IsMaximum()) << ModelName(family, p);
      EXPECT_EQ(fit.Options, c.options);
      // Of the 16 fits over the four cases, this leaves out two: ARCH(1) and GARCH(1,1) under the
      // default options. For the others the stored ln L must equal the recomputed one exactly.
      if (family == ModelFamily::GJR || !c.options.IsDefault()) {
        EXPECT_EQ(LnLAt(estimator, fit), fit.LnL);
        EXPECT_GE(fit.LnL, fit.GridLnL);
      }
      for (int j = 1; j <= p; ++j) {
        EXPECT_GE(fit.C[j], 0);
        // C holds c0 first, so lag j is C[j] but Gamma[j - 1]. A gamma may be negative as long as
        // c + gamma is not: c1 = 0.05 with gamma1 = -0.05 is allowed, and the 1e-12 covers
        // rounding in that sum.
        if (family == ModelFamily::GJR) EXPECT_GE(fit.C[j] + fit.Gamma[j - 1], -1e-12);
      }
    }
    // The asymmetric series gives GJR a clearly higher likelihood than GARCH.
    EXPECT_GT(gjr1, garch1 + 2);
  }
}

TEST(ComposedEstimation, AlwaysRefinesAndReportsEveryPass) {
  const std::vector<double> quotes = testing::GarchQuotes(600, 5);
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  estimator.SetModelOptions({InnovationDensity::GED});
  CountingObserver observer;
  // Starting at -1 lets a first report of 0 count as progress forwards.
  std::int64_t lastDone = -1, lastTotal = 0;
  bool monotone = true;
  const Progress progress = [&](std::int64_t done, std::int64_t total) {
    monotone = monotone && done >= lastDone;
    lastDone = done;
    lastTotal = total;
    return true;
  };
  // The call asks for no refinement, yet one is expected because the options choose the GED
  // density.
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, 3, observer, {}, progress).ok());
  EXPECT_EQ(observer.names, std::vector<std::string>{"GARCH(1,1)"});
  EXPECT_EQ(observer.passes, 4);  // three grid passes and the refinement
  EXPECT_TRUE(monotone);
  // The three grid passes and the refinement take EstimateStepUnits each, and the last report must
  // reach the full total.
  EXPECT_EQ(lastTotal, 4 * EstimateStepUnits);
  EXPECT_EQ(lastDone, lastTotal);
  const ModelFit& fit = estimator.Fit(ModelFamily::GARCH, 1);
  EXPECT_TRUE(fit.Maximised);
  EXPECT_GT(fit.Nu, MinGedShape);
  ASSERT_EQ(observer.finished.size(), 1u);
  EXPECT_EQ(observer.finished[0], fit.LnL);

  // A stop during the refinement leaves the fit as it was.
  GarchEstimator stopped;
  stopped.SetSeries(quotes);
  stopped.SetModelOptions({InnovationDensity::GED});
  const Progress stopInRefinement = [](std::int64_t done, std::int64_t total) {
    // With three grid passes the total is 4 units, so this refuses once 3.5 are done: the grid is
    // complete and the refinement about half way. The fit must then stay uncomputed instead of
    // keeping the grid's result.
    return done < total - EstimateStepUnits / 2;
  };
  EstimationObserver quiet;
  EXPECT_FALSE(stopped.EstimateModel(ModelFamily::GJR, 1, 3, quiet, {}, stopInRefinement).ok());
  EXPECT_FALSE(stopped.Fit(ModelFamily::GJR, 1).Computed);
}

TEST(ComposedEstimation, FitsFollowTheScaleOfTheReturns) {
  testing::ComposedParams model;
  model.mu = 4e-4;
  model.gamma1 = 0.06;
  model.c1 = 0.04;
  const std::vector<double> quotes = testing::ComposedQuotes(model, 1200, 21);
  const ModelOptions options{InnovationDensity::StudentT, MeanModel::Constant,
                             VarianceStart::Sample};
  GarchEstimator small, large;
  small.SetSeries(quotes);
  // Returns ten times as large have a variance a hundred times as large. So c0 grows by 100 and mu
  // by 10, while c1, b1, gamma1 and nu have no scale and should stay the same.
  large.SetSeries(testing::ScaledReturns(quotes, 10));
  small.SetModelOptions(options);
  large.SetModelOptions(options);
  const ModelFit& a = Estimate(small, ModelFamily::GJR, 1);
  const ModelFit& b = Estimate(large, ModelFamily::GJR, 1);
  ASSERT_TRUE(a.IsMaximum());
  ASSERT_TRUE(b.IsMaximum());
  // ln L falls by ln(10) per return for returns ten times as large.
  const double returns = static_cast<double>(small.Returns().size());
  EXPECT_NEAR(b.LnL, a.LnL - returns * std::log(10.0), 1e-4 * std::fabs(a.LnL));
  EXPECT_NEAR(b.C[0], 100 * a.C[0], 1e-3 * 100 * a.C[0]);
  // The added 1e-9 keeps the tolerance above zero if the fitted mean is 0.
  EXPECT_NEAR(b.Mu, 10 * a.Mu, 1e-3 * std::fabs(10 * a.Mu) + 1e-9);
  for (const auto& [x, y] : {std::pair{a.C[1], b.C[1]}, {a.B[0], b.B[0]},
                             {a.Gamma[0], b.Gamma[0]}, {a.Nu, b.Nu}}) {
    // The tolerance is absolute for values up to 1 and relative above: 0.002 for a b1 of 0.8, but
    // 0.016 for a nu of 8.
    EXPECT_NEAR(y, x, 2e-3 * std::max(1.0, std::fabs(x)));
  }
}

TEST(ComposedEstimation, EqualReturnsHaveNoMaximumWithAConstantMean) {
  // Every return is exactly 1: the constant mean explains the whole series.
  std::vector<double> quotes{1};
  // Doubling gives exact powers of two, so each of the 60 returns is 1 without rounding and the
  // residuals about a mean of 1 are exactly 0.
  for (int t = 0; t < 60; ++t) quotes.push_back(2 * quotes.back());
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  estimator.SetModelOptions({InnovationDensity::Normal, MeanModel::Constant});
  CountingObserver observer;
  // A series without a maximum is not an error: the call succeeds, runs no pass and marks the fit
  // inadmissible, which leaves the choice below with order 0, meaning no model.
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GJR, 1, 3, observer).ok());
  const ModelFit& fit = estimator.Fit(ModelFamily::GJR, 1);
  EXPECT_TRUE(fit.ConstantReturns);
  EXPECT_FALSE(fit.Admissible);
  EXPECT_EQ(observer.passes, 0);
  estimator.ChooseOptimalModel();
  EXPECT_EQ(estimator.OptimalOrder(), 0);
  // Whether returns are degenerate depends on the mean model. Returns of 1 leave nothing over once
  // a constant mean is taken out, but leave 1 under a zero mean; returns of 0 are degenerate even
  // then.
  EXPECT_TRUE(ReturnsAreDegenerate(estimator.Returns(), {.Mean = MeanModel::Constant}));
  EXPECT_FALSE(ReturnsAreDegenerate(estimator.Returns(), {}));
  EXPECT_TRUE(ReturnsAreDegenerate(std::vector<double>(5, 0.0), {}));
}

TEST(ComposedEstimation, ChoosesTheOptimalModelAmongFitsOfTheSameOptions) {
  testing::ComposedParams model;
  model.c1 = 0.02;
  model.gamma1 = 0.12;
  const std::vector<double> quotes = testing::ComposedQuotes(model, 2000, 4);
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  Estimate(estimator, ModelFamily::ARCH, 1);
  Estimate(estimator, ModelFamily::GARCH, 1);
  estimator.SetModelOptions({InnovationDensity::StudentT});
  // The change of options dropped the fits of the default options.
  EXPECT_FALSE(estimator.Fit(ModelFamily::GARCH, 1).Computed);
  // With no computed fit left to compare, the choice must be order 0, not a leftover from the
  // earlier options.
  estimator.ChooseOptimalModel();
  EXPECT_EQ(estimator.OptimalOrder(), 0);
  double smallest = 1e300;
  OptimalModel expected;
  for (const auto& [family, p] : {std::pair{ModelFamily::ARCH, 1}, {ModelFamily::GARCH, 1},
                                  {ModelFamily::GJR, 1}}) {
    const ModelFit& fit = Estimate(estimator, family, p);
    // The Schwarz criterion takes the number of quotes, which is one more than the number of
    // returns.
    const double sc = SchwarzCriterion(fit, estimator.QuoteCount());
    EXPECT_EQ(estimator.SC(family, p), sc);
    EXPECT_EQ(estimator.AIC(family, p), 2.0 * fit.Count() - 2 * fit.LnL);
    if (sc < smallest) {
      smallest = sc;
      expected = {p, family};
    }
  }
  estimator.ChooseOptimalModel();
  EXPECT_EQ(estimator.OptimalOrder(), expected.Order);
  EXPECT_EQ(estimator.OptimalFamily(), expected.Family);
  // The series is strongly asymmetric, so the threshold model wins.
  EXPECT_EQ(expected.Family, ModelFamily::GJR);
  // Its criteria count every parameter: c0, c1, b1, gamma1 and nu.
  EXPECT_EQ(estimator.Fit(ModelFamily::GJR, 1).Count(), 5);
}

}  // namespace
}  // namespace krv
