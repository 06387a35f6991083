// The long-memory table of 49 999 quotes, each interpretation: without the R/S row (Lo, GPH,
// local Whittle, DFA-1, DFA-2), and whole (the R/S row's calibration and 199 shuffles too); and
// its parts on the returns.
#include <benchmark/benchmark.h>

#include "core/analysis/long_memory/detrended_fluctuation.h"
#include "core/analysis/long_memory/long_memory_table.h"
#include "core/analysis/long_memory/periodogram.h"
#include "core/extreme_series.h"

namespace krv {
namespace {

constexpr int kQuotes = 49999;

// The series is built on the first call and then handed out by reference, so the benchmarks here
// all read the same values; the fixed seed repeats them from run to run.
const std::vector<double>& Quotes() {
  static const std::vector<double> quotes = testing::RandomWalkQuotes(kQuotes, 2024);
  return quotes;
}

void BM_LongMemoryTable(benchmark::State& state) {
  LongMemorySettings settings;
  // The registered arguments 1, 2 and 3 are cast straight to the enumeration, so they must keep
  // matching its values if it is renumbered.
  settings.Series = static_cast<Interpretation>(state.range(0));
  settings.CorrectedRs = false;
  for (auto _ : state) {
    const Result<LongMemoryTable> table = ComputeLongMemoryTable(Quotes(), settings, {});
    benchmark::DoNotOptimize(table.ok());
  }
}
BENCHMARK(BM_LongMemoryTable)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_LongMemoryTableWithCorrectedRs(benchmark::State& state) {
  LongMemorySettings settings;
  // Only the seed is set; the interpretation and the R/S switch keep the defaults of
  // LongMemorySettings, so changing those changes what is timed.
  settings.Seed = 7;
  for (auto _ : state) {
    const Result<LongMemoryTable> table = ComputeLongMemoryTable(Quotes(), settings, {});
    benchmark::DoNotOptimize(table.ok());
  }
}
BENCHMARK(BM_LongMemoryTableWithCorrectedRs)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Periodogram(benchmark::State& state) {
  const std::vector<double> returns = ComputeReturns(Quotes());
  // The returns and m are computed before the loop, so the time covers Periodogram alone.
  const int m = SpectralBandwidth(static_cast<int>(returns.size()), 0.8);
  for (auto _ : state) benchmark::DoNotOptimize(Periodogram(returns, m).data());
}
BENCHMARK(BM_Periodogram)->Unit(benchmark::kMillisecond);

void BM_DetrendedFluctuation(benchmark::State& state) {
  const std::vector<double> returns = ComputeReturns(Quotes());
  for (auto _ : state)
    benchmark::DoNotOptimize(
        AnalyseDetrendedFluctuation(returns, static_cast<int>(state.range(0))).ok());
}
// The argument is the detrending order: 1 times DFA-1 and 2 times DFA-2.
BENCHMARK(BM_DetrendedFluctuation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace krv
