// The variogram of 49 999 quotes: the fast computation next to the pair-by-pair one it replaces.
// Both use absolute returns, the window's default (every interpretation costs the same).
// The fast run reports how far it lies from the reference (counter max_rel_error).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "core/extreme_series.h"
#include "core/analysis/variogram.h"
#include "core/variogram_reference.h"
#include "thread_cases.h"

namespace krv {
namespace {

constexpr int kQuotes = 49999;

const std::vector<double>& Quotes() {
  static const std::vector<double> quotes = testing::RandomWalkQuotes(kQuotes, 2024);
  return quotes;
}

void BM_VariogramFast(benchmark::State& state) {
  const std::vector<double>& quotes = Quotes();
  std::vector<double> v;
  for (auto _ : state) {
    v = ComputeVariogram(quotes, Interpretation::AbsoluteReturn, nullptr).value().V;
    benchmark::DoNotOptimize(v.data());
  }
  static const std::vector<double> plain =
      reference::PlainVariogram(quotes, Interpretation::AbsoluteReturn);
  double worst = 0;
  for (std::size_t k = 1; k < v.size(); ++k)
    worst = std::max(worst, std::fabs(v[k] - plain[k]) / std::fabs(plain[k]));
  state.counters["max_rel_error"] = worst;
}
BENCHMARK(BM_VariogramFast)->Unit(benchmark::kMillisecond);

// The variogram of the first `quotes` quotes on the default, one and all threads.
void BM_VariogramThreads(benchmark::State& state) {
  const bench::CaseThreadChoice choice(state);
  const std::vector<double> quotes(Quotes().begin(), Quotes().begin() + state.range(0));
  for (auto _ : state) {
    Result<Variogram> variogram = ComputeVariogram(quotes, Interpretation::AbsoluteReturn, nullptr);
    benchmark::DoNotOptimize(variogram.value().V.data());
  }
}
BENCHMARK(BM_VariogramThreads)->Apply(bench::ThreadCases);

void BM_VariogramPlain(benchmark::State& state) {
  const std::vector<double>& quotes = Quotes();
  for (auto _ : state) {
    std::vector<double> v = reference::PlainVariogram(quotes, Interpretation::AbsoluteReturn);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_VariogramPlain)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace krv
