// korvane-batch estimate FILE: ARCH / GARCH fits of a data file's quotes, one line per model,
// and the optimal model by Schwarz's criterion.
#include <string_view>

#include "batch/command_line.h"
#include "core/garch_estimator.h"
#include "core/number_format.h"

namespace krv::batch {
namespace {

int RunEstimate(const CommandLine& line, BatchIo& io);

const Command kEstimate{
    "estimate",
    "korvane-batch estimate FILE [--column NAME|N] [--models all|ARCH1,ARCH2,ARCH3,ARCH4,"
    "GARCH11,GARCH22,GARCH33,GARCH44] [--passes P] [--refine]",
    {kColumnOption, "models", "passes"},
    {"refine"},
    RunEstimate};
const bool registered = RegisterCommand(kEstimate);

struct ModelChoice {
  const char* Word;
  ModelFamily Family;
  int Order;
};

constexpr ModelChoice kModels[] = {
    {"ARCH1", ModelFamily::ARCH, 1},    {"ARCH2", ModelFamily::ARCH, 2},
    {"ARCH3", ModelFamily::ARCH, 3},    {"ARCH4", ModelFamily::ARCH, 4},
    {"GARCH11", ModelFamily::GARCH, 1}, {"GARCH22", ModelFamily::GARCH, 2},
    {"GARCH33", ModelFamily::GARCH, 3}, {"GARCH44", ModelFamily::GARCH, 4}};

// The models of "Calculate all": every ARCH order and the two smallest GARCH models.
constexpr int kDefaultModelCount = 6;
constexpr int kDefaultPasses = 10;

// The models named by a --models value, in the order given; nothing for an unknown, empty or
// repeated name.
std::optional<std::vector<ModelChoice>> ParseModels(const std::string& text) {
  if (text == "all") return std::vector<ModelChoice>(std::begin(kModels), std::end(kModels));
  std::vector<ModelChoice> chosen;
  for (const std::string& word : SplitList(text)) {
    const ModelChoice* match = nullptr;
    for (const ModelChoice& model : kModels) {
      if (word == model.Word) match = &model;
    }
    if (match == nullptr) return std::nullopt;
    for (const ModelChoice& earlier : chosen) {
      if (earlier.Word == match->Word) return std::nullopt;
    }
    chosen.push_back(*match);
  }
  return chosen;
}

int RunEstimate(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kEstimate, io, "expects one data file");
  std::vector<ModelChoice> models(kModels, kModels + kDefaultModelCount);
  if (const std::optional<std::string> text = line.Option("models")) {
    const std::optional<std::vector<ModelChoice>> parsed = ParseModels(*text);
    if (!parsed) return UsageError(kEstimate, io, "unknown or repeated model in --models");
    models = *parsed;
  }
  const std::optional<long long> passes =
      IntegerOption(line, "passes", MinPasses, MaxPasses, kDefaultPasses);
  if (!passes) return UsageError(kEstimate, io, "--passes must be a whole number from 2 to 40");
  const std::optional<DataSet> slot =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io);
  if (!slot) return kExitFailure;

  GarchEstimator estimator;
  estimator.SetSeries(slot->Values);
  EstimateOptions options;
  options.Refine = line.Flag("refine");
  EstimationObserver observer;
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
  }
  estimator.ChooseOptimalModel();
  if (estimator.OptimalOrder() == 0) {
    io.Err << kNoOptimalModel << "\n";
    return kExitFailure;
  }
  io.Out << "optimal: " << ModelName(estimator.OptimalFamily(), estimator.OptimalOrder())
         << "\n";
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
