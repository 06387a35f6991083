// The sum of squared differences, compiled once per instruction set by Highway's foreach_target;
// the widest one the processor supports is chosen at run time.
#include "core/squared_differences.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/squared_differences.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace krv {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

double SumSquaredDifferencesTarget(const double* a, const double* b, std::size_t n) {
  constexpr std::size_t kSums = SquaredDifferenceAccumulators;
  const hn::ScalableTag<double> d;
  using V = hn::Vec<decltype(d)>;
  constexpr std::size_t kLanes = hn::MaxLanes(d);
  static_assert(kSums % kLanes == 0);
  constexpr std::size_t kVectors = kSums / kLanes;

  // Lane i of vector v holds partial sum v * kLanes + i.
  V sums[kVectors];
  for (std::size_t v = 0; v < kVectors; ++v) sums[v] = hn::Zero(d);
  std::size_t t = 0;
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

}  // namespace HWY_NAMESPACE
}  // namespace krv
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace krv {

HWY_EXPORT(SumSquaredDifferencesTarget);

double SumSquaredDifferences(const double* a, const double* b, std::size_t n) {
  return HWY_DYNAMIC_DISPATCH(SumSquaredDifferencesTarget)(a, b, n);
}

}  // namespace krv
#endif
