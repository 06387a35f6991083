#pragma once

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

// The model's likelihood: the mean, the variance recursion and the innovation density composed.
//   e_t   = r_t - mu
//   h_t   = c0 + sum_j (c_j + gamma_j [e_{t-j} < 0]) e_{t-j}^2 + sum_j b_j h_{t-j}
//   ln L  = sum_{t=1}^{n-1} LogDensity(e_t, h_t, nu)  [+ DensityConstant(nu) with the c0 start]
// (n = returns.size() + 1 quotes), each lagged sum accumulated in order of j. Lags before t = 1
// are absent with the c0 start; with the sample start every squared residual and variance
// before t = 1 is the sample variance s2 = mean(e_t^2) and the indicator takes its expectation
// 1/2. The derivatives with respect to the parameter line (ParameterLayout order) follow by the
// chain rule over LogDensity and the recursion
//   dh_t = x_t + sum_j b_j dh_{t-j},  d2h_t = sum_j b_j d2h_{t-j} + (terms of b_j and of mu),
// x_t the direct derivatives (1, the lagged squares, variances and indicated squares, and
// through e the mean: de_t/dmu = -1, ds2/dmu = -2 mean(e_t), d2s2/dmu2 = 2), accumulated in the
// same pass over the returns; the indicator is held fixed. For ARCH and GARCH with the default
// options ln L and the variances are those of GarchLogLikelihood to the last bit.
// Invalid when a lagged sum exceeds VarianceSumBound in magnitude or a variance is not positive,
// for a shape outside its domain (Student t: nu > 2; GED: nu > 0), a mean that is not a number,
// or a ln L that is not finite. ScoreProducts are the outer products of the per-return scores
// s_t = d LogDensity(e_t, h_t, nu) (the c0 start's constant belongs to no return). `variances`,
// when not empty (returns.size() entries), receives h_t at t - 1.
// How the Hessian takes the GED's curvature in the residuals, which reaches mu: as observed, the
// derivative of the gradient (what the refinement's tests compare with finite differences), or by
// its expectation given h (ShapedDensity::ExpectedResidualCurvature), as the standard errors
// take it. The other densities always take the observed curvature.
enum class GedResidualCurvature { Observed, Expected };

LikelihoodDerivatives ModelLogLikelihood(
    std::span<const double> returns, const ModelSpec& spec, std::span<const double> line,
    DerivativeOrder order, std::span<double> variances = {},
    GedResidualCurvature gedCurvature = GedResidualCurvature::Observed);

// The residuals e_t = r_t - mu and variances h_t of the model (element t - 1), or nothing when
// the recursion rejects the parameters.
struct ModelPath {
  std::vector<double> Residuals;
  std::vector<double> Variances;
};
std::optional<ModelPath> TraceModel(std::span<const double> returns, const ModelSpec& spec,
                                    std::span<const double> line);

}  // namespace krv
