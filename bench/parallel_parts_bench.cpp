// The cost of splitting over the program's worker pool, which sets kOperationsPerThread: a
// computation of `work` elementary operations (a chain of dependent multiply-adds, about a
// nanosecond each) run as one part, and cut into `threads` parts of equal work. The split pays
// when its wall time is below the one-part time; with no work it shows the cost of handing out
// and collecting the parts alone. Pin it with taskset to fix the processors.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/parallel_parts.h"

namespace krv {
namespace {

double Chain(std::int64_t operations) {
  double x = 1.0, factor = 0.999999;
  benchmark::DoNotOptimize(factor);
  for (std::int64_t i = 0; i < operations; ++i) x = x * factor + 1e-6;
  benchmark::DoNotOptimize(x);
  return x;
}

void BM_SplitWork(benchmark::State& state) {
  const std::int64_t work = state.range(0);
  const auto threads = static_cast<int>(state.range(1));
  double sink[64] = {};
  for (auto _ : state) {
    RunParts(threads, [&](int part) { sink[part] = Chain(work / threads); });
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_SplitWork)
    ->ArgNames({"work", "threads"})
    ->ArgsProduct({{0, 10'000, 25'000, 50'000, 100'000, 200'000, 1'000'000}, {1, 2, 4, 15}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace krv
