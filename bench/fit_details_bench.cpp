// What the details of a refined fit cost beside the fit itself, and how well their standard
// errors describe the spread of the estimates.
//
// BM_RefinedFit times the grid search and refinement of one model on a simulated 49 999-quote
// GARCH(1,1) series with 10 passes; BM_FitDetails times, on that fit, the standard errors, the
// fitted volatility, the residual tests and a 20-step forecast, and reports their time as a
// share of the fit's, measured beside it as the best of three: `share_of_fit` by wall-clock
// time, `cpu_share_of_fit` by the CPU time of the whole process (the grid search runs on every
// core, the details on one).
//
// BM_Coverage simulates GARCH(1,1) series of 5 000 returns with the program's own simulator,
// refines a GARCH(1,1) fit of each and counts how often the 95 % interval estimate -+ 1.96 se
// holds the true coefficient, for the plain and the robust standard errors (counters
// `cover_c0`, `cover_c1`, `cover_b1`, `robust_cover_*`; `regular` is the share of fits whose
// information was regular and off every bound, the only ones counted). With a few hundred
// series the figures should lie within a few points of 0.95.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <span>
#include <vector>

#include "core/models/inference/conditional_volatility.h"
#include "core/models/inference/fit_diagnostics.h"
#include "core/models/inference/fit_inference.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/simulation/garch_model.h"
#include "core/random_stream.h"
#include "core/models/inference/volatility_forecast.h"

namespace krv {
namespace {

constexpr int kPasses = 10;

// The quotes X[0..n] of a GARCH(p,p) simulation started from stream state `state`.
std::vector<double> SimulatedQuotes(const GarchParams& params, int returns, std::uint64_t state) {
  ProgramRandomStream().SetState(state);
  SimulatedSeries series;
  GenerateGarch(params, returns, series);
  return std::vector<double>(series.X.begin(), series.X.begin() + returns + 1);
}

const GarchParams kGarch11{1, {1e-5, 0.1}, {0.85}};

const std::vector<double>& LongQuotes() {
  static const std::vector<double> quotes = SimulatedQuotes(kGarch11, 49998, 1);
  return quotes;
}

ModelFamily Family(const benchmark::State& state) {
  return state.range(0) == 0 ? ModelFamily::ARCH : ModelFamily::GARCH;
}

ModelFit RefinedFit(const std::vector<double>& quotes, ModelFamily family, int p, int passes) {
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  EstimationObserver observer;
  estimator.EstimateModel(family, p, passes, observer, {true});
  return estimator.Fit(family, p);
}

void BM_RefinedFit(benchmark::State& state) {
  const ModelFamily family = Family(state);
  const int p = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(RefinedFit(LongQuotes(), family, p, kPasses));
}

void BM_FitDetails(benchmark::State& state) {
  const ModelFamily family = Family(state);
  const int p = static_cast<int>(state.range(1));
  ModelFit fit;
  double fitSeconds = 1e300, fitCpuSeconds = 1e300;
  for (int run = 0; run < 3; ++run) {
    const auto started = std::chrono::steady_clock::now();
    const std::clock_t cpuStarted = std::clock();
    fit = RefinedFit(LongQuotes(), family, p, kPasses);
    fitCpuSeconds =
        std::min(fitCpuSeconds, static_cast<double>(std::clock() - cpuStarted) / CLOCKS_PER_SEC);
    fitSeconds = std::min(
        fitSeconds,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  double detailsSeconds = 0;
  const std::clock_t cpuBegin = std::clock();
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const Result<FitInference> inference = InferCoefficients(LongQuotes(), fit);
    const Result<ConditionalVolatility> fitted = FitConditionalVolatility(LongQuotes(), fit);
    if (!inference || !fitted) {
      state.SkipWithError("the refined fit gives no standard errors or volatility");
      return;
    }
    const Result<ResidualDiagnostics> diagnostics =
        DiagnoseResiduals(fitted->Returns, fitted->StandardDeviations);
    const Result<VolatilityForecast> forecast = ForecastFit(*fitted, fit, DefaultForecastHorizon);
    benchmark::DoNotOptimize(diagnostics.ok() && forecast.ok());
    detailsSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  const double detailsCpuSeconds = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["share_of_fit"] = detailsSeconds / iterations / fitSeconds;
  state.counters["cpu_share_of_fit"] = detailsCpuSeconds / iterations / fitCpuSeconds;
}

void BM_Coverage(benchmark::State& state) {
  const int seriesCount = static_cast<int>(state.range(0));
  const double truth[] = {kGarch11.c[0], kGarch11.c[1], kGarch11.b[0]};
  for (auto _ : state) {
    int regular = 0;
    double covered[3] = {}, robustCovered[3] = {};
    for (int s = 0; s < seriesCount; ++s) {
      const std::vector<double> quotes = SimulatedQuotes(kGarch11, 5000, 1000 + s);
      const ModelFit fit = RefinedFit(quotes, ModelFamily::GARCH, 1, 6);
      const Result<FitInference> inference = InferCoefficients(quotes, fit);
      if (!inference || inference->Information != InformationState::Regular) continue;
      bool allFree = true;
      for (const CoefficientInference& coefficient : inference->Coefficients) {
        allFree = allFree && coefficient.HasStandardError;
      }
      if (!allFree) continue;
      ++regular;
      for (int m = 0; m < 3; ++m) {
        const CoefficientInference& coefficient = inference->Coefficients[m];
        const double miss = std::fabs(coefficient.Estimate - truth[m]);
        covered[m] += miss <= 1.96 * coefficient.StandardError;
        robustCovered[m] += miss <= 1.96 * coefficient.RobustStandardError;
      }
    }
    const char* names[] = {"c0", "c1", "b1"};
    for (int m = 0; m < 3; ++m) {
      state.counters[std::string("cover_") + names[m]] = covered[m] / regular;
      state.counters[std::string("robust_cover_") + names[m]] = robustCovered[m] / regular;
    }
    state.counters["regular"] = static_cast<double>(regular) / seriesCount;
  }
}

BENCHMARK(BM_RefinedFit)->Args({0, 1})->Args({1, 1})->Args({1, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitDetails)->Args({0, 1})->Args({1, 1})->Args({1, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Coverage)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace krv
