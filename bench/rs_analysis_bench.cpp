// The R/S window's set-up and "Calculate" on 49 999 quotes, beside the plain transcription of the
// formulas (E(R/S) summed term by term for every length, divisors counted one by one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "core/analysis_series.h"
#include "core/analysis/rs_analysis.h"
#include "core/rs_reference.h"
#include "thread_cases.h"

namespace {

const std::vector<double>& Quotes() {
  static const std::vector<double> quotes = krv::testing::RandomWalkQuotes(49999, 2026);
  return quotes;
}

void BM_RsSetupAndCalculate(benchmark::State& state) {
  for (auto _ : state) {
    krv::RsAnalysis analysis;
    benchmark::DoNotOptimize(analysis.PrepareSeries(Quotes()).ok());
    benchmark::DoNotOptimize(analysis.ComputeStatistics().ok());
  }
}
BENCHMARK(BM_RsSetupAndCalculate)->Unit(benchmark::kMillisecond);

// "Calculate" of the first `quotes` quotes on the default, one and all threads.
void BM_RsThreads(benchmark::State& state) {
  const krv::bench::CaseThreadChoice choice(state);
  const std::vector<double> quotes(Quotes().begin(), Quotes().begin() + state.range(0));
  for (auto _ : state) {
    krv::RsAnalysis analysis;
    benchmark::DoNotOptimize(analysis.PrepareSeries(quotes).ok());
    benchmark::DoNotOptimize(analysis.ComputeStatistics().ok());
  }
}
BENCHMARK(BM_RsThreads)->Apply(krv::bench::ThreadCases);

// Runs once (it takes seconds) and reports how far the fast tables lie from it.
void BM_RsPlainTranscription(benchmark::State& state) {
  krv::RsResults plain;
  for (auto _ : state) {
    plain = krv::reference::PlainRsAnalysis(Quotes());
    benchmark::DoNotOptimize(plain.RS.data());
  }
  krv::RsAnalysis analysis;
  (void)analysis.PrepareSeries(Quotes());
  (void)analysis.ComputeStatistics();
  const krv::RsResults& fast = analysis.Results();
  // Relative differences of values of at least 1e-6, absolute ones of smaller values.
  double worstRelative = 0, worstAbsolute = 0;
  for (int n = 10; n < fast.AnalysedLength; ++n)
    for (auto table : {&krv::RsResults::RS, &krv::RsResults::ERS, &krv::RsResults::V,
                       &krv::RsResults::RATIO, &krv::RsResults::DIFF}) {
      const double a = (fast.*table)[n], b = (plain.*table)[n];
      if (std::fabs(b) >= 1e-6) {
        worstRelative = std::max(worstRelative, std::fabs(a / b - 1));
      } else {
        worstAbsolute = std::max(worstAbsolute, std::fabs(a - b));
      }
    }
  state.counters["max_rel_diff"] = worstRelative;
  state.counters["max_abs_diff_near_0"] = worstAbsolute;
  state.counters["N"] = fast.AnalysedLength;
  state.counters["same_N"] = fast.AnalysedLength == plain.AnalysedLength;
}
BENCHMARK(BM_RsPlainTranscription)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
