#include "core/models/estimation/garch_refinement.h"

#include <gtest/gtest.h>
#include <nlopt.h>

#include <cmath>
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/models/estimation/garch_estimator.h"
#include "core/models/simulation/garch_model.h"
#include "core/random_stream.h"
#include "core/garch_test_series.h"

namespace krv {
namespace {

// The quotes X[0..n] of a GARCH(p,p) simulation from a given state of the program stream.
std::vector<double> SimulatedQuotes(const GarchParams& params, int n, std::uint64_t state) {
  ProgramRandomStream().SetState(state);
  SimulatedSeries series;
  EXPECT_TRUE(GenerateGarch(params, n, series).ok());
  EXPECT_FALSE(series.Failed);
  return std::vector<double>(series.X.begin(), series.X.begin() + n + 1);
}

TEST(GarchRefinement, ReachesTheTrueCoefficientsLikelihoodOnSimulatedSeries) {
  struct Case {
    const char* name;
    GarchParams params;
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
    GarchEstimator estimator;
    estimator.SetSeries(SimulatedQuotes(c.params, c.returns, 77));
    EstimationObserver observer;
    ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, p, 6, observer, {true}).ok());
    const ModelFit& fit = estimator.Fit(ModelFamily::GARCH, p);
    EXPECT_TRUE(fit.Maximised);
    const Likelihood truth = estimator.LogLikelihood(
        ModelFamily::GARCH, p, std::span<const double>(c.params.c, p + 1),
        std::span<const double>(c.params.b, p));
    ASSERT_TRUE(truth.Valid);
    EXPECT_GE(fit.LnL, truth.LnL - 1e-6 * std::fabs(truth.LnL));
    // The stored ln L is the model's likelihood of the stored coefficients.
    const CoefficientLine line = fit.Line();
    const LikelihoodDerivatives again =
        ModelLogLikelihood(estimator.Returns(), ModelSpec{ModelFamily::GARCH, p, {}},
                           std::span<const double>(line.data(), fit.Count()),
                           DerivativeOrder::Value);
    EXPECT_EQ(again.LnL, fit.LnL);
    for (int j = 0; j <= p; ++j) EXPECT_GE(fit.C[j], 0);
    EXPECT_GT(fit.C[0], 0);
    for (int j = 0; j < p; ++j) EXPECT_GE(fit.B[j], 0);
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
    GarchEstimator estimator;
    estimator.SetSeries(SimulatedQuotes({1, {1e-5, 0.1}, {0.85}}, c.returns, c.state));
    EstimationObserver observer;
    double previous = -1e300;
    for (int p = 1; p <= 2; ++p) {
      ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, p, 6, observer, {true}).ok());
      const double lnL = estimator.Fit(ModelFamily::GARCH, p).LnL;
      EXPECT_GE(lnL, previous - 1e-9 * std::fabs(previous)) << "GARCH(" << p << ")";
      previous = lnL;
    }
  }
}

// The maximum of ln L near `start` found by a second optimiser that shares nothing with the
// refinement: NLopt's BOBYQA (M. J. D. Powell, "The BOBYQA algorithm for bound constrained
// optimization without derivatives", 2009), which uses no gradient, run on GarchLogLikelihood
// itself over (c0 * 1e4, c1 .. cp, b1 .. bp), each within [1e-7, 1] but c0 * 1e4 within
// [1e-7, 100], so c0 ranges over the grid's [1e-11, 0.01].
double SecondOptimiserMaximum(GarchEstimator& estimator, ModelFamily family, int p,
                              std::vector<double> start) {
  struct Data {
    GarchEstimator* estimator;
    ModelFamily family;
    int p;
  } data{&estimator, family, p};
  const auto objective = [](unsigned, const double* x, double*, void* raw) {
    const Data& d = *static_cast<Data*>(raw);
    std::vector<double> c(x, x + d.p + 1);
    c[0] *= 1e-4;
    const std::span<const double> b = d.family == ModelFamily::GARCH
                                          ? std::span<const double>(x + d.p + 1, d.p)
                                          : std::span<const double>();
    const Likelihood likelihood = d.estimator->LogLikelihood(d.family, d.p, c, b);
    return likelihood.Valid ? likelihood.LnL : -1e300;
  };
  const auto count = static_cast<unsigned>(start.size());
  std::vector<double> lower(count, 1e-7), upper(count, 1.0);
  upper[0] = 100;
  nlopt_opt optimizer = nlopt_create(NLOPT_LN_BOBYQA, count);
  nlopt_set_lower_bounds(optimizer, lower.data());
  nlopt_set_upper_bounds(optimizer, upper.data());
  nlopt_set_max_objective(optimizer, objective, &data);
  nlopt_set_xtol_rel(optimizer, 1e-12);
  nlopt_set_maxeval(optimizer, 20000);
  double maximum = 0;
  nlopt_optimize(optimizer, start.data(), &maximum);
  nlopt_destroy(optimizer);
  return maximum;
}

TEST(GarchRefinement, ReachesTheMaximaASecondOptimiserFinds) {
  // Fine scans of the GARCH(1,1) likelihood (b1 and c1 in steps of 0.01 and 0.005, ln c0 in
  // steps of 0.05) found dax 5961.354 near (6.5e-6, 0.08, 0.86) and cac 5763.381 near
  // (1.8e-5, 0.07, 0.78); the coarse grid stops about 59 (dax) and 6 (cac) below them.
  struct Case {
    const char* file;
    double garch11Scan;
  };
  for (const Case& c : {Case{"dax.txt", 5961.354}, Case{"cac.txt", 5763.381}}) {
    GarchEstimator estimator;
    estimator.SetSeries(testing::ExampleQuotes(c.file));
    EstimationObserver observer;
    for (int p = 1; p <= 2; ++p) {
      for (ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
        SCOPED_TRACE(std::string(c.file) + " " + ModelName(family, p));
        ASSERT_TRUE(estimator.EstimateModel(family, p, 5, observer, {true}).ok());
        // The second optimiser starts from plain points of its own, not from the grid's: every
        // weight 0.1, and for each lag k the weight on lag k alone (c_k 0.1, b_k 0.8). The
        // larger models have several local maxima (on dax, GARCH(2,2) puts its weight on lag
        // 2), which one start alone may miss.
        double second = -1e300;
        for (int lag = 0; lag <= p; ++lag) {
          std::vector<double> start(CoefficientCount(family, p), lag == 0 ? 0.1 : 1e-7);
          start[0] = 1.0;
          if (lag > 0) start[lag] = 0.1;
          if (family == ModelFamily::GARCH && lag > 0) start[p + lag] = 0.8;
          second = std::max(second, SecondOptimiserMaximum(estimator, family, p, start));
        }
        EXPECT_NEAR(estimator.Fit(family, p).LnL, second, 1e-7 * std::fabs(second));
      }
    }
    EXPECT_GE(estimator.Fit(ModelFamily::GARCH, 1).LnL, c.garch11Scan) << c.file;
  }
}

TEST(GarchRefinement, RecoversTheCoefficientsOfALongSimulatedSeries) {
  struct Case {
    const char* name;
    ModelFamily family;
    GarchParams params;
  };
  // Simulated by GenerateGarch from a fixed stream state; the estimates seen were
  // (1.07e-5, 0.096, 0.849) and (1.02e-4, 0.291, 0.193).
  const Case cases[] = {
      {"GARCH(1,1)", ModelFamily::GARCH, {1, {1e-5, 0.1}, {0.85}}},
      {"ARCH(2)", ModelFamily::ARCH, {2, {1e-4, 0.3, 0.2}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int p = c.params.Order;
    GarchEstimator estimator;
    estimator.SetSeries(SimulatedQuotes(c.params, 20000, 12345));
    EstimationObserver observer;
    ASSERT_TRUE(estimator.EstimateModel(c.family, p, 6, observer, {true}).ok());
    const ModelFit& fit = estimator.Fit(c.family, p);
    // 20 000 returns: the lag weights have standard errors near 0.01, c0 a few per cent.
    EXPECT_NEAR(fit.C[0], c.params.c[0], 0.2 * c.params.c[0]);
    for (int j = 1; j <= p; ++j) EXPECT_NEAR(fit.C[j], c.params.c[j], 0.025) << "c" << j;
    if (c.family == ModelFamily::GARCH) {
      for (int j = 1; j <= p; ++j) EXPECT_NEAR(fit.B[j - 1], c.params.b[j - 1], 0.025) << "b" << j;
    }
  }
}

TEST(GarchRefinement, KeepsTheFirstStartWhenNoOtherPointIsBetter) {
  // The grid's best point of a short series, refined: the result is never below it, and the
  // stored coefficients give the stored ln L.
  GarchEstimator estimator;
  estimator.SetSeries(testing::GarchQuotes(60, 4));
  EstimationObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, 3, observer).ok());
  const ModelFit grid = estimator.Fit(ModelFamily::GARCH, 1);
  const CoefficientLine starts[] = {grid.Line()};
  const RefinedCoefficients refined =
      RefineModel(estimator.Returns(), ModelSpec{ModelFamily::GARCH, 1, {}}, starts, {});
  EXPECT_GE(refined.LnL, grid.LnL);
  EXPECT_EQ(refined.Moved, refined.LnL > grid.LnL);
  EXPECT_GT(refined.Line[0], 0);
}

// 500 quotes of 100 with 100.01 at every 50th: returns of 1e-4 and about -1e-4 in pairs, zero
// in between.
std::vector<double> SpikeQuotes() {
  std::vector<double> quotes(500, 100.0);
  for (std::size_t i = 49; i < quotes.size(); i += 50) quotes[i] = 100.01;
  return quotes;
}

struct ModelKey {
  ModelFamily family;
  int p;
};
constexpr ModelKey kModels[] = {{ModelFamily::ARCH, 1},  {ModelFamily::ARCH, 2},
                                {ModelFamily::ARCH, 3},  {ModelFamily::ARCH, 4},
                                {ModelFamily::GARCH, 1}, {ModelFamily::GARCH, 2},
                                {ModelFamily::GARCH, 3}, {ModelFamily::GARCH, 4}};

// The models nested in a model: ARCH(p-1) in ARCH(p); ARCH(p) and GARCH(p-1,p-1) in GARCH(p,p).
std::vector<ModelKey> Nested(ModelKey model) {
  std::vector<ModelKey> nested;
  if (model.family == ModelFamily::GARCH) nested.push_back({ModelFamily::ARCH, model.p});
  if (model.p > 1) nested.push_back({model.family, model.p - 1});
  return nested;
}

// A refined fit is a function of its own model, series and options: the same bits whether it is
// fitted alone or after the models nested in it, and whatever the order of the run. Default
// options (the DAX) and composed ones (GJR with Student t innovations and a constant mean).
TEST(GarchRefinement, AFitDoesNotDependOnTheOtherModelsOfTheRun) {
  struct Case {
    const char* name;
    ModelOptions options;
    ModelKey model;
    std::vector<std::vector<ModelKey>> runs;  // each run ends with `model`
  };
  const ModelOptions composed{InnovationDensity::StudentT, MeanModel::Constant, VarianceStart::C0};
  const Case cases[] = {
      {"GARCH(1,1)", {}, {ModelFamily::GARCH, 1},
       {{}, {{ModelFamily::ARCH, 1}}, {{ModelFamily::ARCH, 2}, {ModelFamily::ARCH, 1}}}},
      {"GARCH(2,2)", {}, {ModelFamily::GARCH, 2},
       {{}, {{ModelFamily::GARCH, 1}, {ModelFamily::ARCH, 2}}}},
      {"GJR(1,1) t, constant mean", composed, {ModelFamily::GJR, 1},
       {{}, {{ModelFamily::GARCH, 1}}, {{ModelFamily::ARCH, 1}, {ModelFamily::GARCH, 1}}}},
  };
  const std::vector<double> quotes = testing::ExampleQuotes("dax.txt", 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ModelFit> fits;
    for (const std::vector<ModelKey>& before : c.runs) {
      GarchEstimator estimator;
      estimator.SetSeries(quotes);
      estimator.SetModelOptions(c.options);
      EstimationObserver observer;
      for (const ModelKey& model : before) {
        ASSERT_TRUE(estimator.EstimateModel(model.family, model.p, 4, observer, {true}).ok());
      }
      ASSERT_TRUE(estimator.EstimateModel(c.model.family, c.model.p, 4, observer, {true}).ok());
      fits.push_back(estimator.Fit(c.model.family, c.model.p));
    }
    for (std::size_t run = 1; run < fits.size(); ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      EXPECT_EQ(fits[run].LnL, fits[0].LnL);
      for (int m = 0; m < fits[0].Count(); ++m) {
        EXPECT_EQ(fits[run].Coefficient(m), fits[0].Coefficient(m)) << "coefficient " << m;
      }
    }
  }
}

// The properties every refined fit has, on a table of series: returns of ordinary daily size
// times 1e-4 .. 10, near-constant quotes, and simulated series down to a variance of 4e-10.
//  - No model scores below a model nested in it (it contains the nested model's maximum), up to
//    the optimiser's tolerance: the nested maximum a refinement starts from is found by a
//    refinement of its own, not taken from the nested model's stored fit.
//  - Coefficients follow the scale: with the returns times K, c0 becomes c0 K^2, the lag
//    weights stay, and ln L falls by (n - 1) ln K, the Jacobian of the returns' scale.
TEST(GarchRefinement, NestedModelsNeverScoreLowerAndFitsFollowTheScale) {
  GarchParams low{1, {2e-11, 0.1}, {0.85}};
  struct Case {
    const char* name;
    std::vector<double> quotes;
    std::vector<ModelKey> models;
  };
  const std::vector<ModelKey> small(kModels, kModels + 6);
  const std::vector<ModelKey> all(kModels, kModels + 8);
  const std::vector<double> garch = testing::GarchQuotes(800, 9);
  const Case cases[] = {
      {"dax", testing::ExampleQuotes("dax.txt", 600), small},
      {"simulated GARCH(1,1)", garch, all},
      {"variance 4e-10", SimulatedQuotes(low, 1500, 31), small},
      {"near-constant", SpikeQuotes(), small},
      {"simulated ARCH(2)", SimulatedQuotes({2, {1e-4, 0.3, 0.2}, {0, 0}}, 800, 5), small},
  };
  const double factors[] = {1e-4, 1e-2, 10};
  for (const Case& c : cases) {
    GarchEstimator base;
    base.SetSeries(c.quotes);
    EstimationObserver observer;
    for (const ModelKey& model : c.models) {
      SCOPED_TRACE(std::string(c.name) + " " + ModelName(model.family, model.p));
      ASSERT_TRUE(base.EstimateModel(model.family, model.p, 4, observer, {true}).ok());
      const ModelFit& fit = base.Fit(model.family, model.p);
      ASSERT_TRUE(fit.Admissible);
      for (const ModelKey& nested : Nested(model)) {
        const double nestedLnL = base.Fit(nested.family, nested.p).LnL;
        EXPECT_GE(fit.LnL, nestedLnL - 1e-9 * std::fabs(nestedLnL))
            << "below " << ModelName(nested.family, nested.p);
      }
    }
    for (const double factor : factors) {
      const std::vector<double> quotes = testing::ScaledReturns(c.quotes, factor);
      GarchEstimator scaled;
      scaled.SetSeries(quotes);
      const double jacobian = static_cast<double>(quotes.size() - 1) * std::log(factor);
      for (const ModelKey& model : c.models) {
        SCOPED_TRACE(std::string(c.name) + " x " + std::to_string(factor) + " " +
                     ModelName(model.family, model.p));
        ASSERT_TRUE(scaled.EstimateModel(model.family, model.p, 4, observer, {true}).ok());
        const ModelFit& fit = scaled.Fit(model.family, model.p);
        const ModelFit& reference = base.Fit(model.family, model.p);
        ASSERT_TRUE(fit.Admissible);
        for (const ModelKey& nested : Nested(model)) {
          const double nestedLnL = scaled.Fit(nested.family, nested.p).LnL;
        EXPECT_GE(fit.LnL, nestedLnL - 1e-9 * std::fabs(nestedLnL))
              << "below " << ModelName(nested.family, nested.p);
        }
        // The maximum is the same up to the optimiser's tolerance on a flat likelihood.
        EXPECT_NEAR(fit.LnL + jacobian, reference.LnL, 1e-6 * std::fabs(reference.LnL));
        if (!fit.IsMaximum() || !reference.IsMaximum()) continue;
        EXPECT_NEAR(fit.C[0] / (factor * factor), reference.C[0], 1e-3 * reference.C[0]);
        for (int m = 1; m < fit.Count(); ++m) {
          EXPECT_NEAR(fit.Coefficient(m), reference.Coefficient(m), 2e-3) << "coefficient " << m;
        }
      }
    }
  }
}

// korvane-batch simulate garch --c 2e-11,0.1 --b 0.85: a variance near 4e-10, far below the
// grid's lowest c0 of 1e-7. GARCH(1,1) stopped at ln L 27 858 below ARCH(1)'s 28 372.
TEST(GarchRefinement, FitsSeriesOfTinyVarianceToTheirMaximum) {
  GarchEstimator estimator;
  estimator.SetSeries(SimulatedQuotes({1, {2e-11, 0.1}, {0.85}}, 3000, 77));
  EstimationObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 1, 10, observer, {true}).ok());
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, 10, observer, {true}).ok());
  const ModelFit& arch = estimator.Fit(ModelFamily::ARCH, 1);
  const ModelFit& garch = estimator.Fit(ModelFamily::GARCH, 1);
  EXPECT_TRUE(arch.IsMaximum());
  EXPECT_TRUE(garch.IsMaximum());
  EXPECT_GT(garch.LnL, arch.LnL + 10);
  EXPECT_NEAR(garch.C[1], 0.1, 0.05);
  EXPECT_NEAR(garch.B[0], 0.85, 0.07);
  estimator.ChooseOptimalModel();
  EXPECT_EQ(estimator.OptimalFamily(), ModelFamily::GARCH);
}

// The spike series' ARCH(1) maximum is also GARCH(1,1)'s, with b1 at its bound (about 5e-19):
// ARCH(1) must reach it on its own, not stop far below it.
TEST(GarchRefinement, ArchReachesItsOwnMaximumOnANearConstantSeries) {
  GarchEstimator estimator;
  estimator.SetSeries(SpikeQuotes());
  EstimationObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, 10, observer, {true}).ok());
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 1, 10, observer, {true}).ok());
  const ModelFit& arch = estimator.Fit(ModelFamily::ARCH, 1);
  const ModelFit& garch = estimator.Fit(ModelFamily::GARCH, 1);
  EXPECT_GT(arch.LnL, 4824.7);
  EXPECT_NEAR(arch.LnL, garch.LnL, 1e-6 * garch.LnL);
  EXPECT_TRUE(garch.AtBound[2]);
  EXPECT_FALSE(garch.AtBound[0]);
}

// Every return 0: ln L has no maximum. No fit is invented and no model is optimal, refined or
// not.
TEST(GarchRefinement, ConstantReturnsHaveNoMaximumAndNoOptimalModel) {
  for (const bool refine : {false, true}) {
    SCOPED_TRACE(refine ? "refined" : "grid");
    GarchEstimator estimator;
    estimator.SetSeries(std::vector<double>(300, 100.0));
    EstimationObserver observer;
    for (const ModelKey& model : kModels) {
      ASSERT_TRUE(estimator.EstimateModel(model.family, model.p, 3, observer, {refine}).ok());
      const ModelFit& fit = estimator.Fit(model.family, model.p);
      EXPECT_TRUE(fit.Computed);
      EXPECT_TRUE(fit.ConstantReturns);
      EXPECT_FALSE(fit.Admissible);
      EXPECT_EQ(fit.C[0], 0);
    }
    estimator.ChooseOptimalModel();
    EXPECT_EQ(estimator.OptimalOrder(), 0);
  }
  EXPECT_EQ(kConstantReturns, "The returns are constant: the likelihood has no maximum");
}

// The refined fits of every model of an ordinary daily series pass the maximum test; the grid's
// point does not claim to.
TEST(GarchRefinement, RefinedFitsOfADailySeriesPassTheMaximumTest) {
  GarchEstimator estimator;
  estimator.SetSeries(testing::ExampleQuotes("dax.txt"));
  EstimationObserver observer;
  for (const ModelKey& model : kModels) {
    SCOPED_TRACE(ModelName(model.family, model.p));
    ASSERT_TRUE(estimator.EstimateModel(model.family, model.p, 3, observer, {true}).ok());
    EXPECT_TRUE(estimator.Fit(model.family, model.p).IsMaximum());
  }
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, 3, observer).ok());
  EXPECT_FALSE(estimator.Fit(ModelFamily::GARCH, 1).IsMaximum());
}

}  // namespace
}  // namespace krv
