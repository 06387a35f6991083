// How the cost of every analysis engine grows with the length of the series, from 10^4 to 10^7
// quotes: each benchmark runs one engine on a random walk of n quotes (1 % daily volatility, the
// second data set of the correlations an independent one) or, for the GARCH fit, on a simulated
// GARCH(1,1) series. The core functions take spans, so the long series go to them directly,
// below the data-set checks of the fronts. bench/engine_scaling.py runs this program and fits the
// growth exponent, the slope of log time against log n, for each engine.
//
// Each timed iteration is the whole engine as a window or the batch runs it: for R/S the set-up
// (analysed length) and "Calculate" (every divisor, E(R/S) for every length, the segment fit),
// for the GARCH fit the grid passes, the local refinement and the standard errors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "core/analysis/correlation_analysis.h"
#include "core/analysis/frequency_distribution.h"
#include "core/analysis/interpretation.h"
#include "core/analysis/main_statistics.h"
#include "core/analysis/rs_analysis.h"
#include "core/analysis/variance_plot.h"
#include "core/analysis/variogram.h"
#include "core/analysis/volatility_analysis.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/inference/fit_inference.h"

namespace krv {
namespace {

constexpr int kPasses = 10;  // the estimate window's default number of passes

// A random walk of n quotes from 100 whose logarithm takes normal steps of 0.1 %, the size of
// intraday returns, so that 10^7 steps stay far inside the quotes' range (a walk of 1 % steps
// would drift to 1e-200 or beyond 1e15), kept per length and seed.
const std::vector<double>& Walk(std::int64_t n, std::uint64_t seed) {
  static std::map<std::pair<std::int64_t, std::uint64_t>, std::vector<double>> kept;
  std::vector<double>& quotes = kept[{n, seed}];
  if (quotes.empty()) {
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal(0.0, 0.001);
    quotes.resize(static_cast<std::size_t>(n));
    quotes[0] = 100;
    for (std::size_t i = 1; i < quotes.size(); ++i)
      quotes[i] = quotes[i - 1] * std::exp(normal(engine));
  }
  return quotes;
}

// n quotes from 100 whose returns follow GARCH(1,1) with c0 = 2e-8, c1 = 0.1, b1 = 0.85: an
// unconditional variance of 4e-7 per step, as one-minute returns have.
const std::vector<double>& GarchQuotes(std::int64_t n) {
  static std::map<std::int64_t, std::vector<double>> kept;
  std::vector<double>& quotes = kept[n];
  if (quotes.empty()) {
    std::mt19937_64 engine(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    quotes.resize(static_cast<std::size_t>(n));
    quotes[0] = 100;
    double variance = 2e-8 / (1 - 0.1 - 0.85), previous = 0;
    for (std::size_t i = 1; i < quotes.size(); ++i) {
      variance = 2e-8 + 0.1 * previous * previous + 0.85 * variance;
      previous = std::sqrt(variance) * normal(engine);
      quotes[i] = quotes[i - 1] * (1 + previous);
    }
  }
  return quotes;
}

const std::vector<double>& Returns(std::int64_t n) {
  static std::map<std::int64_t, std::vector<double>> kept;
  std::vector<double>& returns = kept[n];
  if (returns.empty()) {
    const std::vector<double>& quotes = Walk(n, 1);
    const std::vector<double> r = ComputeReturns(quotes);
    returns = DeriveSeries(quotes, r, Interpretation::Return);
  }
  return returns;
}

void SetLength(benchmark::State& state) { state.counters["n"] = static_cast<double>(state.range(0)); }

void BM_Statistics(benchmark::State& state) {
  const std::vector<double>& series = Returns(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeMainStatistics(series).ok());
  SetLength(state);
}

void BM_Histogram(benchmark::State& state) {
  const std::vector<double>& series = Returns(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeFrequencyDistribution(series, 175).ok());
  SetLength(state);
}

void BM_RsAnalysis(benchmark::State& state) {
  const std::vector<double>& quotes = Walk(state.range(0), 1);
  for (auto _ : state) {
    RsAnalysis analysis;
    const bool prepared = analysis.PrepareSeries(quotes).ok();
    benchmark::DoNotOptimize(prepared && analysis.ComputeStatistics().ok());
  }
  SetLength(state);
}

void BM_VariancePlot(benchmark::State& state) {
  const std::vector<double>& quotes = Walk(state.range(0), 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(ComputeVariancePlot(quotes, Interpretation::SquaredReturn, {}).ok());
  SetLength(state);
}

void BM_Variogram(benchmark::State& state) {
  const std::vector<double>& quotes = Walk(state.range(0), 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(ComputeVariogram(quotes, Interpretation::AbsoluteReturn, {}).ok());
  SetLength(state);
}

void BM_Volatility(benchmark::State& state) {
  const std::vector<double>& quotes = Walk(state.range(0), 1);
  for (auto _ : state) {
    VolatilityAnalysis analysis;
    const bool set = analysis.SetupData(quotes).ok();
    benchmark::DoNotOptimize(set && analysis.ComputeVolatilityCorrelations(5).ok());
  }
  SetLength(state);
}

// The autocorrelation of data set 1 and, with data set 2, all four passes (lags to n/2).
void BM_Correlation(benchmark::State& state) {
  const std::vector<double>& first = Walk(state.range(0), 1);
  const std::vector<double>& second = Walk(state.range(0), 2);
  const bool both = state.range(1) != 0;
  for (auto _ : state) {
    CorrelationAnalysis analysis;
    const bool set =
        analysis.SetupData(first, both ? std::span<const double>(second) : std::span<const double>())
            .ok();
    benchmark::DoNotOptimize(set && analysis.ComputeCorrelations({}).ok());
  }
  SetLength(state);
}

// GARCH(1,1): the grid passes alone (range 1 = 0), or with the local refinement and the
// standard errors of the refined fit (range 1 = 1).
void BM_GarchFit(benchmark::State& state) {
  const std::vector<double>& quotes = GarchQuotes(state.range(0));
  const bool refined = state.range(1) != 0;
  for (auto _ : state) {
    GarchEstimator estimator;
    estimator.SetSeries(quotes);
    EstimationObserver observer;
    EstimateOptions options;
    options.Refine = refined;
    if (!estimator.EstimateModel(ModelFamily::GARCH, 1, kPasses, observer, options).ok()) {
      state.SkipWithError("the fit failed");
      return;
    }
    const ModelFit& fit = estimator.Fit(ModelFamily::GARCH, 1);
    if (refined) benchmark::DoNotOptimize(InferCoefficients(quotes, fit).ok());
    state.counters["c1"] = fit.C[1];
    state.counters["b1"] = fit.B[1];
  }
  SetLength(state);
}

void Lengths(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {10000, 100000, 1000000, 10000000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

void LengthsBothSeries(benchmark::internal::Benchmark* b) {
  for (int both : {0, 1})
    for (std::int64_t n : {10000, 100000, 1000000, 10000000}) b->Args({n, both});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(BM_Statistics)->Apply(Lengths);
BENCHMARK(BM_Histogram)->Apply(Lengths);
BENCHMARK(BM_RsAnalysis)->Apply(Lengths);
BENCHMARK(BM_VariancePlot)->Apply(Lengths);
BENCHMARK(BM_Variogram)->Apply(Lengths);
BENCHMARK(BM_Volatility)->Apply(Lengths);
BENCHMARK(BM_Correlation)->Apply(LengthsBothSeries);
BENCHMARK(BM_GarchFit)->Apply(LengthsBothSeries);

}  // namespace
}  // namespace krv
