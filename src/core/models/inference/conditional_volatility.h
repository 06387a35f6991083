#pragma once

#include <span>
#include <vector>

#include "core/models/estimation/garch_estimator.h"
#include "core/result.h"

namespace krv {

// The returns a fitted model explains and the conditional standard deviation it
// gives each of them. Element i holds return t = i + 1 of the likelihood (t = 1 .. n-1).
struct ConditionalVolatility {
  std::vector<double> Returns;             // r_t = (q_t - q_{t-1}) / q_{t-1} (0 after a zero quote)
  std::vector<double> StandardDeviations;  // sqrt(h_t) from the likelihood's variance recursion
  // e_t = r_t - mu, the residuals the variance follows (the returns themselves with a zero mean).
  std::vector<double> Residuals;
};

// The residuals and conditional standard deviations sqrt(h_t) of a fit's model (TraceModel) over
// the simple returns of `quotes`, with the returns they belong to. Fails with a message for
// fewer than two quotes, and with kNoValidLikelihood when the recursion rejects the parameters.
Result<ConditionalVolatility> FitConditionalVolatility(std::span<const double> quotes,
                                                        const ModelFit& fit);

}  // namespace krv
