/*
 * Turns quotes and a fitted model into returns, residuals and conditional standard deviations by
 * running the model's recursion over the returns at the fitted coefficients; nothing is estimated
 * here.
 */
#include "core/models/inference/conditional_volatility.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "core/analysis/interpretation.h"
#include "core/models/likelihood/model_likelihood.h"

namespace krv {

Result<ConditionalVolatility> FitConditionalVolatility(std::span<const double> quotes,
                                                        const ModelFit& fit) {
  if (quotes.size() < 2) return Error{"A fitted volatility needs at least two quotes."};
  ConditionalVolatility fitted;
  fitted.Returns = ComputeReturns(quotes);
  // Held in a local because the span below points into it. The array has a fixed size, so the span
  // is cut to the Count() entries the model uses.
  const CoefficientLine line = fit.Line();
  std::optional<ModelPath> path =
      TraceModel(fitted.Returns, ModelSpec{fit.Family, fit.Order, fit.Options},
                 std::span<const double>(line.data(), static_cast<std::size_t>(fit.Count())));
  if (!path) return Error{std::string(kNoValidLikelihood)};
  fitted.Residuals = std::move(path->Residuals);
  fitted.StandardDeviations.reserve(path->Variances.size());
  for (const double h : path->Variances) fitted.StandardDeviations.push_back(std::sqrt(h));
  return fitted;
}

}  // namespace krv
