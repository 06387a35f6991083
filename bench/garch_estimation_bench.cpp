// The ARCH / GARCH grid search on a simulated 49 999-quote GARCH(1,1) series with 10 passes:
// the fast search (SIMD blocks over all cores) beside the plain sequential transcription, and
// the local refinement of one model. The plain and fast searches must agree bit for bit, and the refinement
// must reach the likelihood of the simulation's true coefficients; a benchmark that finds
// otherwise reports an error instead of a time. Times are wall-clock; CPU is the whole
// process's. The plain GARCH(4,4) search is left out: at about ten times the work of all
// Calculate-all models together it would run for half an hour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/composed_test_series.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/simulation/garch_model.h"
#include "core/models/estimation/garch_refinement.h"
#include "core/garch_reference.h"
#include "core/random_stream.h"
#include "thread_cases.h"

namespace krv {
namespace {

constexpr int kReturns = 49998;  // 49 999 quotes
constexpr int kPasses = 10;

struct Model {
  ModelFamily family;
  int p;
};

// The models of "Calculate all".
constexpr Model kCalculateAll[] = {{ModelFamily::ARCH, 1},  {ModelFamily::ARCH, 2},
                                    {ModelFamily::ARCH, 3},  {ModelFamily::ARCH, 4},
                                    {ModelFamily::GARCH, 1}, {ModelFamily::GARCH, 2}};

// The quotes X[0..n] of a GARCH(p,p) simulation started from stream state 1.
std::vector<double> SimulatedQuotes(const GarchParams& params, int returns) {
  ProgramRandomStream().SetState(1);
  SimulatedSeries series;
  GenerateGarch(params, returns, series);
  return std::vector<double>(series.X.begin(), series.X.begin() + returns + 1);
}

const GarchParams kGarch11{1, {1e-5, 0.1}, {0.85}};
const GarchParams kGarch22{2, {1e-5, 0.05, 0.08}, {0.4, 0.4}};

const std::vector<double>& Quotes() {
  static const std::vector<double> quotes = SimulatedQuotes(kGarch11, kReturns);
  return quotes;
}

// The fits of the fast search for the Calculate-all models, kept to compare with the plain one.
std::vector<ModelFit>& FastFits() {
  static std::vector<ModelFit> fits;
  return fits;
}

void BM_CalculateAllFast(benchmark::State& state) {
  for (auto _ : state) {
    GarchEstimator estimator;
    estimator.SetSeries(Quotes());
    EstimationObserver observer;
    FastFits().clear();
    for (const Model& model : kCalculateAll) {
      estimator.EstimateModel(model.family, model.p, kPasses, observer);
      FastFits().push_back(estimator.Fit(model.family, model.p));
    }
    estimator.ChooseOptimalModel();
    benchmark::DoNotOptimize(estimator.OptimalOrder());
  }
}

// The Calculate-all models on the first `quotes` quotes on the default, one and all threads.
void BM_CalculateAllThreads(benchmark::State& state) {
  const bench::CaseThreadChoice choice(state);
  const std::vector<double> quotes(Quotes().begin(), Quotes().begin() + state.range(0));
  for (auto _ : state) {
    GarchEstimator estimator;
    estimator.SetSeries(quotes);
    EstimationObserver observer;
    for (const Model& model : kCalculateAll)
      estimator.EstimateModel(model.family, model.p, kPasses, observer);
    benchmark::DoNotOptimize(estimator.Fit(ModelFamily::GARCH, 2).LnL);
  }
}

void BM_CalculateAllPlain(benchmark::State& state) {
  std::vector<reference::PlainFit> fits;
  for (auto _ : state) {
    reference::PlainGarchSearch plain(Quotes());
    fits.clear();
    for (const Model& model : kCalculateAll) {
      fits.push_back(plain.Estimate(model.family == ModelFamily::GARCH, model.p, kPasses));
    }
  }
  if (FastFits().size() != fits.size()) return;  // the fast search was filtered out
  for (std::size_t m = 0; m < fits.size(); ++m) {
    const ModelFit& fast = FastFits()[m];
    // The plain search keeps b1 .. bp at B[1 .. p].
    const bool sameB = std::equal(fast.B.begin(), fast.B.end(), fits[m].B.begin() + 1);
    if (fast.LnL != fits[m].LnL || fast.C != fits[m].C || !sameB) {
      state.SkipWithError(
          ("fast and plain searches differ on model " + std::to_string(m)).c_str());
    }
  }
}

void BM_Garch44Fast(benchmark::State& state) {
  for (auto _ : state) {
    GarchEstimator estimator;
    estimator.SetSeries(Quotes());
    EstimationObserver observer;
    estimator.EstimateModel(ModelFamily::GARCH, 4, kPasses, observer);
    benchmark::DoNotOptimize(estimator.Fit(ModelFamily::GARCH, 4).LnL);
  }
}

// The local maximisation alone, from the grid's best point of GARCH(p,p) or ARCH(p).
void BM_Refinement(benchmark::State& state) {
  const ModelFamily family = state.range(0) ? ModelFamily::GARCH : ModelFamily::ARCH;
  const int p = static_cast<int>(state.range(1));
  GarchEstimator estimator;
  estimator.SetSeries(Quotes());
  EstimationObserver observer;
  estimator.EstimateModel(family, p, kPasses, observer);
  const ModelFit& grid = estimator.Fit(family, p);
  const CoefficientLine starts[] = {grid.Line()};
  double lnL = 0;
  for (auto _ : state) {
    lnL = RefineModel(estimator.Returns(), ModelSpec{family, p, {}}, starts, nullptr).LnL;
  }
  state.counters["grid_lnL"] = grid.LnL;
  state.counters["refined_lnL"] = lnL;
}

// The refinement of GARCH(p,p) on a simulated GARCH(p,p) series of n returns: its ln L must
// be at least the grid's and at least the true coefficients' ln L minus 1e-6 relative.
void BM_RefinementOnSimulatedSeries(benchmark::State& state) {
  const GarchParams& params = state.range(0) == 1 ? kGarch11 : kGarch22;
  const int p = params.Order;
  GarchEstimator estimator;
  estimator.SetSeries(SimulatedQuotes(params, static_cast<int>(state.range(1))));
  EstimationObserver observer;
  estimator.EstimateModel(ModelFamily::GARCH, p, kPasses, observer);
  const ModelFit grid = estimator.Fit(ModelFamily::GARCH, p);
  const Likelihood truth = estimator.LogLikelihood(
      ModelFamily::GARCH, p, std::span<const double>(params.c, p + 1),
      std::span<const double>(params.b, p));
  RefinedCoefficients refined;
  for (auto _ : state) {
    const CoefficientLine starts[] = {grid.Line()};
    refined = RefineModel(estimator.Returns(), ModelSpec{ModelFamily::GARCH, p, {}}, starts,
                          nullptr);
  }
  state.counters["refined_lnL"] = refined.LnL;
  state.counters["over_grid"] = refined.LnL - grid.LnL;
  state.counters["over_true"] = refined.LnL - truth.LnL;
  if (refined.LnL < grid.LnL || refined.LnL < truth.LnL - 1e-6 * std::fabs(truth.LnL)) {
    state.SkipWithError("the refinement stays below the grid or the true coefficients");
  }
}

// The combinations of the composed model timed against GARCH(1,1) with the default options.
struct Combination {
  const char* name;
  ModelFamily family;
  int p;
  ModelOptions options;
};
const ModelOptions kTConstantSample{InnovationDensity::StudentT, MeanModel::Constant,
                                    VarianceStart::Sample};
const Combination kCombinations[] = {
    {"GARCH(1,1) normal", ModelFamily::GARCH, 1, {}},
    {"GARCH(1,1) t", ModelFamily::GARCH, 1, {InnovationDensity::StudentT}},
    {"GARCH(1,1) GED", ModelFamily::GARCH, 1, {InnovationDensity::GED}},
    {"GARCH(1,1) constant mean", ModelFamily::GARCH, 1, {.Mean = MeanModel::Constant}},
    {"GARCH(1,1) sample start", ModelFamily::GARCH, 1, {.Start = VarianceStart::Sample}},
    {"GARCH(1,1) t constant sample", ModelFamily::GARCH, 1, kTConstantSample},
    {"GJR(1,1) normal", ModelFamily::GJR, 1, {}},
    {"GJR(1,1) t", ModelFamily::GJR, 1, {InnovationDensity::StudentT}},
    {"GJR(1,1) GED", ModelFamily::GJR, 1, {InnovationDensity::GED}},
    {"GJR(1,1) t constant sample", ModelFamily::GJR, 1, kTConstantSample},
    {"GJR(2,2) normal", ModelFamily::GJR, 2, {}},
    {"GJR(2,2) t constant sample", ModelFamily::GJR, 2, kTConstantSample},
    {"ARCH(2) GED constant sample", ModelFamily::ARCH, 2,
     {InnovationDensity::GED, MeanModel::Constant, VarianceStart::Sample}},
};

// 49 999 quotes of an asymmetric GJR(1,1) with Student t innovations and a mean.
const std::vector<double>& AsymmetricQuotes() {
  static const std::vector<double> quotes = testing::ComposedQuotes(
      {.c0 = 2e-6, .c1 = 0.03, .b1 = 0.88, .gamma1 = 0.12, .mu = 3e-4,
       .density = InnovationDensity::StudentT, .nu = 7},
      kReturns + 1, 1);
  return quotes;
}

// One refined fit from a fresh estimator (the grid of 10 passes, the maxima of the nested models
// and the refinement), as a user computes a single model.
void BM_RefinedFit(benchmark::State& state) {
  const Combination& combination = kCombinations[state.range(0)];
  state.SetLabel(combination.name);
  ModelFit fit;
  for (auto _ : state) {
    GarchEstimator estimator;
    estimator.SetSeries(AsymmetricQuotes());
    estimator.SetModelOptions(combination.options);
    EstimationObserver observer;
    if (!estimator.EstimateModel(combination.family, combination.p, kPasses, observer,
                                 {.Refine = true})
             .ok()) {
      state.SkipWithError("the estimate failed");
      return;
    }
    fit = estimator.Fit(combination.family, combination.p);
  }
  state.counters["lnL"] = fit.LnL;
  state.counters["converged"] = fit.Converged ? 1 : 0;
}

BENCHMARK(BM_CalculateAllFast)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_CalculateAllThreads)->Apply(bench::ThreadCases);
BENCHMARK(BM_CalculateAllPlain)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Garch44Fast)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Refinement)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4});
BENCHMARK(BM_RefinementOnSimulatedSeries)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ArgsProduct({{1, 2}, {2000, 10000, kReturns}});
BENCHMARK(BM_RefinedFit)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->DenseRange(0, static_cast<int>(std::size(kCombinations)) - 1);

}  // namespace
}  // namespace krv
