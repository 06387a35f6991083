// korvane-batch estimate FILE: ARCH / GARCH fits of a data file's quotes, one line per model,
// and the optimal model by Schwarz's criterion. With --refine, --se adds the standard errors and
// residual tests of each fit and --forecast K its volatility forecast; --out DIR then receives
// the optimal model's fitted volatility and forecast.
#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "batch/command_line.h"
#include "chart/fitted_volatility_chart_data.h"
#include "core/conditional_volatility.h"
#include "core/estimate_models.h"
#include "core/fit_diagnostics.h"
#include "core/fit_inference.h"
#include "core/garch_estimator.h"
#include "core/number_format.h"
#include "core/volatility_forecast.h"

namespace krv::batch {
namespace {

int RunEstimate(const CommandLine& line, BatchIo& io);

const Command kEstimate{
    "estimate",
    "korvane-batch estimate FILE [--column NAME|N] [--decimal-mark .|,] [--models all|ARCH1,ARCH2,ARCH3,ARCH4,"
    "GARCH11,GARCH22,GARCH33,GARCH44] [--passes P] [--refine [--se] [--forecast K [--out DIR]]]",
    {kColumnOption, kDecimalMarkOption, "models", "passes", "forecast", "out"},
    {"refine", "se"},
    RunEstimate};
const bool registered = RegisterCommand(kEstimate);

constexpr int kDefaultPasses = 10;

// The models named by a --models value, in the order given; nothing for an unknown, empty or
// repeated name.
std::optional<std::vector<ModelChoice>> ParseModels(const std::string& text) {
  if (text == "all") {
    return std::vector<ModelChoice>(std::begin(EstimateModels), std::end(EstimateModels));
  }
  std::vector<ModelChoice> chosen;
  for (const std::string& word : SplitList(text)) {
    const std::optional<ModelChoice> match = ModelNamed(word);
    if (!match) return std::nullopt;
    for (const ModelChoice& earlier : chosen) {
      if (earlier.Word == match->Word) return std::nullopt;
    }
    chosen.push_back(*match);
  }
  return chosen;
}

constexpr const char* kNeedsRefine =
    "--se and --forecast need --refine: standard errors, residual tests and forecasts belong to "
    "a maximum of the likelihood, which only the refined fit reaches.";

// A fitted model's coefficients in the form the core's fit functions take.
struct FittedModel {
  ModelFamily Family;
  int Order;
  std::span<const double> C;  // c0 .. cp
  std::span<const double> B;  // b1 .. bp, empty for ARCH
};

FittedModel Fitted(const ModelFit& fit, ModelFamily family, int p) {
  return {family, p, std::span<const double>(fit.C.data(), p + 1),
          family == ModelFamily::GARCH ? std::span<const double>(fit.B.data() + 1, p)
                                       : std::span<const double>()};
}

// "  se  .." and "  robust_se  ..": one field per coefficient, "-" for one on a bound; the
// description of an information matrix that gives none, or the message of a failure.
void PrintStandardErrors(std::span<const double> quotes, const FittedModel& model, BatchIo& io) {
  const Result<FitInference> inference =
      InferCoefficients(quotes, model.Family, model.Order, model.C, model.B);
  for (const bool robust : {false, true}) {
    std::string text = robust ? "  robust_se" : "  se";
    if (!inference) {
      text += "  " + inference.error();
    } else if (inference->Information != InformationState::Regular) {
      text += "  ";
      text += DescribeInformation(inference->Information);
    } else {
      for (const CoefficientInference& coefficient : inference->Coefficients) {
        text += "  ";
        text += !coefficient.HasStandardError
                    ? "-"
                    : FormatGeneral(robust ? coefficient.RobustStandardError
                                           : coefficient.StandardError);
      }
    }
    io.Out << text << "\n";
  }
}

// "  diagnostics  Q10  p  Q20  p  Q2_10  p  Q2_20  p  JB  p", "-" for a test the sample
// cannot give.
void PrintDiagnostics(const ConditionalVolatility& fitted, BatchIo& io) {
  const Result<ResidualDiagnostics> diagnostics =
      DiagnoseResiduals(fitted.Returns, fitted.StandardDeviations);
  std::string text = "  diagnostics";
  if (!diagnostics) {
    text += "  " + diagnostics.error();
  } else {
    for (const TestOutcome* test :
         {&diagnostics->LjungBox10, &diagnostics->LjungBox20, &diagnostics->SquaredLjungBox10,
          &diagnostics->SquaredLjungBox20, &diagnostics->JarqueBera}) {
      text += test->Defined ? "  " + FormatGeneral(test->Statistic) + "  " + FormatGeneral(test->P)
                            : std::string("  -  -");
    }
  }
  io.Out << text << "\n";
}

// The fitted volatility and its forecast of one model; nothing, after a message, on failure.
struct VolatilityPath {
  ConditionalVolatility Fitted;
  VolatilityForecast Forecast;
};

std::optional<VolatilityPath> ComputeVolatilityPath(std::span<const double> quotes,
                                                    const FittedModel& model, int horizon,
                                                    BatchIo& io) {
  Result<ConditionalVolatility> fitted =
      FitConditionalVolatility(quotes, model.Family, model.Order, model.C, model.B);
  if (!fitted) {
    io.Err << fitted.error() << "\n";
    return std::nullopt;
  }
  if (horizon == 0) return VolatilityPath{std::move(fitted).value(), {}};
  Result<VolatilityForecast> forecast =
      ForecastVolatility(fitted->Returns, fitted->StandardDeviations, model.Family, model.Order,
                         model.C, model.B, horizon);
  if (!forecast) {
    io.Err << forecast.error() << "\n";
    return std::nullopt;
  }
  return VolatilityPath{std::move(fitted).value(), std::move(forecast).value()};
}

int RunEstimate(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kEstimate, io, "expects one data file");
  std::vector<ModelChoice> models(EstimateModels, EstimateModels + DefaultModelCount);
  if (const std::optional<std::string> text = line.Option("models")) {
    const std::optional<std::vector<ModelChoice>> parsed = ParseModels(*text);
    if (!parsed) return UsageError(kEstimate, io, "unknown or repeated model in --models");
    models = *parsed;
  }
  const std::optional<long long> passes =
      IntegerOption(line, "passes", MinPasses, MaxPasses, kDefaultPasses);
  if (!passes) return UsageError(kEstimate, io, "--passes must be a whole number from 2 to 40");
  const std::optional<long long> horizon =
      IntegerOption(line, "forecast", 1, MaxForecastHorizon, 0);
  if (!horizon) {
    return UsageError(kEstimate, io,
                      "--forecast must be a whole number of steps from 1 to " +
                          std::to_string(MaxForecastHorizon));
  }
  const bool standardErrors = line.Flag("se");
  if ((standardErrors || *horizon > 0) && !line.Flag("refine")) {
    io.Err << kNeedsRefine << "\n";
    return kExitFailure;
  }
  if (line.Option("out") && *horizon == 0) {
    return UsageError(kEstimate, io, "--out writes the volatility forecast: it needs --forecast");
  }
  const std::optional<DataSet> slot =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, DecimalMarkOption(line));
  if (!slot) return kExitFailure;

  GarchEstimator estimator;
  estimator.SetSeries(slot->Values);
  EstimateOptions options;
  options.Refine = line.Flag("refine");
  EstimationObserver observer;
  // The volatility paths computed for the lines, kept for the export of the optimal model's.
  std::vector<std::pair<ModelChoice, VolatilityPath>> paths;
  for (const ModelChoice& model : models) {
    const Status estimated = estimator.EstimateModel(model.Family, model.Order,
                                                     static_cast<int>(*passes), observer, options);
    if (!estimated) {
      io.Err << estimated.error() << "\n";
      return kExitFailure;
    }
    const ModelFit& fit = estimator.Fit(model.Family, model.Order);
    std::string text = ModelName(model.Family, model.Order);
    const auto field = [&text](double value) { text += "  " + FormatGeneral(value); };
    if (!fit.Admissible) {
      text += "  ";
      text += kNoAdmissibleCoefficients;
    } else {
      field(fit.LnL);
      field(estimator.AIC(model.Family, model.Order));
      field(estimator.SC(model.Family, model.Order));
      for (int j = 0; j <= model.Order; ++j) field(fit.C[j]);
      if (model.Family == ModelFamily::GARCH) {
        for (int j = 1; j <= model.Order; ++j) field(fit.B[j]);
      }
    }
    io.Out << text << "\n";
    if (!fit.Admissible || (!standardErrors && *horizon == 0)) continue;
    const FittedModel fitted = Fitted(fit, model.Family, model.Order);
    const std::optional<VolatilityPath> path =
        ComputeVolatilityPath(slot->Values, fitted, static_cast<int>(*horizon), io);
    if (!path) return kExitFailure;
    if (standardErrors) {
      PrintStandardErrors(slot->Values, fitted, io);
      PrintDiagnostics(path->Fitted, io);
    }
    if (*horizon > 0) {
      std::string forecast = "  forecast";
      for (double sd : path->Forecast.StandardDeviations) forecast += "  " + FormatGeneral(sd);
      io.Out << forecast << "\n";
    }
    paths.emplace_back(model, *path);
  }
  estimator.ChooseOptimalModel();
  if (estimator.OptimalOrder() == 0) {
    io.Err << kNoOptimalModel << "\n";
    return kExitFailure;
  }
  const ModelFamily optimalFamily = estimator.OptimalFamily();
  const int optimalOrder = estimator.OptimalOrder();
  io.Out << "optimal: " << ModelName(optimalFamily, optimalOrder) << "\n";
  if (line.Option("out")) {
    // --out needs --forecast, so every admissible model's path was computed above.
    const auto optimal = std::find_if(paths.begin(), paths.end(), [&](const auto& entry) {
      return entry.first.Family == optimalFamily && entry.first.Order == optimalOrder;
    });
    const VolatilityPath* path = optimal == paths.end() ? nullptr : &optimal->second;
    if (!path || !WriteExportOrReport(line, BuildVolatilityFitExport(path->Fitted), io) ||
        !WriteExportOrReport(line, BuildVolatilityForecastExport(path->Forecast), io)) {
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
