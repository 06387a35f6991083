#include "core/models/inference/conditional_volatility.h"

#include <cmath>
#include <cstddef>

#include "core/analysis/interpretation.h"

namespace krv {

Result<ConditionalVolatility> FitConditionalVolatility(std::span<const double> quotes,
                                                        ModelFamily family, int p,
                                                        std::span<const double> c,
                                                        std::span<const double> b) {
  if (quotes.size() < 2) return Error{"A fitted volatility needs at least two quotes."};
  const std::vector<double> padded = PadSquaredReturns(quotes);
  std::vector<double> variances(padded.size());
  if (!GarchLogLikelihood(padded, family, p, c, b, variances).Valid) {
    return Error{std::string(kNoValidLikelihood)};
  }
  ConditionalVolatility fitted;
  fitted.Returns = ComputeReturns(quotes);
  fitted.StandardDeviations.reserve(fitted.Returns.size());
  for (std::size_t t = 1; t < quotes.size(); ++t) {
    fitted.StandardDeviations.push_back(std::sqrt(variances[Presample + t]));
  }
  return fitted;
}

}  // namespace krv
