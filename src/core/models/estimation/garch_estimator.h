#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/estimation/garch_grid_search.h"
#include "core/models/likelihood/garch_likelihood.h"
#include "core/models/estimation/garch_refinement.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv {

// What the estimate window and korvane-batch show in place of the numbers of a model whose
// search found no admissible coefficients.
inline constexpr std::string_view kNoAdmissibleCoefficients = "no admissible coefficients";
// What a fit says when every return is 0 (see ReturnsAreDegenerate): no coefficients maximise
// ln L.
inline constexpr std::string_view kConstantReturns =
    "The returns are constant: the likelihood has no maximum";
// What the estimate window's row and korvane-batch's line add to a refined fit whose
// coefficients fail the maximum test (RefinedCoefficients::Converged).
inline constexpr std::string_view kNotConverged = "did not converge";
// The message when no computed model has admissible coefficients, so none is optimal.
inline constexpr std::string_view kNoOptimalModel =
    "No model has admissible coefficients: there is no optimal model.";

// The result of one model's search.
struct ModelFit {
  ModelFamily Family = ModelFamily::ARCH;
  int Order = 1;
  // The mean, variance start and density the model was fitted with.
  ModelOptions Options;
  bool Computed = false;  // false until the model's search has completed once
  // Some candidate had a valid ln L above LnLFloor. When false the search found nothing: LnL is
  // LnLFloor, the coefficients are zeros, and the fit is never optimal.
  bool Admissible = false;
  // Every return is 0 (every return equal, with a constant mean): there is no maximum and no
  // search ran; not Admissible (kConstantReturns).
  bool ConstantReturns = false;
  double LnL = 0;         // the best log-likelihood found (LnLFloor when not Admissible)
  std::array<double, MaxModelOrder + 1> C{};  // c0 .. cp; entries above p are 0
  std::array<double, MaxModelOrder> B{};     // b1 .. bp at B[0 .. p-1] for GARCH, GJR; others 0
  std::array<double, MaxGjrOrder> Gamma{};   // gamma1 .. gammap at Gamma[0 .. p-1] for GJR
  double Mu = 0;          // the constant mean; 0 with a zero mean
  double Nu = 0;          // the shape of Student t or GED; 0 for the normal
  // ln L of the grid's best point; LnL is at least this. With refinement it is the model's
  // ln L there (ModelLogLikelihood), which the refinement compares with.
  double GridLnL = 0;
  bool Refined = false;   // the local maximisation moved the coefficients off the grid
  // The local maximisation ran. Only with Converged are the coefficients a maximum of the
  // likelihood, where standard errors are defined.
  bool Maximised = false;
  bool Converged = false;  // the maximum test passed (RefinedCoefficients::Converged)
  // Which parameters, in the order of the model line, lie at a bound of the refinement.
  std::array<bool, MaxParameterCount> AtBound{};

  ParameterLayout Layout() const { return LayoutOf(Family, Order, Options); }
  // The number of parameters of the model line.
  int Count() const { return Layout().Count; }
  // c0 .. cp.
  std::span<const double> Cs() const { return {C.data(), static_cast<std::size_t>(Order) + 1}; }
  // b1 .. bp; empty for ARCH.
  std::span<const double> Bs() const {
    return Family != ModelFamily::ARCH
               ? std::span<const double>(B.data(), static_cast<std::size_t>(Order))
               : std::span<const double>();
  }
  // gamma1 .. gammap; empty but for GJR.
  std::span<const double> Gammas() const {
    return Family == ModelFamily::GJR
               ? std::span<const double>(Gamma.data(), static_cast<std::size_t>(Order))
               : std::span<const double>();
  }
  // Parameter m of the model line (ParameterLayout).
  double Coefficient(int m) const {
    const ParameterLayout layout = Layout();
    if (m == layout.Mu) return Mu;
    if (m == layout.Nu) return Nu;
    if (layout.Gamma >= 0 && m >= layout.Gamma) return Gamma[m - layout.Gamma];
    return m <= Order ? C[m] : B[m - Order - 1];
  }
  // The whole model line.
  CoefficientLine Line() const {
    CoefficientLine line{};
    for (int m = 0; m < Count(); ++m) line[m] = Coefficient(m);
    return line;
  }
  // Sets every parameter from a model line.
  void SetLine(std::span<const double> line) {
    const ParameterLayout layout = Layout();
    C = {};
    B = {};
    Gamma = {};
    for (int j = 0; j <= Order; ++j) C[j] = line[j];
    if (layout.B >= 0) std::copy_n(line.begin() + layout.B, Order, B.begin());
    if (layout.Gamma >= 0) std::copy_n(line.begin() + layout.Gamma, Order, Gamma.begin());
    Mu = layout.Mu >= 0 ? line[layout.Mu] : 0;
    Nu = layout.Nu >= 0 ? line[layout.Nu] : 0;
  }
  // The coefficients at a maximum the refinement found: Maximised and Converged.
  bool IsMaximum() const { return Admissible && Maximised && Converged; }
};

// The number of fits an estimator keeps: ARCH(1) .. ARCH(4), GARCH(1,1) .. GARCH(4,4),
// GJR(1,1), GJR(2,2).
inline constexpr int FitCount = 2 * MaxModelOrder + MaxGjrOrder;

// Receives the progress of one EstimateModel, on the thread that called it, in this order:
// ModelStarted; PassStarted and PassFinished once per pass; with refinement (always for a model
// the grid does not cover whole, see GridCoversModel) one more PassFinished with the refined
// coefficients; ModelFinished after the fit has been stored
// (read Fit(..).Admissible there before showing its numbers).
// A stopped search calls nothing after the pass it was stopped in. Each callback does nothing
// unless overridden, so a caller that shows nothing passes a plain EstimationObserver.
class EstimationObserver {
 public:
  virtual ~EstimationObserver() = default;
  // name: "ARCH(1)" .. "ARCH(4)", "GARCH(1,1)" .. "GARCH(4,4)", "GJR(1,1)", "GJR(2,2)".
  virtual void ModelStarted(std::string_view /*name*/) {}
  // percent = trunc(k / P * 100) for pass k of P.
  virtual void PassStarted(int /*percent*/) {}
  // The best coefficients so far: c0 .. cp, and b1 .. bp for GARCH and GJR (empty for ARCH).
  virtual void PassFinished(std::span<const double> /*c*/, std::span<const double> /*b*/) {}
  virtual void ModelFinished(double /*lnL*/, double /*aic*/, double /*sc*/) {}
};

struct EstimateOptions {
  // After the grid, maximise the model's likelihood locally from the grid's best point, the
  // maxima of the models nested in this one and a variance-targeted point (RefineModel). A
  // model the grid does not cover whole (GridCoversModel) is refined whatever this says.
  bool Refine = false;
  // Threads for the grid (0: as many as its work pays for, see PartsForWork). The result does
  // not depend on it.
  int Threads = 0;
  // Starts the grid's threads besides the calling one (empty: the program's worker pool). When
  // it cannot start one, the grid runs on fewer threads, down to the calling thread; the result
  // is the same.
  ThreadStarter StartThread = nullptr;
};

// The progress units of one grid pass, and of the refinement, in EstimateModel's progress.
inline constexpr std::int64_t EstimateStepUnits = 1000;

inline constexpr int MinPasses = 2;
inline constexpr int MaxPasses = 40;
// A candidate's ln L must exceed this to be accepted at all.
inline constexpr double LnLFloor = -1e10;

// Akaike's criterion 2k - 2 ln L and Schwarz's criterion k ln N - 2 ln L, k = CoefficientCount
// (H. Akaike, "A new look at the statistical model identification", 1974; G. Schwarz,
// "Estimating the dimension of a model", 1978). N is the number of quotes.
double AkaikeCriterion(ModelFamily family, int p, double lnL);
double SchwarzCriterion(ModelFamily family, int p, double lnL, double quoteCount);
// The same for any fit: k counts every estimated parameter (ModelFit::Count) and N is the number
// of terms the likelihood counts: the n quotes with the c0 start, the n - 1 returns with the
// sample start.
double AkaikeCriterion(const ModelFit& fit);
double SchwarzCriterion(const ModelFit& fit, double quoteCount);

struct OptimalModel {
  int Order = 0;  // 0 when no model is computed
  ModelFamily Family = ModelFamily::ARCH;
};

// The computed, admissible model with the smallest SC among `fits` (ARCH(1) .. ARCH(4), then
// GARCH(1,1) .. GARCH(4,4), then GJR(1,1), GJR(2,2)), visiting ARCH(1), GARCH(1,1), GJR(1,1),
// ARCH(2), GARCH(2,2), ... and keeping the first on equal SC, so the lower order wins and at
// equal order ARCH, then GARCH. Order 0 when no model is computed with admissible coefficients.
// The fits are those of one estimator, so all were computed with the same options.
OptimalModel SelectOptimalModel(std::span<const ModelFit, FitCount> fits, double quoteCount);

// Whether the grid search covers the whole model: ARCH and GARCH with the default options (zero
// mean, h_1 = c0, normal innovations), whose likelihood the grid evaluates. Every other model
// is only started by the grid of its ARCH / GARCH part and always refined.
bool GridCoversModel(ModelFamily family, const ModelOptions& options);

// Maximum-likelihood fits of ARCH(p) and GARCH(p,p), p = 1 .. 4, and GJR(p,p), p = 1 .. 2, to
// one series of quotes by a deterministic grid search refined in passes, with a local
// maximisation of the model's likelihood afterwards (RefineModel): optional where the grid
// covers the whole model (GridCoversModel), always elsewhere.
class GarchEstimator {
 public:
  // Forms the simple returns of the quotes; every fit is reset to not computed and no
  // optimal model is chosen.
  void SetSeries(std::span<const double> values);

  // The mean, variance start and density of every model fitted from now on. A change resets
  // every fit to not computed (the optimal model is chosen among models of the same options).
  // Every model is searched by the grid of its ARCH or GARCH part under the default options; a
  // model the grid does not cover whole is always refined (see EstimateModel).
  void SetModelOptions(const ModelOptions& options);
  const ModelOptions& Options() const { return modelOptions_; }

  // ln L of one coefficient set of the model the grid searches (ModelLogLikelihood with the
  // default options: zero mean, h_1 = c0, normal innovations; gamma_j = 0 for GJR): c holds
  // c0 .. cp, b holds b1 .. bp (empty for ARCH).
  Likelihood LogLikelihood(ModelFamily family, int p, std::span<const double> c,
                            std::span<const double> b);

  // Searches the coefficients of one model over `passes` grid passes and stores its fit; on a
  // series whose returns are degenerate (ReturnsAreDegenerate: all 0, or all equal with a
  // constant mean) it searches nothing and stores a fit with ConstantReturns, reported as
  // ModelStarted and ModelFinished alone.
  // Every model searches the grid of its ARCH / GARCH part (GARCH's for GJR) under the default
  // options. With refinement (always for a model the grid does not cover whole) it then
  // refines the whole model (RefineModel) from the grid's point extended
  // (gamma_j = 0, mu the mean return, the start shape), the maxima of its nested models under
  // the same options (GJR(p,p) <- GARCH(p,p), GJR(p-1,p-1); GARCH(p,p) <- ARCH(p),
  // GARCH(p-1,p-1); ARCH(p) <- ARCH(p-1)) and a variance-targeted point, so a model never scores
  // below the maxima of the models nested in it. The nested maxima are found for this model's
  // refinement alone (NestedMaximum), so the fit is the same whatever else was fitted before it
  // and in whatever order. Its GridLnL is then the model's ln L at the (extended) grid point.
  // Fails, changing nothing, when p is not 1 .. MaxOrder(family) or passes is not 2 .. 40.
  // `progress` (core/progress.h) is called on the calling thread with
  // total = EstimateStepUnits * (passes, plus 1 with refinement): pass k runs `done` from
  // (k - 1) units to k units by the grid blocks evaluated, the refinement the last unit by its
  // likelihood evaluations (the nested models' maxima it needs first hold `done` at the start of
  // that unit). A search stopped through it returns Stopped() and leaves the
  // model's previous fit, and the optimal model, as they were; so does a search that fails
  // (out of memory, or a thread starter that throws anything but std::system_error), with an
  // error naming the model and the reason.
  Status EstimateModel(ModelFamily family, int p, int passes, EstimationObserver& observer,
                       const EstimateOptions& options = {}, const Progress& progress = {});

  const ModelFit& Fit(ModelFamily family, int p) const;
  // The criteria of a computed model.
  double AIC(ModelFamily family, int p) const;
  double SC(ModelFamily family, int p) const;

  // Sets OptimalOrder and OptimalFamily by SelectOptimalModel over the fits computed so far;
  // OptimalOrder 0 (kNoOptimalModel) when none of them is admissible.
  void ChooseOptimalModel();
  int OptimalOrder() const { return optimal_.Order; }
  ModelFamily OptimalFamily() const { return optimal_.Family; }

  // N, the number of quotes, as a floating-point number.
  double QuoteCount() const { return quoteCount_; }
  // The simple returns r_1 .. r_{n-1} (ComputeReturns).
  std::span<const double> Returns() const { return returns_; }

 private:
  ModelFit& MutableFit(ModelFamily family, int p);
  // The maximum of a model nested in a larger one, as a start of the larger one's refinement:
  // the best point of a refinement from the variance-targeted point and the maxima of the models
  // nested in it, remembered for the series and options. It depends on the model, the series and
  // the options only, never on the fits stored so far. Stopped when `progress` asks to stop;
  // nothing when the model has none.
  Result<std::optional<CoefficientLine>> NestedMaximum(ModelFamily family, int p,
                                                        const Progress& progress);
  // The starts a refinement of the model takes from its nested models, after `grid`.
  Result<std::vector<CoefficientLine>> RefinementStarts(ModelFamily family, int p,
                                                        const CoefficientLine& grid,
                                                        const Progress& progress);
  // The refinement of the model from the grid's point in `fit`, which it completes; `progress`
  // is the refinement's unit. Stopped when asked to stop.
  Status Refine(ModelFit& fit, const Progress& progress);
  // EstimateModel after its settings are checked; may throw.
  Status Search(ModelFamily family, int p, int passes, EstimationObserver& observer,
                const EstimateOptions& options, const Progress& progress);

  double quoteCount_ = 0;
  ModelOptions modelOptions_;
  std::vector<double> returns_;
  std::vector<double> padded_ = std::vector<double>(Presample, 0.0);
  std::array<ModelFit, FitCount> fits_{};
  // The nested-model maxima computed for this series (NestedMaximum), by model.
  std::array<std::optional<std::optional<CoefficientLine>>, FitCount> nestedMaxima_{};
  OptimalModel optimal_;
};

}  // namespace krv
