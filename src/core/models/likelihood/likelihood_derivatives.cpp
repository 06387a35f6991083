/*
 * Computes ln L of an ARCH or GARCH model over padded squared returns and, on request, its
 * analytic gradient and Hessian. DifferentiateLogLikelihood drives a GarchVarianceRecursion
 * through t = 1, 2, ... and after an accepted step reads the variance and its derivatives, which
 * the chain rule turns into running sums. The derivative buffers are rings of p + 1 steps, so the
 * steps must be taken in order and without gaps. The first rejected step ends the evaluation with
 * an invalid result.
 */
#include "core/models/likelihood/likelihood_derivatives.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace krv {

// The data and the coefficients are kept as views, not copies, so the caller's storage must
// outlive the recursion and stay unchanged while it steps.
GarchVarianceRecursion::GarchVarianceRecursion(std::span<const double> padded,
                                               ModelFamily family, int p,
                                               std::span<const double> line,
                                               DerivativeOrder order)
    : padded_(padded),
      garch_(family == ModelFamily::GARCH),
      p_(p),
      k_(CoefficientCount(family, p)),
      order_(order),
      line_(line),
      h_(padded.size(), 0.0) {
  assert(p >= 1 && p <= MaxModelOrder);
  assert(line.size() >= static_cast<std::size_t>(k_));
  // The p + 1 slots hold the current step beside its p lags, so writing step t replaces step t - p
  // - 1, which is no longer needed. With p = 2, step 4 goes to slot 1 over step 1, while steps 3
  // and 2 are read from slots 0 and 2.
  if (order != DerivativeOrder::Value) slopes_.assign(static_cast<std::size_t>(p + 1) * k_, 0.0);
  if (order == DerivativeOrder::Hessian) {
    curvatures_.assign(static_cast<std::size_t>(p + 1) * k_ * k_, 0.0);
  }
}

std::span<const double> GarchVarianceRecursion::Slope() const {
  if (slopes_.empty()) return {};
  return std::span<const double>(slopes_).subspan(static_cast<std::size_t>(t_ % (p_ + 1)) * k_,
                                                  k_);
}

std::span<const double> GarchVarianceRecursion::Curvature() const {
  if (curvatures_.empty()) return {};
  const std::size_t size = static_cast<std::size_t>(k_) * k_;
  return std::span<const double>(curvatures_).subspan(static_cast<std::size_t>(t_ % (p_ + 1)) * size,
                                                      size);
}

bool GarchVarianceRecursion::Step(std::ptrdiff_t t) {
  t_ = t;
  const double* e = padded_.data() + Presample;
  double* h = h_.data() + Presample;
  const double* c = line_.data();
  const double* b = line_.data() + p_;  // b[1] .. b[p]
  // The sums in the order of GarchLogLikelihood, so that the value is the same to the last bit.
  double a = 0;
  for (int j = 1; j <= p_ && t - j >= 1; ++j) a += c[j] * e[t - j];
  double g = 0;
  if (garch_) {
    for (int j = 1; j <= p_ && t - j >= 1; ++j) g += b[j] * h[t - j];
  }
  if (std::fabs(a) > VarianceSumBound || std::fabs(g) > VarianceSumBound) return false;
  h[t] = garch_ ? c[0] + a + g : c[0] + a;
  // Written as a negation so that a NaN variance fails too; the bound test above lets a NaN sum
  // through, because comparisons with NaN are false.
  if (!(h[t] > 0)) return false;
  if (order_ == DerivativeOrder::Value) return true;

  // Lags before t = 1 are absent: their slots hold zeros from the start and are never reached.
  const auto slot = [this](std::ptrdiff_t step) { return static_cast<std::size_t>(step % (p_ + 1)); };
  double* row = slopes_.data() + slot(t) * k_;
  std::fill(row, row + k_, 0.0);
  row[0] = 1;
  for (int i = 1; i <= p_; ++i) row[i] = t - i >= 1 ? e[t - i] : 0.0;
  const std::size_t size = static_cast<std::size_t>(k_) * k_;
  double* second = order_ == DerivativeOrder::Hessian ? curvatures_.data() + slot(t) * size
                                                      : nullptr;
  if (second != nullptr) std::fill(second, second + size, 0.0);
  // An ARCH variance is linear in its coefficients, so the row is complete here and the curvature
  // is the zeros just written.
  if (!garch_) return true;
  for (int i = 1; i <= p_; ++i) row[p_ + i] = t - i >= 1 ? h[t - i] : 0.0;
  for (int j = 1; j <= p_ && t - j >= 1; ++j) {
    const double* lagged = slopes_.data() + slot(t - j) * k_;
    for (int m = 0; m < k_; ++m) row[m] += b[j] * lagged[m];
    if (second == nullptr) continue;
    const double* laggedSecond = curvatures_.data() + slot(t - j) * size;
    for (std::size_t m = 0; m < size; ++m) second[m] += b[j] * laggedSecond[m];
  }
  if (second == nullptr) return true;
  // b_i multiplies h_{t-i}, which depends on every coefficient.
  for (int i = 1; i <= p_ && t - i >= 1; ++i) {
    const double* lagged = slopes_.data() + slot(t - i) * k_;
    // Writing both the row and the column of b_i keeps the matrix symmetric. At m = p + i both
    // writes hit the same cell, which gives the diagonal its 2 dh_{t-i}/db_i.
    for (int m = 0; m < k_; ++m) {
      second[(p_ + i) * k_ + m] += lagged[m];
      second[m * k_ + p_ + i] += lagged[m];
    }
  }
  return true;
}

LikelihoodDerivatives DifferentiateLogLikelihood(std::span<const double> padded,
                                                 ModelFamily family, int p,
                                                 std::span<const double> line,
                                                 DerivativeOrder order) {
  GarchVarianceRecursion recursion(padded, family, p, line, order);
  const int k = recursion.Count();
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(padded.size()) - Presample;
  const double* e = padded.data() + Presample;
  LikelihoodDerivatives result;
  if (order != DerivativeOrder::Value) result.Gradient.assign(k, 0.0);
  if (order == DerivativeOrder::Hessian) {
    result.Hessian.assign(static_cast<std::size_t>(k) * k, 0.0);
    result.ScoreProducts.assign(static_cast<std::size_t>(k) * k, 0.0);
  }
  std::vector<double> score(k);
  double sumLog = 0, sumRatio = 0;
  for (std::ptrdiff_t t = 1; t < n; ++t) {
    // A fresh result is returned, so the partial sums are dropped and Valid stays false.
    if (!recursion.Step(t)) return {};
    const double variance = recursion.Variance();
    sumLog += std::log(variance);
    sumRatio += e[t] / variance;
    if (order == DerivativeOrder::Value) continue;
    const std::span<const double> slope = recursion.Slope();
    // With e = 3 and variance = 2 this is (3 - 2) / 8 = 0.125, and the spread below is (2 - 6) /
    // 16 = -0.25.
    const double deviation = (e[t] - variance) / (2 * variance * variance);
    for (int m = 0; m < k; ++m) score[m] = deviation * slope[m];
    for (int m = 0; m < k; ++m) result.Gradient[m] += score[m];
    if (order != DerivativeOrder::Hessian) continue;
    const std::span<const double> curvature = recursion.Curvature();
    const double spread = (variance - 2 * e[t]) / (2 * variance * variance * variance);
    for (int m = 0; m < k; ++m) {
      for (int l = 0; l < k; ++l) {
        result.Hessian[m * k + l] += deviation * curvature[m * k + l] + spread * slope[m] * slope[l];
        result.ScoreProducts[m * k + l] += score[m] * score[l];
      }
    }
  }
  result.Valid = true;
  const double count = static_cast<double>(n);
  // The constant is counted n times although the loop adds n - 1 steps; ModelLogLikelihood does
  // the same for its c0 start.
  result.LnL = -(count / 2) * std::log(TwoPi) - sumLog / 2 - sumRatio / 2;
  return result;
}

}  // namespace krv
