// Likelihood of a block of grid points, one point per SIMD lane. Compiled once per instruction
// set by Highway's foreach_target; the widest one the processor supports is chosen at run time.
#include "core/models/estimation/garch_grid_kernel.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>


#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/models/estimation/garch_grid_kernel.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace krv {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One block for a fixed family and order, so that every lag loop unrolls and the coefficients
// and the last p variances of each lane stay in registers. The variance recursion and its bound
// and sign checks follow GarchLogLikelihood operation by operation, so a lane is valid exactly
// when the scalar evaluation is. The sums are formed faster, at the cost of a few units in the
// last place: the ratios e/h two at a time over one division, and the logarithms: each variance
// is split into its binary exponent k and its mantissa m in [1, 2), ln h = k ln 2 + ln m; the
// exponents are summed as integers and the mantissas multiplied over kLogBatch steps (a product
// below 2^kLogBatch, so it cannot overflow) before one logarithm is taken of the product. The
// rounding of those products moves the sum of logarithms by about one unit in the last place
// per step, far below the differences between grid points.
// Every lane goes through the same additions, multiplications and divisions in the same order on
// every instruction set (each of them rounded on its own: the file is compiled without
// contraction into fused multiply-adds), and the logarithms of the products are taken by the
// scalar std::log, so the results are the same bits whichever instruction set runs.
template <bool kGarch, int kP>
void EvaluateBlockFor(const double* e, std::ptrdiff_t n, const GridBlock& block, double* lnL) {
  const hn::ScalableTag<double> d;
  const hn::RebindToUnsigned<decltype(d)> du;
  using V = hn::Vec<decltype(d)>;
  using VU = hn::Vec<decltype(du)>;
  using M = hn::Mask<decltype(d)>;
  constexpr std::size_t kLanes = hn::MaxLanes(d);
  constexpr std::size_t kVectors = GridBlockSize / kLanes;
  static_assert(GridBlockSize % kLanes == 0);
  // Steps between two checks whether any lane is still valid, and steps whose mantissas one
  // product takes. The products are kept and their logarithms taken once kMaxBatches of them
  // are held (every 65 536 steps) and after the loop: a call of std::log at every batch would
  // push the loop's registers to memory. The logarithms are added in the order of the steps
  // either way.
  constexpr std::ptrdiff_t kValidityCheck = 16;
  constexpr std::ptrdiff_t kLogBatch = 512;
  constexpr std::ptrdiff_t kMaxBatches = 128;
  static_assert(kLogBatch % kValidityCheck == 0);

  V c0[kVectors], c[kP][kVectors], b[kP][kVectors], h[kP][kVectors];
  V sumRatio[kVectors], mantissaProduct[kVectors], lowest[kVectors];
  alignas(64) double products[kMaxBatches + 1][GridBlockSize];
  std::ptrdiff_t batches = 0;
  // The sum of the logarithms of each lane's products taken so far, in the order of the steps.
  double logs[GridBlockSize] = {};
  const auto takeLogarithms = [&] {
    for (std::ptrdiff_t k = 0; k < batches; ++k) {
      for (int i = 0; i < GridBlockSize; ++i) logs[i] += std::log(products[k][i]);
    }
    batches = 0;
  };
  VU exponentSum[kVectors];
  M valid[kVectors];
  const V one = hn::Set(d, 1.0);
  for (std::size_t v = 0; v < kVectors; ++v) {
    c0[v] = hn::LoadU(d, block.C[0] + v * kLanes);
    for (int j = 0; j < kP; ++j) {
      c[j][v] = hn::LoadU(d, block.C[j + 1] + v * kLanes);
      b[j][v] = hn::LoadU(d, block.B[j + 1] + v * kLanes);
      h[j][v] = hn::Zero(d);
    }
    sumRatio[v] = hn::Zero(d);
    mantissaProduct[v] = one;
    lowest[v] = hn::Set(d, std::numeric_limits<double>::infinity());
    exponentSum[v] = hn::Zero(du);
    valid[v] = hn::FirstN(d, kLanes);
  }
  const V bound = hn::Set(d, VarianceSumBound);
  const V zero = hn::Zero(d);
  const VU mantissaBits = hn::Set(du, 0x000FFFFFFFFFFFFFull);
  const VU oneBits = hn::BitCast(du, one);

  // One step of the recursion for vector v: the variance h[t], with the bound checks and the
  // exponent and mantissa of h[t] taken into the sum of logarithms.
  const auto advance = [&](std::ptrdiff_t t, std::size_t v) HWY_ATTR {
    // Starting the sums with their first product equals adding it to 0: every product is
    // non-negative.
    V a = hn::Mul(c[0][v], hn::Set(d, e[t - 1]));
    for (int j = 1; j < kP; ++j) a = hn::Add(a, hn::Mul(c[j][v], hn::Set(d, e[t - 1 - j])));
    V variance = hn::Add(c0[v], a);
    valid[v] = hn::AndNot(hn::Gt(hn::Abs(a), bound), valid[v]);
    if constexpr (kGarch) {
      V g = hn::Mul(b[0][v], h[0][v]);
      for (int j = 1; j < kP; ++j) g = hn::Add(g, hn::Mul(b[j][v], h[j][v]));
      valid[v] = hn::AndNot(hn::Gt(hn::Abs(g), bound), valid[v]);
      variance = hn::Add(variance, g);
      for (int j = kP - 1; j > 0; --j) h[j][v] = h[j - 1][v];
      h[0][v] = variance;
    }
    // The smallest variance so far decides at the end whether every variance was positive (a
    // mask update here, every step, would cost more than the rest of the step).
    lowest[v] = hn::Min(lowest[v], variance);
    const VU bits = hn::BitCast(du, variance);
    exponentSum[v] = hn::Add(exponentSum[v], hn::ShiftRight<52>(bits));
    mantissaProduct[v] = hn::Mul(mantissaProduct[v],
                                 hn::BitCast(d, hn::Or(hn::And(bits, mantissaBits), oneBits)));
    return variance;
  };

  // Two steps at a time, so that one division serves both ratios:
  // e1 / h1 + e2 / h2 = (e1 h2 + e2 h1) / (h1 h2). Valid variances lie between c0 > 0 and
  // about 1e51, so neither product can overflow or underflow.
  std::ptrdiff_t t = 1;
  for (; t + 1 < n; t += 2) {
    const V first = hn::Set(d, e[t]);
    const V second = hn::Set(d, e[t + 1]);
    for (std::size_t v = 0; v < kVectors; ++v) {
      const V h1 = advance(t, v);
      const V h2 = advance(t + 1, v);
      const V numerator = hn::Add(hn::Mul(first, h2), hn::Mul(second, h1));
      sumRatio[v] = hn::Add(sumRatio[v], hn::Div(numerator, hn::Mul(h1, h2)));
    }
    if ((t + 1) % kValidityCheck == 0) {
      const bool endOfBatch = (t + 1) % kLogBatch == 0;
      bool any = false;
      for (std::size_t v = 0; v < kVectors; ++v) {
        if (endOfBatch) {
          hn::Store(mantissaProduct[v], d, products[batches] + v * kLanes);
          mantissaProduct[v] = one;
        }
        any = any || !hn::AllFalse(d, valid[v]);
      }
      batches += endOfBatch ? 1 : 0;
      if (batches == kMaxBatches) [[unlikely]] takeLogarithms();
      // Every lane invalid: nothing left to compute for this block.
      if (!any) break;
    }
  }
  if (t + 1 == n) {
    for (std::size_t v = 0; v < kVectors; ++v) {
      sumRatio[v] = hn::Add(sumRatio[v], hn::Div(hn::Set(d, e[t]), advance(t, v)));
    }
  }

  const double constant = -(static_cast<double>(n) / 2) * std::log(TwoPi);
  // Every valid lane ran all n - 1 steps, each adding the exponent bias 1023 to its sum.
  const double bias = 1023.0 * static_cast<double>(n - 1);
  for (std::size_t v = 0; v < kVectors; ++v) {
    hn::Store(mantissaProduct[v], d, products[batches] + v * kLanes);
    // A lane is invalid where some variance was zero or negative, or not a number: a NaN
    // variance makes its ratio, and so the sum of ratios, NaN for good (the smallest variance
    // may have passed it over).
    valid[v] = hn::And(valid[v], hn::Gt(lowest[v], zero));
    valid[v] = hn::AndNot(hn::IsNaN(sumRatio[v]), valid[v]);
  }
  ++batches;  // the product of the last, partial batch
  takeLogarithms();
  for (std::size_t v = 0; v < kVectors; ++v) {
    alignas(64) double ratios[kLanes], flags[kLanes];
    alignas(64) std::uint64_t exponents[kLanes];
    hn::Store(sumRatio[v], d, ratios);
    hn::Store(exponentSum[v], du, exponents);
    hn::Store(hn::IfThenElseZero(valid[v], one), d, flags);
    for (std::size_t i = 0; i < kLanes; ++i) {
      const double sumLogLane =
          (static_cast<double>(exponents[i]) - bias) * 0.6931471805599453 + logs[v * kLanes + i];
      lnL[v * kLanes + i] = flags[i] != 0 ? constant - sumLogLane / 2 - ratios[i] / 2
                                          : std::numeric_limits<double>::quiet_NaN();
    }
  }
}

void EvaluateGridBlockTarget(const double* e, std::ptrdiff_t n, ModelFamily family, int p,
                             const GridBlock& block, double* lnL) {
  const bool garch = family == ModelFamily::GARCH;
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

void EvaluateGridBlock(std::span<const double> padded, ModelFamily family, int p,
                       const GridBlock& block, double* lnL) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(padded.size()) - Presample;
  HWY_DYNAMIC_DISPATCH(EvaluateGridBlockTarget)(padded.data() + Presample, n, family, p, block,
                                                lnL);
}

}  // namespace krv
#endif
