/*
 * Fits ARCH and GARCH models by searching a coefficient grid several times, moving the grid to the
 * best point so far after each pass, and then optionally refining that point with an optimiser.
 * SetSeries comes first: it prepares the padded squared returns that the searches read and clears
 * the earlier fits. EstimateModel validates its arguments and turns exceptions into errors, while
 * Search does the work and stores a fit only on completion. ChooseOptimalModel then compares the
 * stored fits by the Schwarz criterion, where lower is better.
 */
#include "core/garch_estimator.h"

#include <cassert>
#include <cmath>
#include <exception>
#include <new>

#include "core/garch_grid_search.h"
#include "core/garch_refinement.h"
#include "core/garch_search_plan.h"

namespace krv {
namespace {

// ARCH orders come first, then GARCH: with four orders, ARCH 1 is at 0, GARCH 1 at 4 and GARCH 4
// at 7. SelectOptimalModel reads its argument in this layout, so its callers must fill it the same
// way.
int FitIndex(ModelFamily family, int p) {
  return (family == ModelFamily::GARCH ? MaxModelOrder : 0) + p - 1;
}

}  // namespace

double AkaikeCriterion(ModelFamily family, int p, double lnL) {
  return 2.0 * CoefficientCount(family, p) - 2 * lnL;
}

// A coefficient costs ln(quoteCount) here against 2 in AkaikeCriterion, so from 8 quotes on this
// one favours smaller models more strongly. Three coefficients, lnL 1000 and 1000 quotes give
// about 20.7 - 2000 = -1979.3.
double SchwarzCriterion(ModelFamily family, int p, double lnL, double quoteCount) {
  return CoefficientCount(family, p) * std::log(quoteCount) - 2 * lnL;
}

void GarchEstimator::SetSeries(std::span<const double> values) {
  quoteCount_ = static_cast<double>(values.size());
  padded_ = PadSquaredReturns(values);
  variances_.assign(padded_.size(), 0.0);
  // Fits of the previous series would be compared with the new quote count if they stayed.
  fits_ = {};
  optimal_ = {};
}

Likelihood GarchEstimator::LogLikelihood(ModelFamily family, int p,
                                           std::span<const double> c,
                                           std::span<const double> b) {
  return GarchLogLikelihood(padded_, family, p, c, b, variances_);
}

Status GarchEstimator::EstimateModel(ModelFamily family, int p, int passes,
                                      EstimationObserver& observer,
                                      const EstimateOptions& options, const Progress& progress) {
  if (p < 1 || p > MaxModelOrder) return Error{"The model order must be from 1 to 4."};
  if (passes < MinPasses || passes > MaxPasses) {
    return Error{"The number of passes must be from 2 to 40."};
  }
  // Whatever ends the search early leaves the stored fits as they were: they change only at its
  // end. So a failure only needs its message.
  const auto failed = [&](const char* reason) {
    return Error{"The search of " + ModelName(family, p) + " failed: " + reason + "."};
  };
  // std::bad_alloc derives from std::exception, so its handler has to stand first to give its own
  // message.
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
  const bool garch = family == ModelFamily::GARCH;

  // The remembered best point; zeros until some candidate beats the floor.
  double best = LnLFloor;
  // Both arrays are indexed by lag, so bestB[0] is unused and the view of b starts at element 1.
  std::array<double, MaxModelOrder + 1> bestC{}, bestB{};
  const auto coefficientsC = [&] { return std::span<const double>(bestC.data(), p + 1); };
  const auto coefficientsB = [&] {
    return garch ? std::span<const double>(bestB.data() + 1, p) : std::span<const double>();
  };

  // Each pass, and the refinement, advance the caller's progress by EstimateStepUnits.
  const std::int64_t total = EstimateStepUnits * (passes + (options.Refine ? 1 : 0));
  // Maps one step's own progress onto the whole run: halfway through step 2 of 5, counted from 0,
  // is 2.5 of 5 step units. The callback holds a reference to progress, so it must not outlive
  // this call.
  const auto stepProgress = [&](int step) -> Progress {
    return [&progress, step, total](std::int64_t done, std::int64_t stepTotal) {
      const std::int64_t within = stepTotal > 0 ? EstimateStepUnits * done / stepTotal : 0;
      return ReportProgress(progress, EstimateStepUnits * step + within, total);
    };
  };

  SearchPlan plan(family, p);
  observer.ModelStarted(ModelName(family, p));
  for (int pass = 1; pass <= passes; ++pass) {
    // Sent before the pass runs, so pass 3 of 8 shows 37 and the last pass shows 100 while still
    // searching.
    observer.PassStarted(static_cast<int>(static_cast<double>(pass) / passes * 100));
    const GridAxes& axes = plan.Axes();
    const GridSearchResult found =
        SearchGrid(padded_, family, p, axes, options.Threads, stepProgress(pass - 1),
                   options.StartThread);
    if (found.Stopped) return Stopped();
    // The strict comparison keeps the earlier point on a tie, and a pass that finds nothing better
    // leaves the best point alone.
    if (found.Found && found.LnL > best) {
      best = found.LnL;
      std::array<double, MaxModelOrder + 1> b{};
      GridPoint(axes, family, p, found.Index, bestC, std::span<double>(b.data(), p));
      if (garch) {
        for (int j = 1; j <= p; ++j) bestB[j] = b[j - 1];
      }
    }

    // Has to follow the decoding above, because found.Index is meaningful only for the axes that
    // were just searched.
    plan.Recentre(coefficientsC(), coefficientsB());
    observer.PassFinished(coefficientsC(), coefficientsB());
  }

  ModelFit fit;
  fit.Computed = true;
  fit.Admissible = best > LnLFloor;
  fit.LnL = fit.GridLnL = best;
  fit.C = bestC;
  fit.B = bestB;
  if (options.Refine && fit.Admissible) {
    const RefinedCoefficients refined = RefineCoefficients(
        padded_, family, p, coefficientsC(), coefficientsB(), best, stepProgress(passes));
    if (refined.Stopped) return Stopped();
    // Never below the grid's value: RefineCoefficients starts from it and accepts only
    // improvements. Refined tells whether the point moved; Maximised is set either way.
    fit.LnL = refined.LnL;
    fit.C = refined.C;
    fit.B = refined.B;
    fit.Refined = refined.Moved;
    fit.Maximised = true;
    bestC = fit.C;
    bestB = fit.B;
    observer.PassFinished(coefficientsC(), coefficientsB());
  }
  // The last chance to stop; a refusal here still leaves the stored fit unchanged.
  if (!ReportProgress(progress, total, total)) return Stopped();
  // Must precede the report, since AIC and SC read the likelihood from the stored fit.
  MutableFit(family, p) = fit;
  observer.ModelFinished(fit.LnL, AIC(family, p), SC(family, p));
  return Success();
}

const ModelFit& GarchEstimator::Fit(ModelFamily family, int p) const {
  assert(p >= 1 && p <= MaxModelOrder);
  return fits_[FitIndex(family, p)];
}

ModelFit& GarchEstimator::MutableFit(ModelFamily family, int p) {
  assert(p >= 1 && p <= MaxModelOrder);
  return fits_[FitIndex(family, p)];
}

double GarchEstimator::AIC(ModelFamily family, int p) const {
  return AkaikeCriterion(family, p, Fit(family, p).LnL);
}

double GarchEstimator::SC(ModelFamily family, int p) const {
  return SchwarzCriterion(family, p, Fit(family, p).LnL, quoteCount_);
}

// Orders rise in the outer loop and ARCH precedes GARCH, so with the strict comparison a tie goes
// to the smaller order, then to ARCH. If no fit is both computed and admissible, the default
// OptimalModel is returned.
OptimalModel SelectOptimalModel(std::span<const ModelFit, 2 * MaxModelOrder> fits,
                                 double quoteCount) {
  OptimalModel optimal;
  double criterion = 1e20;
  for (int p = 1; p <= MaxModelOrder; ++p) {
    for (ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
      const ModelFit& fit = fits[FitIndex(family, p)];
      if (!fit.Computed || !fit.Admissible) continue;
      const double sc = SchwarzCriterion(family, p, fit.LnL, quoteCount);
      if (sc < criterion) {
        criterion = sc;
        optimal = {p, family};
      }
    }
  }
  return optimal;
}

void GarchEstimator::ChooseOptimalModel() {
  optimal_ = SelectOptimalModel(fits_, quoteCount_);
}

}  // namespace krv
