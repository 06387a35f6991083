/*
 * Evaluates ln L of a composed model (ARCH, GARCH or GJR variance, optional mean, chosen start and
 * density) from simple returns, with derivatives where asked. ModelVarianceRecursion advances one
 * return at a time and keeps the last p + 1 steps in rings; ModelLogLikelihood feeds its residual
 * and variance to a ShapedDensity and sums the terms, and TraceModel records the same path without
 * a density. Step calls Differentiate once the current values are stored, since the derivatives
 * are built from the ring. A rejected step ends the evaluation, and the recursion must not be
 * continued after it.
 */
#include "core/models/likelihood/model_likelihood.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/analysis/interpretation.h"

namespace krv {

std::vector<double> SimpleReturns(std::span<const double> quotes) {
  std::vector<double> returns;
  // Tested first because size() - 1 would wrap around for an empty series. Otherwise element t - 1
  // of the result is the return of step t.
  if (quotes.size() < 2) return returns;
  returns.reserve(quotes.size() - 1);
  for (std::size_t t = 1; t < quotes.size(); ++t) {
    returns.push_back(SimpleReturn<double>(quotes[t - 1], quotes[t]));
  }
  return returns;
}

// The parameters are copied into line_, but the returns are kept as a view and must outlive the
// recursion. The layout puts nu last, so its index is also the number of parameters that the
// variance depends on.
ModelVarianceRecursion::ModelVarianceRecursion(std::span<const double> returns,
                                               const ModelSpec& spec,
                                               std::span<const double> line,
                                               DerivativeOrder order)
    : returns_(returns),
      layout_(spec.Layout()),
      p_(spec.Order),
      varianceCount_(layout_.Nu >= 0 ? layout_.Nu : layout_.Count),
      garch_(spec.Family != ModelFamily::ARCH),
      asymmetric_(spec.Family == ModelFamily::GJR),
      sampleStart_(spec.Options.Start == VarianceStart::Sample),
      order_(order),
      ring_(spec.Order + 1) {
  assert(p_ >= 1 && p_ <= MaxOrder(spec.Family));
  assert(line.size() >= static_cast<std::size_t>(layout_.Count));
  std::copy_n(line.begin(), layout_.Count, line_.begin());
  if (layout_.Mu >= 0) mu_ = line_[layout_.Mu];
  if (sampleStart_) {
    double sumSquares = 0, sum = 0;
    for (double r : returns) {
      const double e = r - mu_;
      sumSquares += e * e;
      sum += e;
    }
    const double count = static_cast<double>(returns.size());
    sampleVariance_ = sumSquares / count;
    // The slope stays 0 without a mean parameter. For returns 1 and 3 with mu = 1 the residuals
    // are 0 and 2, so s2 = 4 / 2 = 2 and its slope is -2 * 2 / 2 = -2.
    if (layout_.Mu >= 0) sampleVarianceSlope_ = -2 * sum / count;
  }
  const std::size_t k = static_cast<std::size_t>(layout_.Count);
  // The zeros matter beyond the first step: Differentiate rewrites the leading varianceCount_
  // entries, so the row and column of nu keep these zeros.
  if (order != DerivativeOrder::Value) slopes_.assign(ring_ * k, 0.0);
  if (order == DerivativeOrder::Hessian) curvatures_.assign(ring_ * k * k, 0.0);
}

int ModelVarianceRecursion::Count() const { return layout_.Count; }

double ModelVarianceRecursion::Residual() const { return residuals_[Slot(0)]; }

double ModelVarianceRecursion::Variance() const { return variances_[Slot(0)]; }

std::span<const double> ModelVarianceRecursion::Slope() const {
  if (slopes_.empty()) return {};
  const std::size_t k = static_cast<std::size_t>(layout_.Count);
  return std::span<const double>(slopes_).subspan(Slot(0) * k, k);
}

std::span<const double> ModelVarianceRecursion::Curvature() const {
  if (curvatures_.empty()) return {};
  const std::size_t size = static_cast<std::size_t>(layout_.Count) * layout_.Count;
  return std::span<const double>(curvatures_).subspan(Slot(0) * size, size);
}

double ModelVarianceRecursion::Weight(int j) const {
  const double c = line_[j];
  if (!asymmetric_) return c;
  const double gamma = line_[layout_.Gamma + j - 1];
  if (t_ - j < 1) return c + gamma / 2;
  return residuals_[Slot(j)] < 0 ? c + gamma : c;
}

// Lags are read through Slot, so slot_ has to move before the sums. A rejected step has moved t_
// and slot_ but stored nothing: Residual() and Variance() then show old ring contents.
bool ModelVarianceRecursion::Step(std::ptrdiff_t t) {
  assert(t == t_ + 1 && static_cast<std::size_t>(t) <= returns_.size());
  t_ = t;
  slot_ = slot_ + 1 == ring_ ? 0 : slot_ + 1;
  const double* c = line_.data();
  const double* b = garch_ ? line_.data() + layout_.B - 1 : nullptr;  // b[1] .. b[p]
  // The sums in the order of GarchLogLikelihood, so that the value is the same to the last bit;
  // with the c0 start the lags before t = 1 are absent.
  double a = 0, g = 0;
  // From t = p + 1 on, all p lags lie in the sample, so this branch needs no start rule. The
  // weight is written out here but equals Weight(j).
  if (t > p_) {
    for (int j = 1; j <= p_; ++j) {
      const double square = squares_[Slot(j)];
      a += (asymmetric_ && residuals_[Slot(j)] < 0 ? c[j] + line_[layout_.Gamma + j - 1] : c[j]) *
           square;
    }
    if (garch_) {
      for (int j = 1; j <= p_; ++j) g += b[j] * variances_[Slot(j)];
    }
  } else {
    // The first p steps mix real lags with the start rule. At t = 1 the c0 start gives h = c0; the
    // sample start with c0 = 0.1, c1 = 0.1, b1 = 0.8 and s2 = 1 gives h = 0.1 + 0.1 + 0.8 = 1.
    for (int j = 1; j <= p_; ++j) {
      if (t - j >= 1) {
        a += Weight(j) * squares_[Slot(j)];
      } else if (sampleStart_) {
        a += Weight(j) * sampleVariance_;
      }
    }
    for (int j = 1; garch_ && j <= p_; ++j) {
      if (t - j >= 1) {
        g += b[j] * variances_[Slot(j)];
      } else if (sampleStart_) {
        g += b[j] * sampleVariance_;
      }
    }
  }
  if (std::fabs(a) > VarianceSumBound || std::fabs(g) > VarianceSumBound) return false;
  const double h = garch_ ? c[0] + a + g : c[0] + a;
  // The negated test also rejects a NaN variance, which passes the bound test above.
  if (!(h > 0)) return false;
  // The slot still holds step t - p - 1 up to here; it may be overwritten because the sums reach
  // back p steps at most.
  const std::size_t slot = Slot(0);
  const double e = returns_[t - 1] - mu_;
  residuals_[slot] = e;
  squares_[slot] = e * e;
  variances_[slot] = h;
  if (order_ != DerivativeOrder::Value) Differentiate();
  return true;
}

// Builds dh_t, and d2h_t for the Hessian order, in the slot of the current step. The direct terms
// of the lagged squares and variances come first, then the b-weighted derivatives of the lags,
// then the cross products. The lagged rows must be final, which the step order ensures.
void ModelVarianceRecursion::Differentiate() {
  const std::ptrdiff_t t = t_;
  const std::size_t slot = Slot(0);
  const auto b = [this](int j) { return line_[layout_.B + j - 1]; };
  // dh_t = x_t + sum_j w_j de2_{t-j} (through mu) + sum_j b_j dh_{t-j}, where before t = 1 the
  // squared residual and the variance are s2, whose slope is ds2/dmu alone.
  const int k = layout_.Count;
  const int kv = varianceCount_;
  const int mu = layout_.Mu;
  const bool hasMean = mu >= 0;
  double* row = slopes_.data() + slot * k;
  std::fill(row, row + kv, 0.0);
  row[0] = 1;
  for (int j = 1; j <= p_; ++j) {
    const bool inSample = t - j >= 1;
    // With the c0 start a lag before the sample adds nothing to h, so its derivatives stay at the
    // zeros filled in above.
    if (!inSample && !sampleStart_) continue;
    const std::size_t lag = inSample ? Slot(j) : 0;
    const double square = inSample ? squares_[lag] : sampleVariance_;
    row[j] = square;
    if (garch_) row[layout_.B + j - 1] = inSample ? variances_[lag] : sampleVariance_;
    if (asymmetric_) {
      row[layout_.Gamma + j - 1] =
          inSample ? (residuals_[lag] < 0 ? square : 0.0) : sampleVariance_ / 2;
    }
    if (hasMean) {
      const double squareSlope = inSample ? -2 * residuals_[lag] : sampleVarianceSlope_;
      // A lagged residual r - mu has slope -1 in mu, so its square has slope -2e. Before the
      // sample the lagged variance is s2 as well, hence the extra b_j term; in the sample that
      // part arrives with the lagged rows below.
      row[mu] += Weight(j) * squareSlope;
      if (garch_ && !inSample) row[mu] += b(j) * sampleVarianceSlope_;
    }
  }
  const std::size_t size = static_cast<std::size_t>(k) * k;
  double* second =
      order_ == DerivativeOrder::Hessian ? curvatures_.data() + slot * size : nullptr;
  if (second != nullptr) {
    // Rows are k wide but cleared up to kv, the part that the additions below write to.
    for (int m = 0; m < kv; ++m) std::fill(second + m * k, second + m * k + kv, 0.0);
  }
  if (garch_) {
    // Lags before the sample have no ring row; their slopes in mu were added directly above.
    for (int j = 1; j <= p_ && t - j >= 1; ++j) {
      const double* lagged = slopes_.data() + Slot(j) * k;
      for (int m = 0; m < kv; ++m) row[m] += b(j) * lagged[m];
      if (second == nullptr) continue;
      const double* laggedSecond = curvatures_.data() + Slot(j) * size;
      for (int m = 0; m < kv; ++m) {
        for (int l = 0; l < kv; ++l) second[m * k + l] += b(j) * laggedSecond[m * k + l];
      }
    }
  }
  if (second == nullptr) return;

  // d2h_t: the lagged curvatures above, then the products of a parameter with a lagged term that
  // depends on another: b_i with h_{t-i}, c_i and gamma_i with e2_{t-i} through mu; and
  // w_j d2e2/dmu2 = 2 w_j (the same for s2), b_j d2s2/dmu2 = 2 b_j before t = 1.
  const auto addPair = [&](int m, int l, double value) {
    second[m * k + l] += value;
    second[l * k + m] += value;
  };
  for (int j = 1; j <= p_; ++j) {
    const bool inSample = t - j >= 1;
    if (!inSample && !sampleStart_) continue;
    const std::size_t lag = inSample ? Slot(j) : 0;
    if (garch_) {
      const int bj = layout_.B + j - 1;
      if (inSample) {
        const double* lagged = slopes_.data() + lag * k;
        for (int m = 0; m < kv; ++m) addPair(bj, m, lagged[m]);
      } else if (hasMean) {
        addPair(bj, mu, sampleVarianceSlope_);
        second[mu * k + mu] += 2 * b(j);
      }
    }
    if (!hasMean) continue;
    const double squareSlope = inSample ? -2 * residuals_[lag] : sampleVarianceSlope_;
    addPair(j, mu, squareSlope);
    if (asymmetric_) {
      // The same 1, 0 or one half that Weight gives gamma, so that value, slope and curvature
      // describe one function.
      const double indicator = inSample ? (residuals_[lag] < 0 ? 1.0 : 0.0) : 0.5;
      addPair(layout_.Gamma + j - 1, mu, indicator * squareSlope);
    }
    second[mu * k + mu] += 2 * Weight(j);
  }
}

// Any rejection returns a default result with Valid false. Entries of variances written before a
// rejected step stay written, so the caller should read them only when the result is valid.
LikelihoodDerivatives ModelLogLikelihood(std::span<const double> returns, const ModelSpec& spec,
                                         std::span<const double> line, DerivativeOrder order,
                                         std::span<double> variances,
                                         GedResidualCurvature gedCurvature) {
  const bool expectedCurvature = gedCurvature == GedResidualCurvature::Expected &&
                                 spec.Options.Density == InnovationDensity::GED;
  assert(variances.empty() || variances.size() >= returns.size());
  const ParameterLayout layout = spec.Layout();
  const ShapedDensity density(spec.Options.Density, layout.Nu >= 0 ? line[layout.Nu] : 0.0,
                              order);
  if (!density.Valid()) return {};
  // Checked here because the recursion may not notice: with the c0 start h_1 = c0 does not involve
  // mu, so the first step passes even with a NaN mean.
  if (layout.Mu >= 0 && !std::isfinite(line[layout.Mu])) return {};
  ModelVarianceRecursion recursion(returns, spec, line, order);
  const int k = layout.Count;
  const int kv = layout.Nu >= 0 ? layout.Nu : k;
  const int mu = layout.Mu, nu = layout.Nu;
  LikelihoodDerivatives result;
  if (order != DerivativeOrder::Value) result.Gradient.assign(k, 0.0);
  if (order == DerivativeOrder::Hessian) {
    result.Hessian.assign(static_cast<std::size_t>(k) * k, 0.0);
    result.ScoreProducts.assign(static_cast<std::size_t>(k) * k, 0.0);
  }
  std::array<double, MaxParameterCount> score{};
  double* hessian = result.Hessian.data();
  double* products = result.ScoreProducts.data();
  // ln L = N C(nu) - (sum_t ln h_t) / 2 + sum_t K(e_t, h_t, nu), each part summed apart (see
  // DensityTerms::Kernel).
  double sumLog = 0, sumKernel = 0;
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(returns.size()) + 1;
  if (order == DerivativeOrder::Value) {
    // The recursion over a block of steps first, then the block's logarithms and densities in a
    // loop of their own, whose steps do not wait on one another.
    constexpr std::ptrdiff_t kBlock = 256;
    std::array<double, kBlock> residuals, blockVariances, logVariances;
    // The last block may be short: 600 returns give n = 601 and blocks of 256, 256 and 88. Only
    // the first size entries of the arrays are set, so later uses are cut to that length.
    for (std::ptrdiff_t start = 1; start < n; start += kBlock) {
      const std::size_t size = static_cast<std::size_t>(std::min(n - start, kBlock));
      for (std::size_t i = 0; i < size; ++i) {
        if (!recursion.Step(start + static_cast<std::ptrdiff_t>(i))) return {};
        residuals[i] = recursion.Residual();
        blockVariances[i] = recursion.Variance();
      }
      for (std::size_t i = 0; i < size; ++i) logVariances[i] = std::log(blockVariances[i]);
      // A separate loop that adds in step order, the order in which the derivative path below sums
      // its logarithms.
      for (std::size_t i = 0; i < size; ++i) sumLog += logVariances[i];
      sumKernel = density.AddKernels(sumKernel, std::span(residuals).first(size),
                                     std::span(blockVariances).first(size),
                                     std::span(logVariances).first(size));
      if (!variances.empty()) {
        std::copy_n(blockVariances.begin(), size, variances.begin() + (start - 1));
      }
    }
  }
  for (std::ptrdiff_t t = 1; t < n && order != DerivativeOrder::Value; ++t) {
    if (!recursion.Step(t)) return {};
    const double h = recursion.Variance();
    const double logVariance = std::log(h);
    const DensityTerms terms = density.Terms(recursion.Residual(), h, logVariance);
    if (!variances.empty()) variances[t - 1] = h;
    sumLog += logVariance;
    sumKernel += terms.Kernel;
    if (order == DerivativeOrder::Value) continue;
    // s_t = l_h dh_t + l_e de_t + l_nu dnu, with de_t/dmu = -1.
    const std::span<const double> slope = recursion.Slope();
    for (int m = 0; m < kv; ++m) score[m] = terms.H * slope[m];
    // The mean acts on the density twice: through the variance, already in slope[mu], and directly
    // through the residual, where de/dmu = -1 turns the sign.
    if (mu >= 0) score[mu] -= terms.E;
    if (nu >= 0) score[nu] = terms.Nu;
    for (int m = 0; m < k; ++m) result.Gradient[m] += score[m];
    if (order != DerivativeOrder::Hessian) continue;
    // The upper triangle of l_h d2h + l_hh dh dh^T, then the terms of e (mu) and nu.
    const std::span<const double> curvature = recursion.Curvature();
    for (int m = 0; m < kv; ++m) {
      const double scaled = terms.HH * slope[m];
      for (int l = m; l < kv; ++l) {
        hessian[m * k + l] += terms.H * curvature[m * k + l] + scaled * slope[l];
      }
    }
    if (mu >= 0) {
      // The cross term of e and h enters the column of mu. For l = mu it is needed twice, once
      // from either order of differentiation; this loop subtracts one and the diagonal line below
      // the other.
      for (int l = 0; l < kv; ++l) {
        const int first = std::min(l, mu), second = std::max(l, mu);
        hessian[first * k + second] -= terms.EH * slope[l];
      }
      const double curvature =
          expectedCurvature ? density.ExpectedResidualCurvature(h) : terms.EE;
      hessian[mu * k + mu] += curvature - terms.EH * slope[mu];
    }
    if (nu >= 0) {
      // nu does not move the variance, so its cross terms need the slope of h alone, plus the
      // direct residual term for mu. As nu is the last index, these cells lie in the upper
      // triangle.
      for (int l = 0; l < kv; ++l) hessian[l * k + nu] += terms.HNu * slope[l];
      if (mu >= 0) hessian[mu * k + nu] -= terms.ENu;
      hessian[nu * k + nu] += terms.NuNu;
    }
    for (int m = 0; m < k; ++m) {
      for (int l = m; l < k; ++l) products[m * k + l] += score[m] * score[l];
    }
  }
  // With the c0 start the density's constant counts the n quotes, one more than the returns.
  const double count =
      static_cast<double>(spec.Options.Start == VarianceStart::C0 ? n : n - 1);
  const DensityTerms& constant = density.Constant();
  result.LnL = count * constant.Value - sumLog / 2 + sumKernel;
  if (!std::isfinite(result.LnL)) return {};
  result.Valid = true;
  // The returns' terms carry the constant's slope in nu already; the first quote's is added.
  if (nu >= 0 && order != DerivativeOrder::Value && spec.Options.Start == VarianceStart::C0) {
    result.Gradient[nu] += constant.Nu;
    if (order == DerivativeOrder::Hessian) hessian[nu * k + nu] += constant.NuNu;
  }
  if (order == DerivativeOrder::Hessian) {
    // The loops above filled the upper triangle, so the lower one is copied once here, after the
    // last addition to either matrix.
    for (int m = 0; m < k; ++m) {
      for (int l = 0; l < m; ++l) {
        hessian[m * k + l] = hessian[l * k + m];
        products[m * k + l] = products[l * k + m];
      }
    }
  }
  return result;
}

// A partly filled path is discarded when a step is rejected. No returns give an empty path rather
// than nullopt, and nu is not checked because no density is evaluated.
std::optional<ModelPath> TraceModel(std::span<const double> returns, const ModelSpec& spec,
                                    std::span<const double> line) {
  const ParameterLayout layout = spec.Layout();
  if (layout.Mu >= 0 && !std::isfinite(line[layout.Mu])) return std::nullopt;
  ModelVarianceRecursion recursion(returns, spec, line, DerivativeOrder::Value);
  ModelPath path;
  path.Residuals.resize(returns.size());
  path.Variances.resize(returns.size());
  for (std::size_t t = 1; t <= returns.size(); ++t) {
    if (!recursion.Step(static_cast<std::ptrdiff_t>(t))) return std::nullopt;
    path.Residuals[t - 1] = recursion.Residual();
    path.Variances[t - 1] = recursion.Variance();
  }
  return path;
}

}  // namespace krv
