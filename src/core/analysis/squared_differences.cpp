// The sums of squared differences, compiled once per instruction set by Highway's foreach_target;
// the widest one the processor supports is chosen at run time.
#include "core/analysis/squared_differences.h"

#include <algorithm>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/analysis/squared_differences.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace krv {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
constexpr std::size_t kSums = SquaredDifferenceAccumulators;
constexpr std::size_t kLanes = hn::MaxLanes(D());
static_assert(kSums % kLanes == 0);
constexpr std::size_t kVectors = kSums / kLanes;
// Lags summed together in one sweep: as many as keep their partial sums in registers.
constexpr std::size_t kLagsPerSweep = std::max<std::size_t>(1, 16 / kVectors);

// Continues the partial sums `sums` (lane i of vector v holds partial sum v * kLanes + i) of
// (b[t] - a[t])^2 from t = `from`, a multiple of kSums, to n, and adds them up in the fixed order.
double FinishSum(V (&sums)[kVectors], const double* a, const double* b, std::size_t from,
                 std::size_t n) {
  const D d;
  std::size_t t = from;
  for (; t + kSums <= n; t += kSums) {
    for (std::size_t v = 0; v < kVectors; ++v) {
      const V difference =
          hn::Sub(hn::LoadU(d, b + t + v * kLanes), hn::LoadU(d, a + t + v * kLanes));
      sums[v] = hn::Add(sums[v], hn::Mul(difference, difference));
    }
  }
  alignas(64) double partial[kSums];
  for (std::size_t v = 0; v < kVectors; ++v) hn::Store(sums[v], d, partial + v * kLanes);
  for (std::size_t k = 0; t < n; ++t, ++k) {
    const double difference = b[t] - a[t];
    partial[k] += difference * difference;
  }
  for (std::size_t half = kSums / 2; half > 0; half /= 2) {
    for (std::size_t k = 0; k < half; ++k) partial[k] += partial[k + half];
  }
  return partial[0];
}

double SumSquaredDifferencesTarget(const double* a, const double* b, std::size_t n) {
  V sums[kVectors];
  for (std::size_t v = 0; v < kVectors; ++v) sums[v] = hn::Zero(D());
  return FinishSum(sums, a, b, 0, n);
}

// kLagsPerSweep lags from `firstLag` on: z[t] is loaded once for all of them. Each lag's partial
// sums take exactly the operations SumSquaredDifferencesTarget gives them, in the same order.
void SweepLags(const double* z, std::size_t size, std::size_t firstLag, double* out) {
  const D d;
  V sums[kLagsPerSweep][kVectors];
  for (auto& lag : sums)
    for (V& sum : lag) sum = hn::Zero(d);
  const std::size_t shortest = size - (firstLag + kLagsPerSweep - 1);
  std::size_t t = 0;
  for (; t + kSums <= shortest; t += kSums) {
    V now[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v) now[v] = hn::LoadU(d, z + t + v * kLanes);
    for (std::size_t j = 0; j < kLagsPerSweep; ++j) {
      const double* later = z + firstLag + j + t;
      for (std::size_t v = 0; v < kVectors; ++v) {
        const V difference = hn::Sub(hn::LoadU(d, later + v * kLanes), now[v]);
        sums[j][v] = hn::Add(sums[j][v], hn::Mul(difference, difference));
      }
    }
  }
  for (std::size_t j = 0; j < kLagsPerSweep; ++j) {
    const std::size_t lag = firstLag + j;
    out[j] = FinishSum(sums[j], z, z + lag, t, size - lag);
  }
}

void SumSquaredDifferencesByLagTarget(const double* z, std::size_t size, std::size_t firstLag,
                                      std::size_t lastLag, double* out) {
  std::size_t lag = firstLag;
  for (; lag + kLagsPerSweep - 1 <= lastLag; lag += kLagsPerSweep)
    SweepLags(z, size, lag, out + (lag - firstLag));
  for (; lag <= lastLag; ++lag)
    out[lag - firstLag] = SumSquaredDifferencesTarget(z, z + lag, size - lag);
}

}  // namespace HWY_NAMESPACE
}  // namespace krv
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace krv {

HWY_EXPORT(SumSquaredDifferencesTarget);
HWY_EXPORT(SumSquaredDifferencesByLagTarget);

double SumSquaredDifferences(const double* a, const double* b, std::size_t n) {
  return HWY_DYNAMIC_DISPATCH(SumSquaredDifferencesTarget)(a, b, n);
}

void SumSquaredDifferencesByLag(std::span<const double> z, std::size_t firstLag,
                                std::size_t lastLag, std::span<double> sums) {
  if (firstLag > lastLag) return;
  HWY_DYNAMIC_DISPATCH(SumSquaredDifferencesByLagTarget)(z.data(), z.size(), firstLag, lastLag,
                                                         sums.data());
}

}  // namespace krv
#endif
