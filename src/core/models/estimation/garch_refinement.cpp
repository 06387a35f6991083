#include "core/models/estimation/garch_refinement.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/models/likelihood/likelihood_derivatives.h"

namespace krv {
namespace {

constexpr int kMaxEvaluations = 400;  // likelihood evaluations per optimiser run
// The lowest c0 / s the optimiser may reach; c0 must stay positive.
constexpr double kLowestScaledC0 = 1e-12;
// A scaled coefficient this close to its lower bound is at it. The scaled coefficients are of
// order 1, so this is a test relative to the coefficient's own scale.
constexpr double kBoundTolerance = 1e-8;
// The largest gradient of ln L per return, in the scaled coordinates, at a maximum. SLSQP's
// last steps leave far less; a search that ran out of evaluations on a flat ridge leaves more.
constexpr double kGradientTolerance = 1e-4;

// The progress of one refinement over all its optimiser runs.
struct ProgressState {
  const Progress& callback;
  std::int64_t budget;
  std::int64_t evaluations = 0;
  bool stopped = false;
};

// One model over the scaled squared returns e / s.
struct Problem {
  std::span<const double> scaled;  // padded like PadSquaredReturns
  ModelFamily family;
  int p;
  int count;
  double returns;  // n - 1, the number of terms of ln L
  ProgressState* progress;
  nlopt_opt optimizer = nullptr;
};

// -ln L per return over the scaled returns, and its gradient. Invalid points get a huge value
// so that the optimiser backs off.
double NegativeLogLikelihood(unsigned count, const double* x, double* gradient, void* data) {
  auto& problem = *static_cast<Problem*>(data);
  ProgressState& state = *problem.progress;
  const std::int64_t done = std::min(state.evaluations, state.budget);
  if (!state.stopped && !ReportProgress(state.callback, done, state.budget)) {
    state.stopped = true;
  }
  ++state.evaluations;
  if (state.stopped) nlopt_force_stop(problem.optimizer);
  const LikelihoodDerivatives value = DifferentiateLogLikelihood(
      problem.scaled, problem.family, problem.p, std::span<const double>(x, count),
      gradient != nullptr ? DerivativeOrder::Gradient : DerivativeOrder::Value);
  if (!value.Valid || !std::isfinite(value.LnL)) {
    if (gradient != nullptr) std::fill(gradient, gradient + count, 0.0);
    return HUGE_VAL;
  }
  if (gradient != nullptr) {
    for (unsigned k = 0; k < count; ++k) gradient[k] = -value.Gradient[k] / problem.returns;
  }
  return -value.LnL / problem.returns;
}

std::vector<double> LowerBounds(int count) {
  std::vector<double> lower(count, 0.0);
  lower[0] = kLowestScaledC0;
  return lower;
}

// Runs SLSQP from x and leaves its final point in x. Returns false when stopped.
bool Maximise(Problem& problem, std::vector<double>& x) {
  const auto count = static_cast<unsigned>(x.size());
  const std::vector<double> lower = LowerBounds(problem.count);
  for (unsigned k = 0; k < count; ++k) x[k] = std::max(x[k], lower[k]);
  nlopt_opt optimizer = nlopt_create(NLOPT_LD_SLSQP, count);
  problem.optimizer = optimizer;
  nlopt_set_lower_bounds(optimizer, lower.data());
  nlopt_set_min_objective(optimizer, NegativeLogLikelihood, &problem);
  nlopt_set_ftol_abs(optimizer, 0);
  nlopt_set_xtol_rel(optimizer, 1e-14);
  nlopt_set_maxeval(optimizer, kMaxEvaluations);
  double minimum = 0;
  nlopt_optimize(optimizer, x.data(), &minimum);
  nlopt_destroy(optimizer);
  return !problem.progress->stopped;
}

// The variance-targeted start in scaled coordinates: the lag weights spread evenly, c0 / s such
// that the unconditional variance is the sample variance.
std::vector<double> VarianceTargetedStart(ModelFamily family, int p) {
  const bool garch = family == ModelFamily::GARCH;
  std::vector<double> x(CoefficientCount(family, p), 0.0);
  const double cWeight = garch ? 0.05 : 0.3;
  const double bWeight = garch ? 0.9 : 0.0;
  for (int j = 1; j <= p; ++j) x[j] = cWeight / p;
  if (garch) {
    for (int j = 1; j <= p; ++j) x[p + j] = bWeight / p;
  }
  x[0] = 1 - cWeight - bWeight;
  return x;
}

}  // namespace

int RefinementBudget(int starts) { return (starts + 1) * kMaxEvaluations; }

bool ReturnsAreConstant(std::span<const double> padded) {
  return std::all_of(padded.begin(), padded.end(), [](double e) { return e == 0; });
}

RefinedCoefficients RefineCoefficients(std::span<const double> padded, ModelFamily family,
                                        int p, std::span<const CoefficientLine> starts,
                                        const Progress& progress) {
  const int count = CoefficientCount(family, p);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(padded.size()) - Presample;
  RefinedCoefficients result;
  result.LnL = -HUGE_VAL;
  if (n < 2 || ReturnsAreConstant(padded)) return result;

  double sum = 0;
  for (std::ptrdiff_t t = 1; t < n; ++t) sum += padded[Presample + t];
  const double scale = sum / static_cast<double>(n - 1);
  std::vector<double> scaled(padded.begin(), padded.end());
  for (double& e : scaled) e /= scale;

  ProgressState state{progress, RefinementBudget(static_cast<int>(starts.size()))};
  Problem problem{scaled, family, p, count, static_cast<double>(n - 1), &state};
  std::vector<double> variances(padded.size());

  // Judges a point by the likelihood itself and keeps it when it is the best so far.
  bool first = true;
  std::vector<double> best;
  const auto consider = [&](const std::vector<double>& x) {
    CoefficientLine line{};
    line[0] = x[0] * scale;
    for (int m = 1; m < count; ++m) line[m] = x[m];
    const Likelihood value = GarchLogLikelihood(
        padded, family, p, std::span<const double>(line.data(), p + 1),
        std::span<const double>(line.data() + p + 1, family == ModelFamily::GARCH ? p : 0),
        variances);
    if (!value.Valid || !(value.LnL > result.LnL)) return;
    result.LnL = value.LnL;
    result.Line = line;
    result.Moved = !first;
    best = x;
  };

  std::vector<std::vector<double>> points;
  for (const CoefficientLine& start : starts) {
    std::vector<double> x(count);
    x[0] = start[0] / scale;
    for (int m = 1; m < count; ++m) x[m] = start[m];
    points.push_back(std::move(x));
  }
  points.push_back(VarianceTargetedStart(family, p));
  for (std::vector<double>& x : points) {
    consider(x);
    first = false;
    const bool startValid = std::isfinite(NegativeLogLikelihood(count, x.data(), nullptr, &problem));
    if (!startValid) continue;
    if (!Maximise(problem, x)) {
      result.Stopped = true;
      return result;
    }
    consider(x);
  }
  if (best.empty()) return result;

  // The maximum test, on the per-return gradient in the scaled coordinates.
  const LikelihoodDerivatives slope =
      DifferentiateLogLikelihood(scaled, family, p, best, DerivativeOrder::Gradient);
  if (!slope.Valid) return result;
  const std::vector<double> lower = LowerBounds(count);
  result.Converged = true;
  for (int m = 0; m < count; ++m) {
    result.AtBound[m] = best[m] - lower[m] <= kBoundTolerance;
    const double gradient = slope.Gradient[m] / static_cast<double>(n - 1);
    const bool stationary = result.AtBound[m] ? gradient <= kGradientTolerance
                                              : std::fabs(gradient) <= kGradientTolerance;
    result.Converged = result.Converged && stationary;
  }
  return result;
}

}  // namespace krv
