// The four correlation passes over two series of 49 999 quotes (with the set-up of the data):
// the transform-based computation next to the lag-by-lag one it replaces. The fast run reports
// its largest absolute distance from the reference over all four arrays (counter
// max_abs_error; correlations lie in [-1, 1]).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "core/analysis/correlation_analysis.h"
#include "core/correlation_reference.h"
#include "core/extreme_series.h"

namespace krv {
namespace {

constexpr int kQuotes = 49999;
constexpr Interpretation kInterpretation = Interpretation::SquaredReturn;  // the default

const std::vector<double>& First() {
  static const std::vector<double> quotes = testing::RandomWalkQuotes(kQuotes, 7);
  return quotes;
}
const std::vector<double>& Second() {
  static const std::vector<double> quotes = testing::RandomWalkQuotes(kQuotes, 8);
  return quotes;
}

void BM_CorrelationFast(benchmark::State& state) {
  CorrelationAnalysis analysis;
  if (!analysis.SetupData(First(), Second()).ok()) state.SkipWithError("set-up failed");
  analysis.Interpret(kInterpretation);
  for (auto _ : state) {
    // New data each time: the analysis keeps the arrays of an interpretation it has computed.
    if (!analysis.SetupData(First(), Second()).ok()) state.SkipWithError("set-up failed");
    const Status status = analysis.ComputeCorrelations(nullptr);
    benchmark::DoNotOptimize(status.ok());
  }
  static const reference::PlainCorrelations plain =
      reference::PlainCorrelationPasses(First(), Second(), kInterpretation);
  double worst = 0;
  const auto compare = [&](CorrelationChoice choice, const std::vector<double>& expected) {
    const std::span<const double> fast = analysis.Correlations(choice);
    for (std::size_t k = 0; k < expected.size(); ++k)
      worst = std::max(worst, std::fabs(fast[k] - expected[k]));
  };
  compare(CorrelationChoice::OneToOne, plain.rho11);
  compare(CorrelationChoice::TwoToOne, plain.rho21);
  compare(CorrelationChoice::OneToTwo, plain.rho12);
  compare(CorrelationChoice::TwoToTwo, plain.rho22);
  state.counters["max_abs_error"] = worst;
}
BENCHMARK(BM_CorrelationFast)->Unit(benchmark::kMillisecond);

void BM_CorrelationPlain(benchmark::State& state) {
  for (auto _ : state) {
    reference::PlainCorrelations plain =
        reference::PlainCorrelationPasses(First(), Second(), kInterpretation);
    benchmark::DoNotOptimize(plain.rho11.data());
  }
}
BENCHMARK(BM_CorrelationPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace krv
