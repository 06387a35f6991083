#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/garch_likelihood.h"
#include "core/result.h"

namespace krv {

// A coefficient this close to a bound of the search space (0 or 1 for c_j and b_j, 0 or the
// grid's largest c0 for c0) is on the bound: the likelihood has no interior maximum in it, so it
// gets no standard error.
inline constexpr double BoundTolerance = 1e-10;

// The observed information of the free coefficients (those off their bounds), minus the Hessian
// of ln L: Regular when positive definite; Singular when it has a zero eigenvalue (a coefficient
// the likelihood does not depend on, as the lag weights of a series of zero returns); Indefinite
// when it has a negative one, so the point is no maximum. Only a Regular information gives
// standard errors.
enum class InformationState { Regular, Singular, Indefinite };

// What the fit shows instead of standard errors: "singular information matrix" or
// "indefinite information matrix" (empty for Regular).
std::string_view DescribeInformation(InformationState state);

// The inference on one coefficient. HasStandardError is false on a bound and when the
// information is not Regular; the three statistics are then 0.
struct CoefficientInference {
  double Estimate = 0;
  bool OnBound = false;
  bool HasStandardError = false;
  double StandardError = 0;        // sqrt of the diagonal of the inverse observed information
  double RobustStandardError = 0;  // sqrt of the diagonal of H^-1 (sum_t s_t s_t^T) H^-1
  double T = 0;                    // Estimate / StandardError
  double P = 0;                    // two-sided normal p-value of T
  double RobustT = 0;              // Estimate / RobustStandardError
  double RobustP = 0;              // two-sided normal p-value of RobustT
};

struct FitInference {
  InformationState Information = InformationState::Regular;
  // In the order of the model line: c0, c1 .. cp, then b1 .. bp for GARCH.
  std::vector<CoefficientInference> Coefficients;
};

// Standard errors of the maximum-likelihood coefficients c0 .. cp (c) and b1 .. bp (b, empty
// for ARCH) of a model fitted to `quotes` by GarchLogLikelihood. The Hessian H of ln L and the
// scores s_t of the returns t = 1 .. n-1 come from the analytic derivatives of the variance
// recursion,
//   dh_t = x_t + sum_j b_j dh_{t-j},   x_t = (1, r^2_{t-1} .. r^2_{t-p}, h_{t-1} .. h_{t-p}),
//   d2h_t = sum_j b_j d2h_{t-j} + (terms of dh_{t-i} in the rows and columns of b_i),
//   s_t = (r_t^2 - h_t) / (2 h_t^2) dh_t,
//   H = sum_t (r_t^2 - h_t) / (2 h_t^2) d2h_t + (h_t - 2 r_t^2) / (2 h_t^3) dh_t dh_t^T.
// The covariance of the free coefficients is (-H)^-1 over them; the robust one is the
// quasi-maximum-likelihood sandwich H^-1 (sum_t s_t s_t^T) H^-1 (T. Bollerslev and
// J. M. Wooldridge, "Quasi-maximum likelihood estimation and inference in dynamic models with
// time-varying covariances", 1992). Meaningful at a maximum of the likelihood, as the refinement
// gives. Fails with kNoValidLikelihood when the recursion rejects the coefficients, and with a
// message for fewer than two quotes or an information matrix that is not finite.
Result<FitInference> InferCoefficients(std::span<const double> quotes, ModelFamily family, int p,
                                       std::span<const double> c, std::span<const double> b);

}  // namespace krv
