#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/models/estimation/garch_estimator.h"
#include "core/result.h"

namespace krv {

// The observed information of the free coefficients (those off their bounds), minus the Hessian
// of ln L: Regular when positive definite; Singular when it has a zero eigenvalue (a coefficient
// the likelihood does not depend on, as the lag weights of a series of zero returns); Indefinite
// when it has a negative one, so the point is no maximum. Only a Regular information gives
// standard errors.
enum class InformationState { Regular, Singular, Indefinite };

// What the fit shows instead of standard errors: "singular information matrix" or
// "indefinite information matrix" (empty for Regular).
std::string_view DescribeInformation(InformationState state);

// The inference on one coefficient. HasStandardError is false at a bound and when the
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
  // In the order of the model line (ParameterLayout): c0, c1 .. cp, b1 .. bp, gamma1 .. gammap,
  // mu, nu as the model has them.
  std::vector<CoefficientInference> Coefficients;
};

// Standard errors of the maximum-likelihood parameters of `fit`, a model fitted to `quotes`.
// The parameters the fit reports at a bound of its refinement (ModelFit::AtBound) get none; the
// others come from the information of the free ones alone. The Hessian H of ln L and the scores
// s_t of the returns come from ModelLogLikelihood, where a GED's curvature in the residuals
// (which reaches mu) is its expectation given h (GedResidualCurvature::Expected): the observed
// one has infinite variance for a shape at or below 1.5. GJR's information is taken over
// a_j = c_j + gamma_j in place of gamma_j, as its refinement bounds it, and carried back to the
// line (var gamma_j = var a_j - 2 cov(a_j, c_j) + var c_j); away from the bounds this is the
// information of the line itself.
// The covariance of the free coefficients is (-H)^-1 over them; the robust one is the
// quasi-maximum-likelihood sandwich H^-1 (sum_t s_t s_t^T) H^-1 (T. Bollerslev and
// J. M. Wooldridge, "Quasi-maximum likelihood estimation and inference in dynamic models with
// time-varying covariances", 1992). Meaningful at a maximum of the likelihood, as a converged
// refinement gives. Fails with kNoValidLikelihood when the recursion rejects the coefficients,
// and with a message for fewer than two quotes or an information matrix that is not finite.
Result<FitInference> InferCoefficients(std::span<const double> quotes, const ModelFit& fit);

}  // namespace krv
