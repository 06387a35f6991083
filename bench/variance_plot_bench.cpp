// The variance plot's computation on 49 999 quotes, beside the plain transcription of the
// formulas (every block of every block size summed on its own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "core/analysis_series.h"
#include "core/analysis/variance_plot.h"
#include "core/variance_reference.h"
#include "thread_cases.h"

namespace {

const std::vector<double>& Quotes() {
  static const std::vector<double> quotes = krv::testing::RandomWalkQuotes(49999, 2027);
  return quotes;
}

krv::Interpretation DataInterpretation(const benchmark::State& state) {
  return static_cast<krv::Interpretation>(state.range(0));
}

void BM_VariancePlot(benchmark::State& state) {
  for (auto _ : state) {
    krv::Result<krv::VariancePlot> plot =
        krv::ComputeVariancePlot(Quotes(), DataInterpretation(state));
    benchmark::DoNotOptimize(plot.value().Variance.data());
  }
}
BENCHMARK(BM_VariancePlot)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The plot of the first `quotes` quotes (returns) on the default, one and all threads.
void BM_VariancePlotThreads(benchmark::State& state) {
  const krv::bench::CaseThreadChoice choice(state);
  const std::vector<double> quotes(Quotes().begin(), Quotes().begin() + state.range(0));
  for (auto _ : state) {
    krv::Result<krv::VariancePlot> plot =
        krv::ComputeVariancePlot(quotes, krv::Interpretation::Return);
    benchmark::DoNotOptimize(plot.value().Variance.data());
  }
}
BENCHMARK(BM_VariancePlotThreads)->Apply(krv::bench::ThreadCases);

// Runs once (it takes seconds) and reports how far the fast variances lie from it.
void BM_VariancePlotPlainTranscription(benchmark::State& state) {
  krv::VariancePlot plain;
  for (auto _ : state) {
    plain = krv::reference::PlainVariancePlot(Quotes(), DataInterpretation(state));
    benchmark::DoNotOptimize(plain.Variance.data());
  }
  const krv::VariancePlot fast = krv::ComputeVariancePlot(Quotes(), DataInterpretation(state)).value();
  double worst = 0;
  for (int m = 2; m <= fast.LargestBlockSize(); ++m)
    worst =
        std::max(worst, static_cast<double>(std::fabs(fast.Variance[m] / plain.Variance[m] - 1)));
  state.counters["max_rel_diff"] = worst;
}
BENCHMARK(BM_VariancePlotPlainTranscription)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
