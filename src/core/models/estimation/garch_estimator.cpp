#include "core/models/estimation/garch_estimator.h"

#include <cassert>
#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/models/estimation/garch_grid_search.h"
#include "core/models/estimation/garch_refinement.h"
#include "core/models/estimation/garch_search_plan.h"
#include "core/models/likelihood/model_likelihood.h"

namespace krv {
namespace {

// The slot of a model in fits_ and nestedMaxima_: ARCH orders first, then GARCH, then GJR. With M
// = MaxModelOrder, ARCH(1) is at 0, GARCH(2,2) at M + 1 and GJR(1,1) at 2M.
int FitIndex(ModelFamily family, int p) {
  switch (family) {
    case ModelFamily::ARCH: break;
    case ModelFamily::GARCH: return MaxModelOrder + p - 1;
    case ModelFamily::GJR: return 2 * MaxModelOrder + p - 1;
  }
  return p - 1;
}

// The line of model (from, q) with `fromOptions` as a line of the model `to`: the lags it lacks
// at 0, gamma_j = 0 where it has none, and the start values of the mean (`mean`) and the shape
// (StartShape) where it has none.
CoefficientLine EmbedLine(ModelFamily from, int q, const ModelOptions& fromOptions,
                          const CoefficientLine& line, const ModelSpec& to, double mean) {
  // A negative offset in a layout marks a parameter the model does not have, so each group is
  // copied only where both models have it.
  const ParameterLayout source = LayoutOf(from, q, fromOptions);
  const ParameterLayout target = to.Layout();
  CoefficientLine embedded{};
  for (int j = 0; j <= q; ++j) embedded[j] = line[j];
  for (int j = 1; j <= q; ++j) {
    if (source.B >= 0 && target.B >= 0) embedded[target.B + j - 1] = line[source.B + j - 1];
    if (source.Gamma >= 0 && target.Gamma >= 0) {
      embedded[target.Gamma + j - 1] = line[source.Gamma + j - 1];
    }
  }
  if (target.Mu >= 0) embedded[target.Mu] = source.Mu >= 0 ? line[source.Mu] : mean;
  if (target.Nu >= 0) {
    embedded[target.Nu] = source.Nu >= 0 ? line[source.Nu] : StartShape(to.Options.Density);
  }
  return embedded;
}

// The models nested in ARCH(p) (ARCH(p-1)), in GARCH(p,p) (ARCH(p) and GARCH(p-1,p-1)) and in
// GJR(p,p) (GARCH(p,p) and GJR(p-1,p-1)).
std::vector<std::pair<ModelFamily, int>> NestedModels(ModelFamily family, int p) {
  std::vector<std::pair<ModelFamily, int>> nested;
  if (family == ModelFamily::GARCH) nested.emplace_back(ModelFamily::ARCH, p);
  if (family == ModelFamily::GJR) nested.emplace_back(ModelFamily::GARCH, p);
  if (p > 1) nested.emplace_back(family, p - 1);
  return nested;
}

double Mean(std::span<const double> values) {
  double sum = 0;
  for (const double value : values) sum += value;
  // An empty series has mean 0 rather than a division by zero.
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

}  // namespace

bool GridCoversModel(ModelFamily family, const ModelOptions& options) {
  return family != ModelFamily::GJR && options == ModelOptions{};
}

double AkaikeCriterion(ModelFamily family, int p, double lnL) {
  // Smaller is better: 3 coefficients with ln L = 100 give 6 - 200 = -194.
  return 2.0 * CoefficientCount(family, p) - 2 * lnL;
}

double SchwarzCriterion(ModelFamily family, int p, double lnL, double quoteCount) {
  return CoefficientCount(family, p) * std::log(quoteCount) - 2 * lnL;
}

double AkaikeCriterion(const ModelFit& fit) { return 2.0 * fit.Count() - 2 * fit.LnL; }

double SchwarzCriterion(const ModelFit& fit, double quoteCount) {
  // With the sample start the criterion counts returns instead of quotes, one fewer: 1001 quotes
  // give ln 1000.
  const double terms =
      fit.Options.Start == VarianceStart::Sample ? quoteCount - 1 : quoteCount;
  return fit.Count() * std::log(terms) - 2 * fit.LnL;
}

void GarchEstimator::SetModelOptions(const ModelOptions& options) {
  // Setting the same options again keeps the fits. Any change drops them all, since they and the
  // nested maxima belong to the old options.
  if (options == modelOptions_) return;
  modelOptions_ = options;
  fits_ = {};
  nestedMaxima_ = {};
  optimal_ = {};
}

void GarchEstimator::SetSeries(std::span<const double> values) {
  quoteCount_ = static_cast<double>(values.size());
  returns_ = ComputeReturns(values);
  padded_ = PadSquaredReturns(values);
  fits_ = {};
  nestedMaxima_ = {};
  optimal_ = {};
}

Likelihood GarchEstimator::LogLikelihood(ModelFamily family, int p,
                                           std::span<const double> c,
                                           std::span<const double> b) {
  const ModelSpec spec{family, p, {}};
  const ParameterLayout layout = spec.Layout();
  CoefficientLine line{};
  std::copy_n(c.begin(), p + 1, line.begin());
  if (layout.B >= 0) std::copy_n(b.begin(), p, line.begin() + layout.B);
  const LikelihoodDerivatives value = ModelLogLikelihood(
      returns_, spec, std::span<const double>(line.data(), layout.Count), DerivativeOrder::Value);
  return {value.Valid, value.LnL};
}

Status GarchEstimator::EstimateModel(ModelFamily family, int p, int passes,
                                      EstimationObserver& observer,
                                      const EstimateOptions& options, const Progress& progress) {
  // The order is checked here because Fit and MutableFit only assert it, and FitIndex would
  // otherwise give another model's slot or none.
  if (p < 1 || p > MaxOrder(family)) {
    return Error{"The model order must be from 1 to " + std::to_string(MaxOrder(family)) + "."};
  }
  if (passes < MinPasses || passes > MaxPasses) {
    return Error{"The number of passes must be from 2 to 40."};
  }
  // Whatever ends the search early leaves the stored fits as they were: they change only at its
  // end. So a failure only needs its message.
  const auto failed = [&](const char* reason) {
    return Error{"The search of " + ModelName(family, p) + " failed: " + reason + "."};
  };
  // Exceptions from the observer and the progress callback also end here as an error. bad_alloc is
  // caught before std::exception, its base, to get its own message.
  try {
    return Search(family, p, passes, observer, options, progress);
  } catch (const std::bad_alloc&) {
    return failed("not enough memory");
  } catch (const std::exception& exception) {
    return failed(exception.what());
  } catch (...) {
    return failed("unknown error");
  }
}

Status GarchEstimator::Search(ModelFamily family, int p, int passes, EstimationObserver& observer,
                              const EstimateOptions& options, const Progress& progress) {
  // The grid searches the model's ARCH / GARCH part under the default options; a model it does
  // not cover whole is always refined.
  const ModelFamily gridFamily = GridFamily(family);
  const bool garch = gridFamily == ModelFamily::GARCH;
  const bool refine = options.Refine || !GridCoversModel(family, modelOptions_);

  // The remembered best point; zeros until some candidate beats the floor.
  double best = LnLFloor;
  std::array<double, MaxModelOrder + 1> bestC{};
  std::array<double, MaxModelOrder> bestB{};
  const auto coefficientsC = [&] { return std::span<const double>(bestC.data(), p + 1); };
  const auto coefficientsB = [&] {
    return garch ? std::span<const double>(bestB.data(), p) : std::span<const double>();
  };

  // Each pass, and the refinement, advance the caller's progress by EstimateStepUnits.
  const std::int64_t total = EstimateStepUnits * (passes + (refine ? 1 : 0));
  const auto stepProgress = [&](int step) -> Progress {
    return [&progress, step, total](std::int64_t done, std::int64_t stepTotal) {
      const std::int64_t within = stepTotal > 0 ? EstimateStepUnits * done / stepTotal : 0;
      return ReportProgress(progress, EstimateStepUnits * step + within, total);
    };
  };

  observer.ModelStarted(ModelName(family, p));
  ModelFit fit;
  fit.Family = family;
  fit.Order = p;
  fit.Options = modelOptions_;
  fit.Computed = true;
  if (ReturnsAreDegenerate(returns_, modelOptions_)) {
    // ln L rises without bound as c0 falls: no coefficients to search for.
    fit.ConstantReturns = true;
    fit.LnL = fit.GridLnL = LnLFloor;
    if (!ReportProgress(progress, total, total)) return Stopped();
    MutableFit(family, p) = fit;
    observer.ModelFinished(fit.LnL, AIC(family, p), SC(family, p));
    return Success();
  }

  SearchPlan plan(gridFamily, p);
  for (int pass = 1; pass <= passes; ++pass) {
    observer.PassStarted(static_cast<int>(static_cast<double>(pass) / passes * 100));
    const GridAxes& axes = plan.Axes();
    const GridSearchResult found =
        SearchGrid(padded_, gridFamily, p, axes, options.Threads, stepProgress(pass - 1),
                   options.StartThread);
    if (found.Stopped) return Stopped();
    if (found.Found && found.LnL > best) {
      best = found.LnL;
      std::array<double, MaxModelOrder> b{};
      GridPoint(axes, gridFamily, p, found.Index, bestC, std::span<double>(b.data(), p));
      if (garch) bestB = b;
    }

    plan.Recentre(coefficientsC(), coefficientsB());
    observer.PassFinished(coefficientsC(), coefficientsB());
  }

  fit.Admissible = best > LnLFloor;
  fit.LnL = fit.GridLnL = best;
  fit.C = bestC;
  fit.B = bestB;
  if (refine && fit.Admissible) {
    const Status refined = Refine(fit, stepProgress(passes));
    if (!refined) return refined;
    observer.PassFinished(fit.Cs(), fit.Bs());
  }
  if (!ReportProgress(progress, total, total)) return Stopped();
  MutableFit(family, p) = fit;
  observer.ModelFinished(fit.LnL, AIC(family, p), SC(family, p));
  return Success();
}

Status GarchEstimator::Refine(ModelFit& fit, const Progress& progress) {
  const ModelFamily family = fit.Family;
  const int p = fit.Order;
  const ModelSpec spec{family, p, modelOptions_};
  if (!GridCoversModel(family, modelOptions_)) {
    // The grid's point under the default options, as a line of the whole model.
    ModelFit grid;
    grid.Family = GridFamily(family);
    grid.Order = p;
    grid.C = fit.C;
    grid.B = fit.B;
    fit.SetLine(EmbedLine(grid.Family, p, ModelOptions{}, grid.Line(), spec, Mean(returns_)));
  }
  // The grid's point judged by the model's ln L, as the refinement judges its starts, so that
  // the refined ln L is never below it.
  const CoefficientLine start = fit.Line();
  const LikelihoodDerivatives atGrid = ModelLogLikelihood(
      returns_, spec, std::span<const double>(start.data(), spec.Count()), DerivativeOrder::Value);
  fit.GridLnL = atGrid.Valid && atGrid.LnL > LnLFloor ? atGrid.LnL : LnLFloor;

  // The nested models' maxima are found first; they report no progress of their own.
  const Progress nestedProgress = [&progress](std::int64_t, std::int64_t) {
    return ReportProgress(progress, 0, 1);
  };
  Result<std::vector<CoefficientLine>> starts =
      RefinementStarts(family, p, fit.Line(), nestedProgress);
  if (!starts) return Stopped();
  const RefinedCoefficients refined = RefineModel(returns_, spec, *starts, progress);
  if (refined.Stopped) return Stopped();
  fit.Admissible = refined.LnL > LnLFloor;
  if (fit.Admissible) {
    fit.LnL = refined.LnL;
    fit.SetLine(refined.Line);
    fit.Refined = refined.Moved;
    fit.Maximised = true;
    fit.Converged = refined.Converged;
    fit.AtBound = refined.AtBound;
  } else {
    fit.LnL = fit.GridLnL = LnLFloor;
    fit.SetLine(CoefficientLine{});
  }
  return Success();
}

Result<std::vector<CoefficientLine>> GarchEstimator::RefinementStarts(
    ModelFamily family, int p, const CoefficientLine& grid, const Progress& progress) {
  std::vector<CoefficientLine> starts{grid};
  const ModelSpec spec{family, p, modelOptions_};
  for (const auto& [nestedFamily, order] : NestedModels(family, p)) {
    Result<std::optional<CoefficientLine>> maximum = NestedMaximum(nestedFamily, order, progress);
    if (!maximum) return Stopped();
    if (!*maximum) continue;
    starts.push_back(
        EmbedLine(nestedFamily, order, modelOptions_, **maximum, spec, Mean(returns_)));
  }
  return starts;
}

Result<std::optional<CoefficientLine>> GarchEstimator::NestedMaximum(ModelFamily family, int p,
                                                                      const Progress& progress) {
  // Computed from the model, the series and the options alone, never taken from a fit the run
  // happens to hold, so that a model's result does not depend on what else was fitted before it.
  std::optional<std::optional<CoefficientLine>>& remembered = nestedMaxima_[FitIndex(family, p)];
  if (remembered) return *remembered;
  Result<std::vector<CoefficientLine>> starts =
      RefinementStarts(family, p, CoefficientLine{}, progress);
  if (!starts) return Stopped();
  // The zero line only fills the grid's place: it gives no valid likelihood and is left out.
  const RefinedCoefficients refined =
      RefineModel(returns_, ModelSpec{family, p, modelOptions_}, *starts, progress);
  if (refined.Stopped) return Stopped();
  remembered = refined.LnL > LnLFloor ? std::optional<CoefficientLine>(refined.Line)
                                      : std::optional<CoefficientLine>();
  return *remembered;
}

const ModelFit& GarchEstimator::Fit(ModelFamily family, int p) const {
  assert(p >= 1 && p <= MaxOrder(family));
  return fits_[FitIndex(family, p)];
}

ModelFit& GarchEstimator::MutableFit(ModelFamily family, int p) {
  assert(p >= 1 && p <= MaxOrder(family));
  return fits_[FitIndex(family, p)];
}

// Reads the stored fit, so it has a meaning only once the model has been estimated.
double GarchEstimator::AIC(ModelFamily family, int p) const {
  return AkaikeCriterion(Fit(family, p));
}

double GarchEstimator::SC(ModelFamily family, int p) const {
  return SchwarzCriterion(Fit(family, p), quoteCount_);
}

// Picks the smallest Schwarz criterion among the usable fits. On a tie the first one visited
// stays: the lower order, then ARCH before GARCH before GJR. With no usable fit the default
// OptimalModel is returned.
OptimalModel SelectOptimalModel(std::span<const ModelFit, FitCount> fits, double quoteCount) {
  OptimalModel optimal;
  double criterion = 1e20;
  for (int p = 1; p <= MaxModelOrder; ++p) {
    for (ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH, ModelFamily::GJR}) {
      // Families differ in their highest order, and FitIndex is meant for existing orders only.
      if (p > MaxOrder(family)) continue;
      const ModelFit& fit = fits[FitIndex(family, p)];
      if (!fit.Computed || !fit.Admissible || fit.ConstantReturns) continue;
      const double sc = SchwarzCriterion(fit, quoteCount);
      if (sc < criterion) {
        criterion = sc;
        optimal = {p, family};
      }
    }
  }
  return optimal;
}

// EstimateModel does not update the choice, so this must be called again after further fits.
void GarchEstimator::ChooseOptimalModel() {
  optimal_ = SelectOptimalModel(fits_, quoteCount_);
}

}  // namespace krv
