// HARCH generation at n = 30000 with lags up to 20000 (the window takes up to 10 000 000 steps),
// generator against the step-by-step transcription of the recursion.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "core/models/simulation/harch_model.h"
#include "core/harch_reference.h"
#include "core/random_stream.h"

namespace krv {
namespace {

constexpr int kLength = 30000;

// A stationary model with nonzero weights on every lag up to 20000 (sum of q[l] * l about 0.7).
HarchParams LongMemoryModel() {
  HarchParams params;
  params.c0 = 0.0001;
  params.Ranges = {{1, 1, 0.1},
                   {2, 10, 0.005},
                   {11, 100, 0.00005},
                   {101, 1000, 1e-7},
                   {1001, 20000, 1e-10}};
  return params;
}

void BM_GenerateHarch(benchmark::State& state) {
  const HarchParams params = LongMemoryModel();
  SimulatedSeries series;
  std::int64_t reported = 0;
  for (auto _ : state) {
    ProgramRandomStream().SetState(1);
    const Status status = GenerateHarch(params, kLength, [&](std::int64_t done, std::int64_t) {
      reported = done;
      return true;
    }, series);
    if (!status || series.Failed) state.SkipWithError("generation failed");
    benchmark::DoNotOptimize(series.X[kLength]);
  }
  state.counters["steps"] = static_cast<double>(reported);
}
BENCHMARK(BM_GenerateHarch)->Unit(benchmark::kMillisecond);

void BM_ReferenceHarch(benchmark::State& state) {
  const HarchParams params = LongMemoryModel();
  SimulatedSeries series;
  for (auto _ : state) {
    ProgramRandomStream().SetState(1);
    testing::ReferenceHarch(params, kLength, series);
    benchmark::DoNotOptimize(series.X[kLength]);
  }
}
BENCHMARK(BM_ReferenceHarch)->Unit(benchmark::kMillisecond);

// Runs both once and reports the largest relative difference of the returns, variances and
// quotes over all 2n steps (printed with SI prefixes: "14f" is 1.4e-14); fails beyond 1e-9.
void BM_AgreementAtFullSize(benchmark::State& state) {
  const HarchParams params = LongMemoryModel();
  SimulatedSeries fast, reference;
  long double largest = 0;
  for (auto _ : state) {
    ProgramRandomStream().SetState(1);
    (void)GenerateHarch(params, kLength, {}, fast);
    ProgramRandomStream().SetState(1);
    testing::ReferenceHarch(params, kLength, reference);
    const auto relative = [](long double a, long double b) {
      return std::fabs(a - b) / std::max(1e-300L, std::fabs(b));
    };
    for (int k = 1; k <= 2 * kLength; ++k) {
      largest = std::max({largest, relative(fast.Z[k], reference.Z[k]),
                          relative(fast.Variance[k], reference.Variance[k])});
    }
    for (int t = 0; t <= kLength; ++t) largest = std::max(largest, relative(fast.X[t], reference.X[t]));
  }
  state.counters["max_relative_difference"] = static_cast<double>(largest);
  if (largest > 1e-9L || fast.Failed != reference.Failed) {
    state.SkipWithError("generator and transcription disagree");
  }
}
BENCHMARK(BM_AgreementAtFullSize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace krv
