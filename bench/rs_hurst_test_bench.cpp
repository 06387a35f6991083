// The calibrated R/S statistics on returns of 49 999 quotes: the permutation p-values of every
// segment (199 shuffles, three segments: all of them come from one R/S table per shuffle) and
// the corrected estimate of H with its calibration. Run with taskset -c 0,1 for two cores.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/analysis/rs_analysis.h"
#include "core/analysis/rs_hurst_test.h"

namespace {

std::vector<double> Returns(int count) {
  std::mt19937_64 generator(42);
  std::normal_distribution<double> normal;
  std::vector<double> r(static_cast<std::size_t>(count));
  for (double& v : r) v = 0.01 * normal(generator);
  return r;
}

void SegmentPValues(benchmark::State& state) {
  const int quotes = static_cast<int>(state.range(0));
  const int length = krv::RsAnalysis::FindOptimalLength(quotes);
  const std::vector<double> r = Returns(quotes - 1);
  const std::vector<double> analysed(r.end() - length, r.end());
  std::vector<double> quoteSeries{100.0};
  for (double v : r) quoteSeries.push_back(quoteSeries.back() * (1 + v));
  krv::RsAnalysis analysis;
  (void)analysis.PrepareSeries(quoteSeries);
  (void)analysis.ComputeStatistics();
  const std::vector<int>& c = analysis.Results().Candidates;
  const std::vector<int> boundaries{c.front(), c[c.size() / 3], c[2 * c.size() / 3], c.back()};
  for (auto _ : state) {
    auto p = krv::ComputeRsSegmentPValues(analysed, boundaries, krv::kDefaultPermutations, 7, {});
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(SegmentPValues)->Arg(10000)->Arg(49999)->Unit(benchmark::kMillisecond)->UseRealTime();

void CorrectedHurst(benchmark::State& state) {
  const std::vector<double> r = Returns(static_cast<int>(state.range(0)) - 1);
  for (auto _ : state) {
    auto e = krv::EstimateCorrectedRsHurst(r, krv::kDefaultPermutations, 7, {});
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(CorrectedHurst)->Arg(10000)->Arg(49999)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
