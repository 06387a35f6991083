// korvane-batch estimate FILE: ARCH / GARCH / GJR fits of a data file's quotes, one line per
// model, and the optimal model by Schwarz's criterion. --dist, --mean and --variance-start choose
// the innovation density, the mean and the variance start of every model; with any of them, and
// for GJR, a `names` line follows the model's line. With --refine, --se adds the standard errors
// and residual tests of each fit and --forecast K its volatility forecast and Value-at-Risk;
// --out DIR then receives the optimal model's fitted volatility and forecast.
#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "batch/command_line.h"
#include "chart/fitted_volatility_chart_data.h"
#include "core/models/estimation/estimate_models.h"
#include "core/models/inference/fit_details.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/likelihood/model_spec.h"
#include "core/number_format.h"

namespace krv::batch {
namespace {

int RunEstimate(const CommandLine& line, BatchIo& io);

const Command kEstimate{
    "estimate",
    "korvane-batch estimate FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--models all|ARCH1,ARCH2,ARCH3,ARCH4,"
    "GARCH11,GARCH22,GARCH33,GARCH44,GJR11,GJR22] [--passes P] [--dist normal|t|ged] "
    "[--mean zero|constant] [--variance-start c0|sample] [--refine [--se] [--forecast K "
    "[--out DIR]]]\n"
    "  The grid search is the default; --refine maximises the likelihood from its best point and\n"
    "  gives the maximum (a fit that fails the maximum test ends its line with \"did not "
    "converge\").\n"
    "  GJR models and the options --dist, --mean and --variance-start are always maximised; \"all\"\n"
    "  names the ARCH and GARCH models.",
    {kColumnOption, kDecimalMarkOption, "models", "passes", "forecast", "out", "dist", "mean",
     "variance-start"},
    {"refine", "se"},
    RunEstimate};
const bool registered = RegisterCommand(kEstimate);

constexpr int kDefaultPasses = 10;

// One printed line: `indent`, then the fields two blanks apart.
void PrintFields(const std::vector<std::string>& fields, std::string_view indent, BatchIo& io) {
  io.Out << indent;
  for (std::size_t i = 0; i < fields.size(); ++i) io.Out << (i ? "  " : "") << fields[i];
  io.Out << "\n";
}

constexpr const char* kNeedsRefine =
    "--se and --forecast need --refine: standard errors, residual tests and forecasts belong to "
    "a maximum of the likelihood, which only the refined fit reaches.";

// The model options --dist, --mean and --variance-start give (the defaults for those not
// given); the usage message for a word the option does not take.
Result<ModelOptions> ModelOptionsOf(const CommandLine& line) {
  ModelOptions options;
  if (const std::optional<std::string> word = line.Option("dist")) {
    const std::optional<InnovationDensity> density = DensityNamed(*word);
    if (!density) return Error{"--dist must be normal, t or ged"};
    options.Density = *density;
  }
  if (const std::optional<std::string> word = line.Option("mean")) {
    const std::optional<MeanModel> mean = MeanNamed(*word);
    if (!mean) return Error{"--mean must be zero or constant"};
    options.Mean = *mean;
  }
  if (const std::optional<std::string> word = line.Option("variance-start")) {
    const std::optional<VarianceStart> start = StartNamed(*word);
    if (!start) return Error{"--variance-start must be c0 or sample"};
    options.Start = *start;
  }
  return options;
}

int RunEstimate(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kEstimate, io, "expects one data file");
  const Result<ModelOptions> modelOptions = ModelOptionsOf(line);
  if (!modelOptions) return UsageError(kEstimate, io, modelOptions.error());
  const bool optionsGiven =
      line.Option("dist") || line.Option("mean") || line.Option("variance-start");
  std::vector<ModelChoice> models = DefaultModels();
  if (const std::optional<std::string> text = line.Option("models")) {
    Result<std::vector<ModelChoice>> parsed = ParseModelList(*text);
    if (!parsed) return UsageError(kEstimate, io, "--models: " + parsed.error());
    models = std::move(parsed).value();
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
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!slot) return kExitFailure;

  GarchEstimator estimator;
  estimator.SetSeries(slot->Values);
  estimator.SetModelOptions(*modelOptions);
  EstimateOptions options;
  options.Refine = line.Flag("refine");
  EstimationObserver observer;
  // The details computed for the lines, kept for the export of the optimal model's.
  std::vector<std::pair<ModelChoice, FitDetails>> details;
  for (const ModelChoice& model : models) {
    const Status estimated = estimator.EstimateModel(model.Family, model.Order,
                                                     static_cast<int>(*passes), observer, options);
    if (!estimated) {
      io.Err << estimated.error() << "\n";
      return kExitFailure;
    }
    const ModelFit& fit = estimator.Fit(model.Family, model.Order);
    PrintFields(ModelLineFields(fit, estimator.AIC(model.Family, model.Order),
                                estimator.SC(model.Family, model.Order)),
                "", io);
    if (fit.Admissible && (optionsGiven || model.Family == ModelFamily::GJR))
      PrintFields(ParameterNameFields(fit), "  ", io);
    if (!fit.Admissible || (!standardErrors && *horizon == 0)) continue;
    FitDetails detail = DetailFit(slot->Values, fit, static_cast<int>(*horizon));
    if (!detail.Volatility || !detail.Forecast) {
      io.Err << (!detail.Volatility ? detail.Volatility.error() : detail.Forecast.error()) << "\n";
      return kExitFailure;
    }
    for (const std::vector<std::string>& fields : DetailFields(detail, standardErrors))
      PrintFields(fields, "  ", io);
    details.emplace_back(model, std::move(detail));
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
    const auto optimal = std::find_if(details.begin(), details.end(), [&](const auto& entry) {
      return entry.first.Family == optimalFamily && entry.first.Order == optimalOrder;
    });
    const FitDetails* path = optimal == details.end() ? nullptr : &optimal->second;
    if (!path || !WriteExportOrReport(line, BuildVolatilityFitExport(*path->Volatility), io) ||
        !WriteExportOrReport(line, BuildVolatilityForecastExport(*path->Forecast), io)) {
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
