#pragma once

#include <span>
#include <vector>

#include "core/models/estimation/garch_estimator.h"
#include "core/models/likelihood/garch_likelihood.h"
#include "core/result.h"

namespace krv {

// The returns a fitted ARCH / GARCH model explains and the conditional standard deviation it
// gives each of them. Element i holds return t = i + 1 of the likelihood (t = 1 .. n-1).
struct ConditionalVolatility {
  std::vector<double> Returns;             // r_t = (q_t - q_{t-1}) / q_{t-1} (0 after a zero quote)
  std::vector<double> StandardDeviations;  // sqrt(h_t) from the likelihood's variance recursion
  // e_t = r_t - mu, the residuals the variance follows (the returns themselves with a zero mean).
  std::vector<double> Residuals;
};

// The conditional standard deviations sqrt(h_t) of the model with coefficients c0 .. cp (c) and
// b1 .. bp (b, empty for ARCH) over `quotes`, by the recursion of GarchLogLikelihood, with the
// returns they belong to. Fails with a message for fewer than two quotes, and with
// kNoValidLikelihood when the recursion rejects the coefficients.
Result<ConditionalVolatility> FitConditionalVolatility(std::span<const double> quotes,
                                                        ModelFamily family, int p,
                                                        std::span<const double> c,
                                                        std::span<const double> b);

// The same for any fit: the residuals and sqrt(h_t) of its composed model (TraceModel) over the
// simple returns of `quotes`; ARCH and GARCH with the default options go through the function
// above, to the last digit.
Result<ConditionalVolatility> FitConditionalVolatility(std::span<const double> quotes,
                                                        const ModelFit& fit);

}  // namespace krv
