#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/inference/conditional_volatility.h"
#include "core/models/inference/fit_diagnostics.h"
#include "core/models/inference/fit_inference.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/result.h"
#include "core/models/inference/volatility_forecast.h"

namespace krv {

// Why a fit that is not a maximum of the likelihood has no standard errors.
inline constexpr std::string_view kNeedsRefinedFit =
    "Standard errors belong to a maximum of the likelihood, which only the refined fit reaches.";
inline constexpr std::string_view kNotConvergedDetails =
    "The refinement did not converge: these coefficients are no maximum of the likelihood, so "
    "they have no standard errors.";

// What is known about one fitted model beside its line. Each part holds its value or the
// message of why it is missing.
struct FitDetails {
  Result<FitInference> Inference = Error{};
  Result<ConditionalVolatility> Volatility = Error{};
  Result<ResidualDiagnostics> Diagnostics = Error{};
  // Empty standard deviations when no forecast was asked for.
  Result<VolatilityForecast> Forecast = VolatilityForecast{};
};

// The one step from a fit to its details, for the estimate window, korvane-batch and Python:
// the fitted volatility (FitConditionalVolatility of the fit), the tests of its standardised
// residuals (DiagnoseResiduals of e_t = r_t - mu), the forecast of `horizon` steps with its
// Value-at-Risk (ForecastFit; none for 0) and, at a
// maximum (ModelFit::IsMaximum), the inference on the coefficients (InferCoefficients); for any
// other fit Inference holds kNeedsRefinedFit or kNotConvergedDetails. A fit without admissible
// coefficients gets its reason (kNoAdmissibleCoefficients or kConstantReturns) everywhere.
FitDetails DetailFit(std::span<const double> quotes, const ModelFit& fit, int horizon);

// The fields of korvane-batch's line for a model, which Python's Fit.fields() gives: the
// model's name, then ln L, `aic`, `sc` and the coefficients in the program's number format,
// followed by kNotConverged when the refinement did not reach a maximum; for a fit without
// admissible coefficients the name and its reason (kNoAdmissibleCoefficients or
// kConstantReturns).
std::vector<std::string> ModelLineFields(const ModelFit& fit, double aic, double sc);

// The names of the parameters on a model's line, after the label "names": "c0", "c1", ..., "b1",
// ..., "gamma1", ..., "mu", "nu" (ParameterName), in the order ModelLineFields gives their values.
std::vector<std::string> ParameterNameFields(const ModelFit& fit);

// The lines korvane-batch prints below a model's line and Python's Fit.details holds, each a
// label and its fields in the program's number format:
//   se, robust_se: one field per coefficient ("-" at a bound), or what stands in their place;
//   diagnostics: statistic and p of Q(10), Q(20) of z, of z^2, and Jarque-Bera ("-" twice for a
//     test the sample cannot give), or the message why there are none;
//   forecast: the forecast standard deviations;
//   var: per forecast step the 1 % and the 5 % quantile of the return (Value-at-Risk).
// The first three with `standardErrors`, the last two when the details hold a forecast (var when
// the forecast holds its quantiles, as ForecastFit's does).
std::vector<std::vector<std::string>> DetailFields(const FitDetails& details,
                                                   bool standardErrors);

}  // namespace krv
