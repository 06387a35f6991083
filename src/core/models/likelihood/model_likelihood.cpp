#include "core/models/likelihood/model_likelihood.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace krv {
namespace {

// The derivatives of the last steps' variances are kept in rings of this many slots, step t in
// slot t mod kRing: a power of two above MaxModelOrder, so that a lag's slot is a mask away.
constexpr std::ptrdiff_t kRing = 8;
static_assert(kRing > MaxModelOrder);

std::size_t SlotOf(std::ptrdiff_t t) { return static_cast<std::size_t>(t & (kRing - 1)); }

// What one evaluation needs besides the returns: the parameters taken apart, the start rule
// and the outputs a caller asked for.
struct Evaluation {
  std::span<const double> returns;
  ParameterLayout layout;
  int p = 1;
  bool sampleStart = false;
  // The variance's weights: c0 .. cp, b1 .. bp and gamma1 .. gammap at element j - 1.
  std::array<double, MaxModelOrder + 1> c{};
  std::array<double, MaxModelOrder> b{}, gamma{};
  double mu = 0;
  const ShapedDensity* density = nullptr;
  bool expectedCurvature = false;
  std::span<double> residuals;  // e_t at t - 1, when not empty
  std::span<double> variances;  // h_t at t - 1, when not empty
  // A ln L that is not finite makes the evaluation invalid; not when only the path is traced.
  bool finiteLnL = true;
};

// ln L and its derivatives for the family F, the density D, to the order O and of the model
// order P, in one pass over the returns with no branch on any of them; the last P steps' values
// stay in registers. The loops over the parameters are short (k <= MaxParameterCount) and each
// step reads what the step before wrote element by element: vectorised, a wide load of narrow
// stores would wait for them, which costs more than the loops take.
template <ModelFamily F, InnovationDensity D, DerivativeOrder O, int P>
[[gnu::optimize("no-tree-vectorize")]] LikelihoodDerivatives Evaluate(const Evaluation& in) {
  constexpr bool garch = F != ModelFamily::ARCH;
  constexpr bool asymmetric = F == ModelFamily::GJR;
  constexpr bool first = O != DerivativeOrder::Value;
  constexpr bool second = O == DerivativeOrder::Hessian;
  const ParameterLayout& layout = in.layout;
  constexpr int p = P;
  const int k = layout.Count;
  const int kv = layout.Nu >= 0 ? layout.Nu : k;  // the parameters h depends on: all but nu
  const int mu = layout.Mu, nu = layout.Nu;
  const bool hasMean = mu >= 0;
  const std::size_t kk = static_cast<std::size_t>(k) * k;
  // Local copies, which the writes to the outputs cannot alias.
  const std::array<double, MaxModelOrder + 1> c = in.c;
  const std::array<double, MaxModelOrder> b = in.b, gamma = in.gamma;
  const double mean = in.mu;
  const double* returns = in.returns.data();
  double* variancesOut = in.variances.empty() ? nullptr : in.variances.data();
  double* residualsOut = in.residuals.empty() ? nullptr : in.residuals.data();
  const ShapedDensity& density = *in.density;

  // The last p steps, step t - j at element j - 1: e^2, the indicator [e < 0], h, and for the
  // mean de^2/dmu and d2e^2/dmu2. Then the rings of dh and d2h.
  std::array<double, P> square{}, indicator{}, variance{}, squareSlope{}, squareCurvature{};
  std::array<double, kRing * MaxParameterCount> slopes{};
  std::vector<double> curvatures(second ? kRing * kk : 0, 0.0);
  if (in.sampleStart) {
    // Before t = 1 every squared residual and variance is s2 = mean(e_t^2), whose slope in mu is
    // -2 mean(e_t) and curvature 2; the indicator takes its expectation.
    double sumSquares = 0, sum = 0;
    for (const double r : in.returns) {
      const double e = r - in.mu;
      sumSquares += e * e;
      sum += e;
    }
    const double count = static_cast<double>(in.returns.size());
    const double s2 = sumSquares / count;
    const double s2Slope = hasMean ? -2 * sum / count : 0.0;
    square.fill(s2);
    variance.fill(s2);
    indicator.fill(0.5);
    if (hasMean) {
      squareSlope.fill(s2Slope);
      squareCurvature.fill(2);
    }
    for (std::ptrdiff_t t = 1 - P; t <= 0 && hasMean; ++t) {
      const std::size_t slot = SlotOf(t);
      if constexpr (first) slopes[slot * MaxParameterCount + mu] = s2Slope;
      if constexpr (second) curvatures[slot * kk + mu * k + mu] = 2;
    }
  }

  LikelihoodDerivatives result;
  if constexpr (first) result.Gradient.assign(k, 0.0);
  if constexpr (second) {
    result.Hessian.assign(kk, 0.0);
    result.ScoreProducts.assign(kk, 0.0);
  }
  // The sums in local arrays, which no output can alias; copied to the result at the end.
  std::array<double, MaxParameterCount> gradient{};
  std::array<double, MaxParameterCount * MaxParameterCount> hessian{}, products{};
  std::array<double, MaxParameterCount> score{};
  std::array<double, MaxModelOrder> weight{};
  // ln L = N C(nu) - (sum_t ln h_t) / 2 + sum_t K(e_t, h_t, nu), each part summed apart (see
  // DensityTerms::Kernel), so that the normal's sums are GarchLogLikelihood's.
  double sumLog = 0, sumKernel = 0;
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(in.returns.size()) + 1;
  for (std::ptrdiff_t t = 1; t < n; ++t) {
    const std::size_t slot = SlotOf(t);
    std::array<std::size_t, MaxModelOrder> lag{};
    for (int j = 1; j <= p; ++j) lag[j - 1] = SlotOf(t - j);
    // h_t, the sums in order of j.
    double a = 0, g = 0;
    for (int j = 0; j < p; ++j) {
      weight[j] = asymmetric ? c[j + 1] + gamma[j] * indicator[j] : c[j + 1];
      a += weight[j] * square[j];
    }
    if constexpr (garch) {
      for (int j = 0; j < p; ++j) g += b[j] * variance[j];
    }
    if (std::fabs(a) > VarianceSumBound || std::fabs(g) > VarianceSumBound) return {};
    const double h = garch ? c[0] + a + g : c[0] + a;
    if (!(h > 0)) return {};
    const double e = returns[t - 1] - mean;
    const double logVariance = std::log(h);
    const DensityTerms terms = density.TermsOf<D, O>(e, h, logVariance);
    sumLog += logVariance;
    sumKernel += terms.Kernel;
    if (variancesOut != nullptr) variancesOut[t - 1] = h;
    if (residualsOut != nullptr) residualsOut[t - 1] = e;

    if constexpr (first) {
      // dh_t = x_t + sum_j b_j dh_{t-j}.
      double* row = slopes.data() + slot * MaxParameterCount;
      std::fill(row, row + kv, 0.0);
      row[0] = 1;
      double meanSlope = 0;
      for (int j = 0; j < p; ++j) {
        row[j + 1] = square[j];
        if constexpr (garch) row[layout.B + j] = variance[j];
        if constexpr (asymmetric) row[layout.Gamma + j] = indicator[j] * square[j];
        meanSlope += weight[j] * squareSlope[j];
      }
      if (hasMean) row[mu] = meanSlope;
      if constexpr (garch) {
        for (int j = 0; j < p; ++j) {
          const double* lagged = slopes.data() + lag[j] * MaxParameterCount;
          for (int m = 0; m < kv; ++m) row[m] += b[j] * lagged[m];
        }
      }
      // s_t = l_h dh_t + l_e de_t + l_nu dnu, with de_t/dmu = -1.
      for (int m = 0; m < kv; ++m) score[m] = terms.H * row[m];
      if (hasMean) score[mu] -= terms.E;
      if (nu >= 0) score[nu] = terms.Nu;
      for (int m = 0; m < k; ++m) gradient[m] += score[m];

      if constexpr (second) {
        // d2h_t: sum_j b_j d2h_{t-j}, then the products of a parameter with a lagged term that
        // depends on another: b_j with h_{t-j}; c_j and gamma_j with e2_{t-j} through mu; and
        // w_j d2e2_{t-j}/dmu2. Upper triangle only.
        double* curvature = curvatures.data() + slot * kk;
        for (int m = 0; m < kv; ++m) std::fill(curvature + m * k + m, curvature + m * k + kv, 0.0);
        for (int j = 0; garch && j < p; ++j) {
          const double* lagged = curvatures.data() + lag[j] * kk;
          for (int m = 0; m < kv; ++m) {
            for (int l = m; l < kv; ++l) curvature[m * k + l] += b[j] * lagged[m * k + l];
          }
        }
        const auto addPair = [&](int m, int l, double value) {
          curvature[std::min(m, l) * k + std::max(m, l)] += m == l ? 2 * value : value;
        };
        for (int j = 0; j < p; ++j) {
          if constexpr (garch) {
            const double* lagged = slopes.data() + lag[j] * MaxParameterCount;
            for (int m = 0; m < kv; ++m) addPair(layout.B + j, m, lagged[m]);
          }
          if (!hasMean) continue;
          addPair(j + 1, mu, squareSlope[j]);
          if constexpr (asymmetric) {
            addPair(layout.Gamma + j, mu, indicator[j] * squareSlope[j]);
          }
          curvature[mu * k + mu] += weight[j] * squareCurvature[j];
        }
        // The upper triangle of l_h d2h + l_hh dh dh^T, then the terms of e (mu) and nu.
        for (int m = 0; m < kv; ++m) {
          const double scaled = terms.HH * row[m];
          for (int l = m; l < kv; ++l) {
            hessian[m * k + l] += terms.H * curvature[m * k + l] + scaled * row[l];
          }
        }
        if (hasMean) {
          for (int l = 0; l < kv; ++l) {
            hessian[std::min(l, mu) * k + std::max(l, mu)] -= terms.EH * row[l];
          }
          const double residualCurvature =
              D == InnovationDensity::GED && in.expectedCurvature
                  ? density.ExpectedResidualCurvature(h)
                  : terms.EE;
          hessian[mu * k + mu] += residualCurvature - terms.EH * row[mu];
        }
        if (nu >= 0) {
          for (int l = 0; l < kv; ++l) hessian[l * k + nu] += terms.HNu * row[l];
          if (hasMean) hessian[mu * k + nu] -= terms.ENu;
          hessian[nu * k + nu] += terms.NuNu;
        }
        for (int m = 0; m < k; ++m) {
          for (int l = m; l < k; ++l) products[m * k + l] += score[m] * score[l];
        }
      }
    }
    for (int j = P - 1; j > 0; --j) {
      square[j] = square[j - 1];
      variance[j] = variance[j - 1];
      if constexpr (asymmetric) indicator[j] = indicator[j - 1];
      squareSlope[j] = squareSlope[j - 1];
      squareCurvature[j] = squareCurvature[j - 1];
    }
    square[0] = e * e;
    variance[0] = h;
    if constexpr (asymmetric) indicator[0] = e < 0 ? 1.0 : 0.0;
    if (hasMean) {
      squareSlope[0] = -2 * e;
      squareCurvature[0] = 2;
    }
  }
  // With the c0 start the density's constant counts the n quotes, one more than the returns.
  const double count = static_cast<double>(in.sampleStart ? n - 1 : n);
  const DensityTerms& constant = density.Constant();
  result.LnL = count * constant.Value - sumLog / 2 + sumKernel;
  if (in.finiteLnL && !std::isfinite(result.LnL)) return {};
  result.Valid = true;
  // The returns' terms carry the constant's slope in nu already; the first quote's is added.
  if constexpr (first) {
    if (nu >= 0 && !in.sampleStart) {
      gradient[nu] += constant.Nu;
      if constexpr (second) hessian[nu * k + nu] += constant.NuNu;
    }
  }
  if constexpr (first) std::copy_n(gradient.begin(), k, result.Gradient.begin());
  if constexpr (second) {
    for (int m = 0; m < k; ++m) {
      for (int l = 0; l < m; ++l) {
        hessian[m * k + l] = hessian[l * k + m];
        products[m * k + l] = products[l * k + m];
      }
    }
    std::copy_n(hessian.begin(), kk, result.Hessian.begin());
    std::copy_n(products.begin(), kk, result.ScoreProducts.begin());
  }
  return result;
}

// Evaluate of the family, density, order and model order of the call: the switches, before the
// loop.
template <ModelFamily F, InnovationDensity D, DerivativeOrder O>
LikelihoodDerivatives EvaluateOrder(const Evaluation& in) {
  if constexpr (F == ModelFamily::GJR) {
    static_assert(MaxGjrOrder == 2);
    return in.p == 1 ? Evaluate<F, D, O, 1>(in) : Evaluate<F, D, O, 2>(in);
  } else {
    static_assert(MaxModelOrder == 4);
    switch (in.p) {
      case 1: return Evaluate<F, D, O, 1>(in);
      case 2: return Evaluate<F, D, O, 2>(in);
      case 3: return Evaluate<F, D, O, 3>(in);
      default: break;
    }
    return Evaluate<F, D, O, 4>(in);
  }
}

template <ModelFamily F, InnovationDensity D>
LikelihoodDerivatives EvaluateTo(const Evaluation& in, DerivativeOrder order) {
  switch (order) {
    case DerivativeOrder::Value: return EvaluateOrder<F, D, DerivativeOrder::Value>(in);
    case DerivativeOrder::Gradient: return EvaluateOrder<F, D, DerivativeOrder::Gradient>(in);
    case DerivativeOrder::Hessian: break;
  }
  return EvaluateOrder<F, D, DerivativeOrder::Hessian>(in);
}

template <ModelFamily F>
LikelihoodDerivatives EvaluateWith(const Evaluation& in, DerivativeOrder order) {
  switch (in.density->Density()) {
    case InnovationDensity::Normal: break;
    case InnovationDensity::StudentT: return EvaluateTo<F, InnovationDensity::StudentT>(in, order);
    case InnovationDensity::GED: return EvaluateTo<F, InnovationDensity::GED>(in, order);
  }
  return EvaluateTo<F, InnovationDensity::Normal>(in, order);
}

LikelihoodDerivatives Dispatch(ModelFamily family, const Evaluation& in, DerivativeOrder order) {
  switch (family) {
    case ModelFamily::ARCH: break;
    case ModelFamily::GARCH: return EvaluateWith<ModelFamily::GARCH>(in, order);
    case ModelFamily::GJR: return EvaluateWith<ModelFamily::GJR>(in, order);
  }
  return EvaluateWith<ModelFamily::ARCH>(in, order);
}

// The evaluation of a model's line, its parameters taken apart.
Evaluation Prepare(std::span<const double> returns, const ModelSpec& spec,
                   std::span<const double> line) {
  Evaluation in;
  in.returns = returns;
  in.layout = spec.Layout();
  in.p = spec.Order;
  in.sampleStart = spec.Options.Start == VarianceStart::Sample;
  assert(in.p >= 1 && in.p <= MaxOrder(spec.Family));
  assert(line.size() >= static_cast<std::size_t>(in.layout.Count));
  for (int j = 0; j <= in.p; ++j) in.c[j] = line[j];
  for (int j = 0; in.layout.B >= 0 && j < in.p; ++j) in.b[j] = line[in.layout.B + j];
  for (int j = 0; in.layout.Gamma >= 0 && j < in.p; ++j) in.gamma[j] = line[in.layout.Gamma + j];
  if (in.layout.Mu >= 0) in.mu = line[in.layout.Mu];
  return in;
}

}  // namespace

LikelihoodDerivatives ModelLogLikelihood(std::span<const double> returns, const ModelSpec& spec,
                                         std::span<const double> line, DerivativeOrder order,
                                         std::span<double> variances,
                                         GedResidualCurvature gedCurvature) {
  assert(variances.empty() || variances.size() >= returns.size());
  Evaluation in = Prepare(returns, spec, line);
  const ShapedDensity density(spec.Options.Density,
                              in.layout.Nu >= 0 ? line[in.layout.Nu] : 0.0, order);
  if (!density.Valid() || !std::isfinite(in.mu)) return {};
  in.density = &density;
  in.expectedCurvature = gedCurvature == GedResidualCurvature::Expected;
  in.variances = variances;
  return Dispatch(spec.Family, in, order);
}

std::optional<ModelPath> TraceModel(std::span<const double> returns, const ModelSpec& spec,
                                    std::span<const double> line) {
  Evaluation in = Prepare(returns, spec, line);
  if (!std::isfinite(in.mu)) return std::nullopt;
  // The path does not depend on the density: the normal's terms are the cheapest.
  const ShapedDensity density(InnovationDensity::Normal, 0.0, DerivativeOrder::Value);
  ModelPath path;
  path.Residuals.resize(returns.size());
  path.Variances.resize(returns.size());
  in.density = &density;
  in.residuals = path.Residuals;
  in.variances = path.Variances;
  in.finiteLnL = false;
  if (!Dispatch(spec.Family, in, DerivativeOrder::Value).Valid) return std::nullopt;
  return path;
}

}  // namespace krv
