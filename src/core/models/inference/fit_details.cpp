/*
 * Gathers what can be said about one fitted model and turns it into rows of text fields. DetailFit
 * runs the steps in order of dependence, and a step that cannot run leaves its message in its own
 * part, so one failure need not hide the others. DetailFields later prints those parts, while
 * ModelLineFields and ParameterNameFields need only the fit and walk its coefficients in the same
 * index order.
 */
#include "core/models/inference/fit_details.h"

#include <utility>

#include "core/number_format.h"

namespace krv {

FitDetails DetailFit(std::span<const double> quotes, const ModelFit& fit, int horizon) {
  FitDetails details;
  if (!fit.Admissible) {
    const std::string reason(fit.ConstantReturns ? kConstantReturns : kNoAdmissibleCoefficients);
    details.Inference = Error{reason};
    details.Volatility = Error{reason};
    details.Diagnostics = Error{reason};
    details.Forecast = Error{reason};
    return details;
  }
  // Comes first because the diagnostics and the forecast both read its series; if it fails, both
  // take over its message.
  details.Volatility = FitConditionalVolatility(quotes, fit);
  if (!details.Volatility) {
    details.Diagnostics = Error{details.Volatility.error()};
    details.Forecast = Error{details.Volatility.error()};
  } else {
    const ConditionalVolatility& fitted = *details.Volatility;
    details.Diagnostics = DiagnoseResiduals(fitted.Residuals, fitted.StandardDeviations);
    // With a horizon of 0 the forecast keeps its default, a successful but empty value, which
    // DetailFields tells apart by its empty deviations.
    if (horizon > 0) details.Forecast = ForecastFit(fitted, fit, horizon);
  }
  // Works from the quotes and the fit alone, so it runs even when the volatility failed.
  if (fit.IsMaximum()) {
    details.Inference = InferCoefficients(quotes, fit);
  } else {
    details.Inference =
        Error{std::string(fit.Maximised ? kNotConvergedDetails : kNeedsRefinedFit)};
  }
  return details;
}

std::vector<std::string> ModelLineFields(const ModelFit& fit, double aic, double sc) {
  std::vector<std::string> fields{ModelName(fit.Family, fit.Order)};
  if (!fit.Admissible) {
    fields.emplace_back(fit.ConstantReturns ? kConstantReturns : kNoAdmissibleCoefficients);
    return fields;
  }
  for (const double value : {fit.LnL, aic, sc}) fields.push_back(FormatGeneral(value));
  for (int m = 0; m < fit.Count(); ++m) fields.push_back(FormatGeneral(fit.Coefficient(m)));
  // The marker goes last so that the values before it keep their positions: a fit with three
  // coefficients gives 1 + 3 + 3 = 7 fields, or 8 with the marker.
  if (fit.Maximised && !fit.Converged) fields.emplace_back(kNotConverged);
  return fields;
}

std::vector<std::string> ParameterNameFields(const ModelFit& fit) {
  std::vector<std::string> fields{"names"};
  for (int m = 0; m < fit.Count(); ++m) {
    fields.push_back(ParameterName(fit.Family, fit.Order, fit.Options, m));
  }
  return fields;
}

std::vector<std::vector<std::string>> DetailFields(const FitDetails& details,
                                                   bool standardErrors) {
  std::vector<std::vector<std::string>> lines;
  if (standardErrors) {
    const Result<FitInference>& inference = details.Inference;
    for (const bool robust : {false, true}) {
      std::vector<std::string> line{robust ? "robust_se" : "se"};
      // The error is tested before the state is read, since a failed result holds no Information.
      // Either message takes the place of the whole row of numbers, in both the plain and the
      // robust pass.
      if (!inference) {
        line.push_back(inference.error());
      } else if (inference->Information != InformationState::Regular) {
        line.emplace_back(DescribeInformation(inference->Information));
      } else {
        for (const CoefficientInference& coefficient : inference->Coefficients) {
          // The dash keeps later coefficients in the columns that ParameterNameFields names.
          line.push_back(!coefficient.HasStandardError
                             ? "-"
                             : FormatGeneral(robust ? coefficient.RobustStandardError
                                                    : coefficient.StandardError));
        }
      }
      lines.push_back(std::move(line));
    }
    std::vector<std::string> line{"diagnostics"};
    const Result<ResidualDiagnostics>& diagnostics = details.Diagnostics;
    if (!diagnostics) {
      line.push_back(diagnostics.error());
    } else {
      // Each test fills two fields whether defined or not, so the row has 1 + 5 * 2 = 11 fields
      // and a test is found by position.
      for (const TestOutcome* test :
           {&diagnostics->LjungBox10, &diagnostics->LjungBox20, &diagnostics->SquaredLjungBox10,
            &diagnostics->SquaredLjungBox20, &diagnostics->JarqueBera}) {
        if (test->Defined) {
          line.push_back(FormatGeneral(test->Statistic));
          line.push_back(FormatGeneral(test->P));
        } else {
          line.insert(line.end(), {"-", "-"});
        }
      }
    }
    lines.push_back(std::move(line));
  }
  // A failed forecast adds no row here, unlike the parts above, whose messages are printed.
  if (details.Forecast && !details.Forecast->StandardDeviations.empty()) {
    std::vector<std::string> line{"forecast"};
    for (double deviation : details.Forecast->StandardDeviations) {
      line.push_back(FormatGeneral(deviation));
    }
    lines.push_back(std::move(line));
    const VolatilityForecast& forecast = *details.Forecast;
    // Equal lengths let one index serve both series; two steps give the label, then 1 % and 5 % of
    // step one, then 1 % and 5 % of step two.
    if (!forecast.Quantile1.empty() && forecast.Quantile1.size() == forecast.Quantile5.size()) {
      std::vector<std::string> var{"var"};
      for (std::size_t k = 0; k < forecast.Quantile1.size(); ++k) {
        var.push_back(FormatGeneral(forecast.Quantile1[k]));
        var.push_back(FormatGeneral(forecast.Quantile5[k]));
      }
      lines.push_back(std::move(var));
    }
  }
  return lines;
}

}  // namespace krv
