#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/models/likelihood/innovation_density.h"
#include "core/models/likelihood/likelihood_derivatives.h"
#include "core/models/likelihood/model_spec.h"

namespace krv {

// One model to fit: its variance family and order, and its mean, start and density.
struct ModelSpec {
  ModelFamily Family = ModelFamily::ARCH;
  int Order = 1;
  ModelOptions Options;

  ParameterLayout Layout() const { return LayoutOf(Family, Order, Options); }
  int Count() const { return Layout().Count; }
};

// The simple returns r_1 .. r_{n-1} of n quotes, r_t = (q_t - q_{t-1}) / q_{t-1} (0 after a zero
// quote), as PadSquaredReturns squares them.
std::vector<double> SimpleReturns(std::span<const double> quotes);

// The variance of the composed model with its derivatives with respect to the whole parameter
// line (ParameterLayout order), one step t = 1 .. n-1 at a time:
//   e_t   = r_t - mu
//   h_t   = c0 + sum_j (c_j + gamma_j [e_{t-j} < 0]) e_{t-j}^2 + sum_j b_j h_{t-j}
// with the start rule of the options for the lags before t = 1, and
//   dh_t, d2h_t by the chain rule through e (mu) and, for the sample start, through the sample
//   variance s2 = mean(e_t^2) (ds2/dmu = -2 mean(e_t), d2s2/dmu2 = 2).
// The indicator is held fixed in the derivatives. For ARCH and GARCH with zero mean and the c0
// start, the variances are those of GarchVarianceRecursion to the last bit.
class ModelVarianceRecursion {
 public:
  ModelVarianceRecursion(std::span<const double> returns, const ModelSpec& spec,
                         std::span<const double> line, DerivativeOrder order);

  int Count() const;
  // Advances to step t = 1, 2, ... n-1 in turn. False when a lagged sum exceeds
  // VarianceSumBound or the variance is not positive: the parameters are rejected.
  bool Step(std::ptrdiff_t t);
  double Residual() const;  // e_t
  double Variance() const;  // h_t
  // dh_t and d2h_t (Count x Count by rows) of the last step; only as far as the order asks.
  std::span<const double> Slope() const;
  std::span<const double> Curvature() const;

 private:
  // The weight of the squared residual at lag j of the current step: c_j, plus gamma_j after a
  // fall, or gamma_j / 2 before t = 1 (the indicator's expectation).
  double Weight(int j) const;
  // dh_t and d2h_t of the current step, whose variance is set.
  void Differentiate();
  // The ring slot of step t - lag (lag 0 .. p).
  std::size_t Slot(int lag) const {
    const std::ptrdiff_t slot = slot_ - lag;
    return static_cast<std::size_t>(slot < 0 ? slot + ring_ : slot);
  }

  std::span<const double> returns_;
  ParameterLayout layout_;
  int p_;
  int varianceCount_;  // the leading parameters h depends on: all but nu
  bool garch_;
  bool asymmetric_;
  bool sampleStart_;
  DerivativeOrder order_;
  std::ptrdiff_t ring_;
  std::array<double, MaxParameterCount> line_{};
  double mu_ = 0;
  // The sample start's s2 (every squared residual and variance before t = 1) and ds2/dmu.
  double sampleVariance_ = 0;
  double sampleVarianceSlope_ = 0;
  std::ptrdiff_t t_ = 0;
  std::ptrdiff_t slot_ = 0;  // t mod (p + 1)
  // The last p + 1 steps, step t in slot t mod (p + 1): e_t, e_t^2, h_t, dh_t and d2h_t.
  std::array<double, MaxModelOrder + 1> residuals_{};
  std::array<double, MaxModelOrder + 1> squares_{};
  std::array<double, MaxModelOrder + 1> variances_{};
  std::vector<double> slopes_;
  std::vector<double> curvatures_;
};

// ln L of the composed model over the returns and its derivatives with respect to the parameter
// line, by the chain rule over LogDensity and ModelVarianceRecursion:
//   ln L = sum_{t=1}^{n-1} LogDensity(e_t, h_t, nu)  [+ DensityConstant(nu) with the c0 start]
// (n = returns.size() + 1 quotes). For ARCH and GARCH with the default options this is
// GarchLogLikelihood (the same sums: equal to the last bit) and DifferentiateLogLikelihood
// (equal within rounding). Invalid, besides the recursion's rejections, for a shape outside its
// domain (Student t: nu > 2; GED: nu > 0), a mean that is not a number, or a ln L that is not
// finite. ScoreProducts are the
// outer products of the per-return scores s_t = d LogDensity(e_t, h_t, nu) (the c0 start's
// constant belongs to no return). `variances`, when not empty (returns.size() entries),
// receives h_t at t - 1.
// How the Hessian takes the GED's curvature in the residuals, which reaches mu: as observed, the
// derivative of the gradient (what the refinement's tests compare with finite differences), or by
// its expectation given h (ShapedDensity::ExpectedResidualCurvature), as the standard errors
// take it. The other densities always take the observed curvature.
enum class GedResidualCurvature { Observed, Expected };

LikelihoodDerivatives ModelLogLikelihood(
    std::span<const double> returns, const ModelSpec& spec, std::span<const double> line,
    DerivativeOrder order, std::span<double> variances = {},
    GedResidualCurvature gedCurvature = GedResidualCurvature::Observed);

// The residuals e_t = r_t - mu and variances h_t of the composed model (element t - 1), or
// nothing when the recursion rejects the parameters.
struct ModelPath {
  std::vector<double> Residuals;
  std::vector<double> Variances;
};
std::optional<ModelPath> TraceModel(std::span<const double> returns, const ModelSpec& spec,
                                    std::span<const double> line);

}  // namespace krv
