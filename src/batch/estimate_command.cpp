// korvane-batch estimate FILE: ARCH / GARCH / GJR fits of a data file's quotes, one line per
// model, and the optimal model by Schwarz's criterion. --dist, --mean and --variance-start choose
// the innovation density, the mean and the variance start of every model; with any of them, and
// for GJR, a `names` line follows the model's line. With --refine, --se adds the standard errors
// and residual tests of each fit and --forecast K its volatility forecast and Value-at-Risk;
// --out DIR then receives the optimal model's fitted volatility and forecast. The request is read
// and run by core (ReadRequest, RunEstimation); this command spells its options and prints.
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/command_line.h"
#include "chart/fitted_volatility_chart_data.h"
#include "core/models/estimation/estimation_run.h"
#include "core/models/likelihood/model_spec.h"

namespace krv::batch {
namespace {

int RunEstimate(const CommandLine& line, BatchIo& io);

const Command kEstimate{
    "estimate",
    "korvane-batch estimate FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--models all|ARCH1,ARCH2,ARCH3,ARCH4,"
    "GARCH11,GARCH22,GARCH33,GARCH44,GJR11,GJR22] [--passes P] [--threads N] [--dist normal|t|ged] "
    "[--mean zero|constant] [--variance-start c0|sample] [--refine [--se] [--forecast K "
    "[--out DIR]]]\n"
    "  The grid search is the default; --refine maximises the likelihood from its best point and\n"
    "  gives the maximum (a fit that fails the maximum test ends its line with \"did not "
    "converge\").\n"
    "  GJR models and the options --dist, --mean and --variance-start are always maximised; \"all\"\n"
    "  names the ARCH and GARCH models. --threads N runs the grid search on N threads (0, the\n"
    "  default: one per processor); the results do not depend on it.",
    {kColumnOption, kDecimalMarkOption, "models", "passes", "threads", "forecast", "out", "dist",
     "mean", "variance-start"},
    {"refine", "se"},
    RunEstimate};
const bool registered = RegisterCommand(kEstimate);

// One printed line: `indent`, then the fields two blanks apart.
void PrintFields(const std::vector<std::string>& fields, std::string_view indent, BatchIo& io) {
  io.Out << indent;
  for (std::size_t i = 0; i < fields.size(); ++i) io.Out << (i ? "  " : "") << fields[i];
  io.Out << "\n";
}

// A whole-number option as the request takes it.
WholeNumberSetting WholeNumberOption(const CommandLine& line, const char* name) {
  if (!line.Option(name)) return {};
  const std::optional<long long> value = IntegerOption(line, name, LLONG_MIN, LLONG_MAX, 0);
  return value ? WholeNumberSetting::Of(*value) : WholeNumberSetting::Unreadable();
}

int RunEstimate(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kEstimate, io, "expects one data file");
  RequestSettings settings;
  settings.Models = line.Option("models");
  settings.Dist = line.Option("dist");
  settings.Mean = line.Option("mean");
  settings.VarianceStart = line.Option("variance-start");
  settings.Passes = WholeNumberOption(line, "passes");
  settings.ForecastHorizon = WholeNumberOption(line, "forecast");
  settings.Threads = WholeNumberOption(line, "threads");
  settings.Refine = line.Flag("refine");
  settings.StandardErrors = line.Flag("se");
  const RequestWords words{.ModelsPrefix = "--models: ",
                           .Dist = "--dist",
                           .Mean = "--mean",
                           .VarianceStart = "--variance-start",
                           .Passes = "--passes",
                           .Forecast = "--forecast",
                           .Threads = "--threads",
                           .StandardErrors = "--se",
                           .Refine = "--refine",
                           .LowestHorizon = 1};
  RequestSetting refused{};
  const Result<EstimationRequest> request = ReadRequest(settings, words, &refused);
  if (!request) {
    // Asking for what only a refined fit gives is no misspelt command: the message alone.
    if (refused != RequestSetting::Details) return UsageError(kEstimate, io, request.error());
    io.Err << request.error() << "\n";
    return kExitFailure;
  }
  if (line.Option("out") && request->ForecastHorizon == 0) {
    return UsageError(kEstimate, io, "--out writes the volatility forecast: it needs --forecast");
  }
  const std::optional<DataSet> data =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!data) return kExitFailure;

  EstimationRunObserver observer;
  const EstimationRun run = RunEstimation(data->Values, *request, observer);
  const bool optionsGiven = settings.Dist || settings.Mean || settings.VarianceStart;
  for (const ModelRun& model : run.Models) {
    PrintFields(ModelLineFields(model.Fit, model.AIC, model.SC), "", io);
    if (model.Fit.Admissible && (optionsGiven || model.Model.Family == ModelFamily::GJR))
      PrintFields(ParameterNameFields(model.Fit), "  ", io);
    if (!model.Details) continue;
    for (const std::vector<std::string>& fields :
         DetailFields(*model.Details, request->StandardErrors))
      PrintFields(fields, "  ", io);
  }
  if (!run.Outcome) {
    io.Err << run.Outcome.error() << "\n";
    return kExitFailure;
  }
  if (run.Optimal.Order == 0) {
    io.Err << kNoOptimalModel << "\n";
    return kExitFailure;
  }
  io.Out << "optimal: " << ModelName(run.Optimal.Family, run.Optimal.Order) << "\n";
  if (line.Option("out")) {
    // --out needs --forecast, so every admissible model's details were computed.
    const ModelRun* optimal = run.OptimalRun();
    const FitDetails* path = optimal && optimal->Details ? &*optimal->Details : nullptr;
    if (!path || !WriteExportOrReport(line, BuildVolatilityFitExport(*path->Volatility), io) ||
        !WriteExportOrReport(line, BuildVolatilityForecastExport(*path->Forecast), io)) {
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
