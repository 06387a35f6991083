// Likelihood of a block of grid points, one point per SIMD lane. Compiled once per instruction
// set by Highway's foreach_target; the widest one the processor supports is chosen at run time.
#include "core/garch_grid_kernel.h"

#include <cmath>
#include <cstddef>
#include <limits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/garch_grid_kernel.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "hwy/contrib/math/math-inl.h"

HWY_BEFORE_NAMESPACE();
namespace krv {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One block for a fixed family and order, so that every lag loop unrolls and the coefficients
// and the last p variances of each lane stay in registers. The bound check and the sums follow
// GarchLogLikelihood operation by operation.
template <bool kGarch, int kP>
void EvaluateBlockFor(const double* e, std::ptrdiff_t n, const TGridBlock& block, double* lnL) {
  const hn::ScalableTag<double> d;
  using V = hn::Vec<decltype(d)>;
  using M = hn::Mask<decltype(d)>;
  constexpr std::size_t kLanes = hn::MaxLanes(d);
  constexpr std::size_t kVectors = GridBlockSize / kLanes;
  static_assert(GridBlockSize % kLanes == 0);

  V c0[kVectors], c[kP][kVectors], b[kP][kVectors], h[kP][kVectors];
  V sumLog[kVectors], sumRatio[kVectors];
  M valid[kVectors];
  for (std::size_t v = 0; v < kVectors; ++v) {
    c0[v] = hn::LoadU(d, block.C[0] + v * kLanes);
    for (int j = 0; j < kP; ++j) {
      c[j][v] = hn::LoadU(d, block.C[j + 1] + v * kLanes);
      b[j][v] = hn::LoadU(d, block.B[j + 1] + v * kLanes);
      h[j][v] = hn::Zero(d);
    }
    sumLog[v] = hn::Zero(d);
    sumRatio[v] = hn::Zero(d);
    valid[v] = hn::FirstN(d, kLanes);
  }
  const V bound = hn::Set(d, VarianceSumBound);

  for (std::ptrdiff_t t = 1; t < n; ++t) {
    V lagged[kP];
    for (int j = 0; j < kP; ++j) lagged[j] = hn::Set(d, e[t - 1 - j]);
    const V current = hn::Set(d, e[t]);
    for (std::size_t v = 0; v < kVectors; ++v) {
      V a = hn::Zero(d);
      for (int j = 0; j < kP; ++j) a = hn::Add(a, hn::Mul(c[j][v], lagged[j]));
      V variance = hn::Add(c0[v], a);
      valid[v] = hn::AndNot(hn::Gt(hn::Abs(a), bound), valid[v]);
      if constexpr (kGarch) {
        V g = hn::Zero(d);
        for (int j = 0; j < kP; ++j) g = hn::Add(g, hn::Mul(b[j][v], h[j][v]));
        valid[v] = hn::AndNot(hn::Gt(hn::Abs(g), bound), valid[v]);
        variance = hn::Add(variance, g);
        for (int j = kP - 1; j > 0; --j) h[j][v] = h[j - 1][v];
        h[0][v] = variance;
      }
      sumLog[v] = hn::Add(sumLog[v], hn::Log(d, variance));
      sumRatio[v] = hn::Add(sumRatio[v], hn::Div(current, variance));
    }
    // Every lane invalid: nothing left to compute for this block.
    if ((t & 15) == 0) {
      bool any = false;
      for (std::size_t v = 0; v < kVectors; ++v) any = any || !hn::AllFalse(d, valid[v]);
      if (!any) break;
    }
  }

  const double constant = -(static_cast<double>(n) / 2) * std::log(TwoPi);
  for (std::size_t v = 0; v < kVectors; ++v) {
    alignas(64) double logs[kLanes], ratios[kLanes];
    hn::Store(sumLog[v], d, logs);
    hn::Store(sumRatio[v], d, ratios);
    const V ones = hn::Set(d, 1.0);
    alignas(64) double flags[kLanes];
    hn::Store(hn::IfThenElseZero(valid[v], ones), d, flags);
    for (std::size_t i = 0; i < kLanes; ++i) {
      lnL[v * kLanes + i] = flags[i] != 0 ? constant - logs[i] / 2 - ratios[i] / 2
                                          : std::numeric_limits<double>::quiet_NaN();
    }
  }
}

void EvaluateGridBlockTarget(const double* e, std::ptrdiff_t n, TModelFamily family, int p,
                             const TGridBlock& block, double* lnL) {
  const bool garch = family == TModelFamily::GARCH;
  switch (p) {
    case 1:
      return garch ? EvaluateBlockFor<true, 1>(e, n, block, lnL)
                   : EvaluateBlockFor<false, 1>(e, n, block, lnL);
    case 2:
      return garch ? EvaluateBlockFor<true, 2>(e, n, block, lnL)
                   : EvaluateBlockFor<false, 2>(e, n, block, lnL);
    case 3:
      return garch ? EvaluateBlockFor<true, 3>(e, n, block, lnL)
                   : EvaluateBlockFor<false, 3>(e, n, block, lnL);
    default:
      return garch ? EvaluateBlockFor<true, 4>(e, n, block, lnL)
                   : EvaluateBlockFor<false, 4>(e, n, block, lnL);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace krv
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace krv {

HWY_EXPORT(EvaluateGridBlockTarget);

void EvaluateGridBlock(std::span<const double> padded, TModelFamily family, int p,
                       const TGridBlock& block, double* lnL) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(padded.size()) - Presample;
  HWY_DYNAMIC_DISPATCH(EvaluateGridBlockTarget)(padded.data() + Presample, n, family, p, block,
                                                lnL);
}

}  // namespace krv
#endif
