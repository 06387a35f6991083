/*
 * Turns the settings a front received into a checked request, then fits the request's models one
 * after another and gathers what each gives. Reading stops at the first refused setting, so a
 * request exists only when every check has passed. A run shares one estimator among its models:
 * the estimator keeps the fits, and the run copies each fit out once its search has succeeded. A
 * failure or a stop ends the loop but not the function, so the models finished before it are still
 * returned and the optimal model is still chosen.
 */
#include "core/models/estimation/estimation_run.h"

#include <limits>
#include <string>
#include <utility>

#include "core/models/estimation/garch_search_plan.h"
#include "core/models/likelihood/model_spec.h"

namespace krv {
namespace {

// Makes a std::string, so that the messages can be joined with +.
std::string Text(std::string_view word) { return std::string(word); }

// The whole number a setting names within [lowest, highest], `fallback` when it is not given;
// nothing for text that is no whole number or a number outside the range.
std::optional<long long> WholeNumber(const WholeNumberSetting& setting, long long lowest,
                                     long long highest, long long fallback) {
  // The fallback is returned without a range check: with a lowest horizon of 1, a forecast that is
  // not given still yields 0, while a given 0 is refused.
  if (!setting.Given) return fallback;
  if (!setting.Value || *setting.Value < lowest || *setting.Value > highest) return std::nullopt;
  return setting.Value;
}

}  // namespace

Result<EstimationRequest> ReadRequest(const RequestSettings& settings, const RequestWords& words,
                                      RequestSetting* refused) {
  // Writes the refused setting only on a failure; after a success the caller's variable still
  // holds what it held before.
  const auto refuse = [refused](RequestSetting setting, std::string message) {
    if (refused != nullptr) *refused = setting;
    return Error{std::move(message)};
  };
  // Starts from the defaults, so a word or model list that is not given leaves its field as it is.
  EstimationRequest request;
  if (settings.Dist) {
    const std::optional<InnovationDensity> density = DensityNamed(*settings.Dist);
    if (!density)
      return refuse(RequestSetting::Dist, Text(words.Dist) + " must be normal, t or ged");
    request.Options.Density = *density;
  }
  if (settings.Mean) {
    const std::optional<MeanModel> mean = MeanNamed(*settings.Mean);
    if (!mean) return refuse(RequestSetting::Mean, Text(words.Mean) + " must be zero or constant");
    request.Options.Mean = *mean;
  }
  if (settings.VarianceStart) {
    const std::optional<VarianceStart> start = StartNamed(*settings.VarianceStart);
    if (!start) {
      return refuse(RequestSetting::VarianceStart,
                    Text(words.VarianceStart) + " must be c0 or sample");
    }
    request.Options.Start = *start;
  }
  if (settings.Models) {
    Result<std::vector<ModelChoice>> models = ParseModelList(*settings.Models);
    if (!models) return refuse(RequestSetting::Models, Text(words.ModelsPrefix) + models.error());
    request.Models = std::move(models).value();
  }
  const std::optional<long long> passes =
      WholeNumber(settings.Passes, MinPasses, MaxPasses, DefaultPasses);
  if (!passes) {
    return refuse(RequestSetting::Passes, Text(words.Passes) + " must be a whole number from " +
                                              std::to_string(MinPasses) + " to " +
                                              std::to_string(MaxPasses));
  }
  // The range check has already bounded the number, so the cast to int loses nothing.
  request.Passes = static_cast<int>(*passes);
  const std::optional<long long> horizon =
      WholeNumber(settings.ForecastHorizon, words.LowestHorizon, MaxForecastHorizon, 0);
  if (!horizon) {
    return refuse(RequestSetting::Forecast,
                  Text(words.Forecast) + " must be a whole number of steps from " +
                      std::to_string(words.LowestHorizon) + " to " +
                      std::to_string(MaxForecastHorizon));
  }
  request.ForecastHorizon = static_cast<int>(*horizon);
  request.Refine = settings.Refine;
  request.StandardErrors = settings.StandardErrors;
  // Must follow the lines that fill in the horizon, Refine and StandardErrors, because
  // WantsDetails reads the request and not the settings. A horizon of 5 without Refine is refused
  // here, a horizon of 0 without standard errors passes.
  if (request.WantsDetails() && !request.Refine) {
    return refuse(RequestSetting::Details,
                  Text(words.StandardErrors) + " and " + Text(words.Forecast) + " need " +
                      Text(words.Refine) +
                      ": standard errors, residual tests and forecasts belong to a maximum of "
                      "the likelihood, which only the refined fit reaches.");
  }
  // The upper limit is the largest int, so that the cast below keeps the value.
  const std::optional<long long> threads =
      WholeNumber(settings.Threads, 0, std::numeric_limits<int>::max(), 0);
  if (!threads) return refuse(RequestSetting::Threads, Text(words.Threads) + " must be 0 or more");
  request.Threads = static_cast<int>(*threads);
  return request;
}

const ModelRun* EstimationRun::OptimalRun() const {
  for (const ModelRun& model : Models) {
    // Order 0 marks that there is no optimal model, and then no entry matches. The pointer
    // returned leads into Models and lasts only while that vector is left unchanged.
    if (Optimal.Order != 0 && model.Model.Family == Optimal.Family &&
        model.Model.Order == Optimal.Order)
      return &model;
  }
  return nullptr;
}

EstimationRun RunEstimation(GarchEstimator& estimator, std::span<const double> quotes,
                            const EstimationRequest& request, EstimationRunObserver& observer,
                            const Progress& progress) {
  EstimationRun run;
  // Comes before the first fit: changed options clear the fits the estimator holds, equal ones
  // keep them, and those kept can still win the choice at the end.
  estimator.SetModelOptions(request.Options);
  EstimateOptions options;
  options.Refine = request.Refine;
  options.Threads = request.Threads;
  options.StartThread = request.StartThread;
  const auto count = static_cast<std::int64_t>(request.Models.size());
  for (std::int64_t i = 0; i < count; ++i) {
    const ModelChoice& model = request.Models[static_cast<std::size_t>(i)];
    observer.ModelChosen(model);
    const Progress modelProgress = [&progress, i, count](std::int64_t done, std::int64_t total) {
      // Multiplies before dividing, as integer division would otherwise drop the fraction. For the
      // second of three models (i = 1) at 500 of 2000, within is 250000 and the report is 1250000
      // of 3000000. A total of 0 counts as a finished model.
      const std::int64_t within = total > 0 ? RunModelUnits * done / total : RunModelUnits;
      return ReportProgress(progress, RunModelUnits * i + within, RunModelUnits * count);
    };
    run.Outcome = estimator.EstimateModel(model.Family, model.Order, request.Passes, observer,
                                          options, modelProgress);
    // Leaves before an entry is added, so a stopped or failed model never appears in the list.
    if (!run.Outcome) break;
    ModelRun& result = run.Models.emplace_back();
    result.Model = model;
    result.Fit = estimator.Fit(model.Family, model.Order);
    result.AIC = estimator.AIC(model.Family, model.Order);
    result.SC = estimator.SC(model.Family, model.Order);
    // A fit without admissible coefficients keeps its entry and criteria but gets no details, and
    // the run goes on.
    if (!result.Fit.Admissible || !request.WantsDetails()) continue;
    FitDetails details = DetailFit(quotes, result.Fit, request.ForecastHorizon);
    // Either failure discards both details and ends the run; when both fail, the volatility's
    // error is the one reported.
    if (!details.Volatility || !details.Forecast) {
      run.Outcome = Error{!details.Volatility ? details.Volatility.error()
                                              : details.Forecast.error()};
      break;
    }
    result.Details = std::move(details);
  }
  // Reached after a break as well, so a stopped run also names the best of the fits stored so far.
  estimator.ChooseOptimalModel();
  run.Optimal = {estimator.OptimalOrder(), estimator.OptimalFamily()};
  return run;
}

EstimationRun RunEstimation(std::span<const double> quotes, const EstimationRequest& request,
                            EstimationRunObserver& observer, const Progress& progress) {
  GarchEstimator estimator;
  // The series has to be set first, since the overload called next only reads it from the
  // estimator.
  estimator.SetSeries(quotes);
  return RunEstimation(estimator, quotes, request, observer, progress);
}

GridPointCounts SearchGridPoints(ModelFamily family, int p) {
  // A new plan has not been recentred yet, so its axes are those of the first pass.
  const SearchPlan plan(GridFamily(family), p);
  return {GridSize(plan.Axes()), plan.LaterPassPointsAtMost()};
}

}  // namespace krv
