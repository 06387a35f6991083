#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/estimation/estimate_models.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/inference/fit_details.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv {

// The number of grid passes when none is asked for (the estimate window's scroll bar starts
// there): a search precision of 1 / 2^10.
inline constexpr int DefaultPasses = 10;

// One estimation: which models, how they are searched and what is computed beside each fit.
struct EstimationRequest {
  std::vector<ModelChoice> Models = DefaultModels();
  int Passes = DefaultPasses;
  ModelOptions Options;
  // Maximise the likelihood locally after the grid (EstimateOptions::Refine).
  bool Refine = false;
  // Standard errors and residual tests of each admissible fit (FitDetails); needs Refine.
  bool StandardErrors = false;
  // Steps of the volatility forecast of each admissible fit, 0 for none; needs Refine.
  int ForecastHorizon = 0;
  // Threads of the grid search (0: one per processor) and what starts them (EstimateOptions).
  int Threads = 0;
  ThreadStarter StartThread = nullptr;

  // Details are computed for each admissible fit.
  bool WantsDetails() const { return StandardErrors || ForecastHorizon > 0; }
};

// A whole-number setting as a front received it: not given (the default), a number, or text that
// is no whole number.
struct WholeNumberSetting {
  bool Given = false;
  std::optional<long long> Value;  // nothing for text that is no whole number

  static WholeNumberSetting Of(long long value) { return {true, value}; }
  static WholeNumberSetting Unreadable() { return {true, std::nullopt}; }
};

// The settings of a request as a front received them, before they are checked.
struct RequestSettings {
  // A list as ParseModelList takes it; not given: DefaultModels().
  std::optional<std::string> Models;
  // The words DensityNamed, MeanNamed and StartNamed take; not given: the default options.
  std::optional<std::string> Dist, Mean, VarianceStart;
  WholeNumberSetting Passes, ForecastHorizon, Threads;
  bool Refine = false;
  bool StandardErrors = false;
};

// How a front names its settings in the messages that refuse them ("--passes" on korvane-batch's
// command line, "passes" as a Python argument).
struct RequestWords {
  // The prefix of a refused model list ("--models: "); empty for the list's message alone.
  std::string_view ModelsPrefix;
  std::string_view Dist = "dist", Mean = "mean", VarianceStart = "variance_start";
  std::string_view Passes = "passes", Forecast = "forecast", Threads = "threads";
  std::string_view StandardErrors = "se", Refine = "refine";
  // The smallest forecast horizon the front can name: 1 where leaving the setting out asks for
  // no forecast, 0 where 0 says so.
  long long LowestHorizon = 0;
};

// The settings ReadRequest checks, in its order; Details is standard errors or a forecast asked
// for without refinement.
enum class RequestSetting { Dist, Mean, VarianceStart, Models, Passes, Forecast, Details, Threads };

// The request the settings name, checked once for every front, in this order: the density, mean
// and variance-start words, the model list, passes (2 .. 40), the forecast horizon
// (LowestHorizon .. MaxForecastHorizon), standard errors or a forecast without refinement, and
// threads (0 or more). The first fault is refused with its message in the front's words, e.g.
// "passes must be a whole number from 2 to 40", and, when `refused` is given, the setting there.
Result<EstimationRequest> ReadRequest(const RequestSettings& settings, const RequestWords& words,
                                      RequestSetting* refused = nullptr);

// What one model of a run gives.
struct ModelRun {
  ModelChoice Model;
  ModelFit Fit;
  double AIC = 0, SC = 0;
  // With EstimationRequest::WantsDetails, for an admissible fit: DetailFit with the request's
  // horizon. A model whose details failed has none, and the run's Outcome says why.
  std::optional<FitDetails> Details;
};

// The end of a run: the models that completed, in the request's order, and the optimal model.
struct EstimationRun {
  std::vector<ModelRun> Models;
  // Chosen after the run, among the estimator's computed fits (every model of the run, and in
  // an estimator that has fitted before, the fits it keeps); Order 0 when none is admissible
  // (kNoOptimalModel).
  OptimalModel Optimal;
  // Success, Stopped(), or the error that ended the run: a model's search failed (its entry is
  // missing, the models before it are kept) or its fitted volatility or forecast failed (its
  // entry is the last, without details).
  Status Outcome = Success();

  // The optimal model's entry; nullptr when there is no optimal model or this run did not fit
  // it (an estimator that has fitted before may keep it from an earlier run).
  const ModelRun* OptimalRun() const;
};

// Receives the progress of a run on the thread that runs it: ModelChosen before each model's
// search, then that search's callbacks (EstimationObserver).
class EstimationRunObserver : public EstimationObserver {
 public:
  virtual void ModelChosen(const ModelChoice& /*model*/) {}
};

// The progress units of one model in RunEstimation's progress.
inline constexpr std::int64_t RunModelUnits = 1000000;

// Fits the request's models in its order with `estimator`, which holds the quotes' series
// (SetSeries); its model options become the request's. Details are computed from `quotes` where
// the request asks for them. `progress` runs `done` over RunModelUnits per model, model i from
// i units on by its search's progress; a run stopped through it ends with Outcome Stopped(),
// the stopped model's previous fit kept (GarchEstimator::EstimateModel). The optimal model is
// chosen whatever the outcome.
EstimationRun RunEstimation(GarchEstimator& estimator, std::span<const double> quotes,
                            const EstimationRequest& request, EstimationRunObserver& observer,
                            const Progress& progress = {});

// The same with an estimator of its own, which takes the quotes' series first.
EstimationRun RunEstimation(std::span<const double> quotes, const EstimationRequest& request,
                            EstimationRunObserver& observer, const Progress& progress = {});

// The grid points a model's search evaluates: in its first pass exactly, in each later pass at
// most (three values per lag coefficient, fewer where a bound clips the range, and the c0 values
// of the later passes). A GJR model searches the grid of its GARCH part.
struct GridPointCounts {
  std::int64_t FirstPass = 0;
  std::int64_t LaterPass = 0;
};
GridPointCounts SearchGridPoints(ModelFamily family, int p);

}  // namespace krv
