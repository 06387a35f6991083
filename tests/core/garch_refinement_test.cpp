#include "core/garch_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/garch_estimator.h"
#include "core/garch_model.h"
#include "core/random_stream.h"
#include "garch_test_series.h"

namespace krv {
namespace {

class TNullObserver : public TEstimationObserver {
 public:
  void ModelStarted(std::string_view) override {}
  void PassStarted(int) override {}
  void PassFinished(std::span<const double>, std::span<const double>) override {}
  void ModelFinished(double, double, double) override {}
};

// The quotes X[0..n] of a GARCH(p,p) simulation from a given state of the program stream.
std::vector<double> SimulatedQuotes(const TGarchParams& params, int n, std::uint64_t state) {
  ProgramRandomStream().SetState(state);
  TSimulatedSeries series;
  EXPECT_TRUE(GenerateGarch(params, n, series).ok());
  EXPECT_FALSE(series.Failed);
  return std::vector<double>(series.X.begin(), series.X.begin() + n + 1);
}

TEST(GarchRefinement, ReachesTheTrueCoefficientsLikelihoodOnSimulatedSeries) {
  struct Case {
    const char* name;
    TGarchParams params;
    int returns;
  };
  const Case cases[] = {
      {"GARCH(1,1)", {1, {1e-5, 0.1}, {0.85}}, 2000},
      {"GARCH(1,1) window defaults", {1, {1e-4, 0.4}, {0.4}}, 3000},
      {"GARCH(2,2)", {2, {1e-5, 0.05, 0.08}, {0.4, 0.4}}, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int p = c.params.Order;
    TGarchEstimator estimator;
    estimator.SetSeries(SimulatedQuotes(c.params, c.returns, 77));
    TNullObserver observer;
    ASSERT_TRUE(estimator.EstimateModel(TModelFamily::GARCH, p, 6, observer, {true}).ok());
    const TModelFit& fit = estimator.Fit(TModelFamily::GARCH, p);
    const TLikelihood truth = estimator.LogLikelihood(
        TModelFamily::GARCH, p, std::span<const double>(c.params.c, p + 1),
        std::span<const double>(c.params.b, p));
    ASSERT_TRUE(truth.Valid);
    EXPECT_GE(fit.LnL, fit.GridLnL);
    EXPECT_GE(fit.LnL, truth.LnL - 1e-6 * std::fabs(truth.LnL));
    // The stored ln L is the likelihood of the stored coefficients.
    const TLikelihood again = estimator.LogLikelihood(
        TModelFamily::GARCH, p, std::span<const double>(fit.C.data(), p + 1),
        std::span<const double>(fit.B.data() + 1, p));
    EXPECT_EQ(again.LnL, fit.LnL);
    for (int j = 0; j <= p; ++j) EXPECT_GE(fit.C[j], 0);
    EXPECT_GT(fit.C[0], 0);
    for (int j = 1; j <= p; ++j) EXPECT_GE(fit.B[j], 0);
  }
}

TEST(GarchRefinement, NestedModelsReachAtLeastTheSmallerModelsLikelihood) {
  // GARCH(1,1) is GARCH(2,2) with c2 = b2 = 0, so the larger model's maximum is at least the
  // smaller one's; a local search from the coarse grid point of GARCH(2,2) alone ends below
  // GARCH(1,1) on both of these series.
  struct Case {
    int returns;
    std::uint64_t state;
  };
  for (const Case& c : {Case{2000, 6}, Case{4000, 3}}) {
    SCOPED_TRACE(c.returns);
    TGarchEstimator estimator;
    estimator.SetSeries(SimulatedQuotes({1, {1e-5, 0.1}, {0.85}}, c.returns, c.state));
    TNullObserver observer;
    double previous = -1e300;
    for (int p = 1; p <= 2; ++p) {
      ASSERT_TRUE(estimator.EstimateModel(TModelFamily::GARCH, p, 6, observer, {true}).ok());
      const double lnL = estimator.Fit(TModelFamily::GARCH, p).LnL;
      EXPECT_GE(lnL, previous - 1e-9 * std::fabs(previous)) << "GARCH(" << p << ")";
      previous = lnL;
    }
  }
}

TEST(GarchRefinement, NeverLowersTheGridLikelihoodOfTheExamples) {
  // The GARCH(1,1) maxima were found by evaluating the likelihood on a fine grid (b1 and c1 in
  // steps of 0.01 and 0.005, ln c0 in steps of 0.05): dax 5961.354 near (6.5e-6, 0.08, 0.86),
  // cac 5763.382 near (1.8e-5, 0.07, 0.78). The coarse search stops about 59 (dax) and 6 (cac)
  // below them.
  struct Case {
    const char* file;
    double garch11Maximum;
  };
  for (const Case& c : {Case{"dax.txt", 5961.354}, Case{"cac.txt", 5763.381}}) {
    TGarchEstimator estimator;
    estimator.SetSeries(testing::ExampleQuotes(c.file));
    TNullObserver observer;
    for (int p = 1; p <= 2; ++p) {
      for (TModelFamily family : {TModelFamily::ARCH, TModelFamily::GARCH}) {
        SCOPED_TRACE(std::string(c.file) + " " + ModelName(family, p));
        ASSERT_TRUE(estimator.EstimateModel(family, p, 5, observer, {true}).ok());
        const TModelFit& fit = estimator.Fit(family, p);
        EXPECT_GE(fit.LnL, fit.GridLnL);
        EXPECT_EQ(estimator.AIC(family, p), AkaikeCriterion(family, p, fit.LnL));
      }
    }
    EXPECT_GE(estimator.Fit(TModelFamily::GARCH, 1).LnL, c.garch11Maximum) << c.file;
  }
}

TEST(GarchRefinement, KeepsTheStartWhenItCannotImprove) {
  TGarchEstimator estimator;
  estimator.SetSeries(std::vector<double>(30, 10.0));
  const double c[] = {1e-8, 0.2};
  const TLikelihood start = estimator.LogLikelihood(TModelFamily::ARCH, 1, c, {});
  ASSERT_TRUE(start.Valid);
  // Constant quotes: ln L rises without bound as c0 falls towards its lower bound; whatever
  // the optimiser does, the result is never below the start.
  const TRefinedCoefficients refined = RefineCoefficients(
      estimator.PaddedSquaredReturns(), TModelFamily::ARCH, 1, c, {}, start.LnL, {});
  EXPECT_GE(refined.LnL, start.LnL);
  EXPECT_GT(refined.C[0], 0);
}

}  // namespace
}  // namespace krv
