#include "core/garch_refinement.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace krv {
namespace {

constexpr int kMaxEvaluations = 400;  // likelihood evaluations per optimiser run

// The progress of one refinement over all its optimiser runs: the caller's callback, the
// evaluations so far and whether the caller asked to stop.
struct ProgressState {
  const Progress& callback;
  std::int64_t budget;
  std::int64_t evaluations = 0;
  bool stopped = false;
};

// The optimiser works on x = (c0 / scale, c1 .. cp, b1 .. bp): c0 is of the order of a
// variance (1e-5) while the lag coefficients are of order 0.1, and SLSQP's steps and
// tolerances behave far better when the variables have similar magnitudes.
struct Problem {
  std::span<const double> padded;
  ModelFamily family;
  int p;
  double scale;
  ProgressState* progress;  // shared by every run of one refinement
  nlopt_opt optimizer = nullptr;
  // Derivatives of h[t] with respect to the variables, Presample + t rows of `count` values.
  std::vector<double> derivatives;
  std::vector<double> variances;
};

// -ln L without its constant (N/2) ln(2 pi), which moves no maximum, and its gradient, by the
// recursion
//   dh[t]/dc0 = 1 + sum_j b_j dh[t-j]/dc0,   dh[t]/dc_i = e[t-i] + sum_j b_j dh[t-j]/dc_i,
//   dh[t]/db_i = h[t-i] + sum_j b_j dh[t-j]/db_i,
//   d ln L = -1/2 sum_t (h[t] - e[t]) / h[t]^2 dh[t],
// with lags before t = 1 absent as in the likelihood. Invalid points (a lagged sum beyond the
// bound, a non-positive variance) get a huge value so that the optimiser backs off.
double NegativeLogLikelihood(unsigned count, const double* x, double* gradient, void* data) {
  auto& problem = *static_cast<Problem*>(data);
  ProgressState& state = *problem.progress;
  const std::int64_t done = std::min(state.evaluations, state.budget);
  if (!state.stopped && !ReportProgress(state.callback, done, state.budget)) {
    state.stopped = true;
  }
  ++state.evaluations;
  if (state.stopped) nlopt_force_stop(problem.optimizer);
  const int p = problem.p;
  const bool garch = problem.family == ModelFamily::GARCH;
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(problem.padded.size()) - Presample;
  const double* e = problem.padded.data() + Presample;
  double* h = problem.variances.data() + Presample;
  double* dh = problem.derivatives.data() + Presample * count;
  const double c0 = x[0] * problem.scale;
  const double* c = x;           // c[1] .. c[p]
  const double* b = x + p;       // b[1] .. b[p] for GARCH

  double sumLog = 0, sumRatio = 0;
  std::vector<double> slope(count, 0.0);
  for (std::ptrdiff_t t = 1; t < n; ++t) {
    double a = 0, g = 0;
    for (int j = 1; j <= p; ++j) a += c[j] * e[t - j];
    if (garch) {
      for (int j = 1; j <= p; ++j) g += b[j] * h[t - j];
    }
    if (std::fabs(a) > VarianceSumBound || std::fabs(g) > VarianceSumBound) {
      if (gradient != nullptr) std::fill(gradient, gradient + count, 0.0);
      return HUGE_VAL;
    }
    const double variance = c0 + a + g;
    if (!(variance > 0)) {
      if (gradient != nullptr) std::fill(gradient, gradient + count, 0.0);
      return HUGE_VAL;
    }
    h[t] = variance;
    sumLog += std::log(variance);
    sumRatio += e[t] / variance;
    if (gradient == nullptr) continue;
    double* row = dh + t * count;
    row[0] = problem.scale;
    for (int i = 1; i <= p; ++i) row[i] = e[t - i];
    if (garch) {
      for (int i = 1; i <= p; ++i) row[p + i] = h[t - i];
      for (int j = 1; j <= p; ++j) {
        const double* lagged = dh + (t - j) * count;
        for (unsigned k = 0; k < count; ++k) row[k] += b[j] * lagged[k];
      }
    }
    const double weight = (variance - e[t]) / (variance * variance);
    for (unsigned k = 0; k < count; ++k) slope[k] += weight * row[k];
  }
  if (gradient != nullptr) {
    for (unsigned k = 0; k < count; ++k) gradient[k] = slope[k] / 2;
  }
  return sumLog / 2 + sumRatio / 2;
}

// The problem of one model over `padded`, with its work arrays allocated.
Problem MakeProblem(std::span<const double> padded, ModelFamily family, int p, double scale,
                     ProgressState& progress) {
  Problem problem{padded, family, p, scale, &progress, nullptr, {}, {}};
  problem.variances.assign(padded.size(), 0.0);
  problem.derivatives.assign(padded.size() * CoefficientCount(family, p), 0.0);
  return problem;
}

// Runs SLSQP from x (in the optimiser's variables) and leaves its final point in x. Returns
// false when stopped.
bool Maximise(Problem& problem, std::vector<double>& x) {
  const auto count = static_cast<unsigned>(x.size());
  std::vector<double> lower(count, 0.0);
  lower[0] = 1e-12;  // c0 stays positive
  nlopt_opt optimizer = nlopt_create(NLOPT_LD_SLSQP, count);
  problem.optimizer = optimizer;
  nlopt_set_lower_bounds(optimizer, lower.data());
  nlopt_set_min_objective(optimizer, NegativeLogLikelihood, &problem);
  nlopt_set_ftol_rel(optimizer, 1e-15);
  nlopt_set_xtol_rel(optimizer, 1e-12);
  nlopt_set_maxeval(optimizer, kMaxEvaluations);
  double minimum = 0;
  nlopt_optimize(optimizer, x.data(), &minimum);
  nlopt_destroy(optimizer);
  return !problem.progress->stopped;
}

}  // namespace

int RefinementBudget(int p) { return p > 1 ? 3 * kMaxEvaluations : kMaxEvaluations; }

RefinedCoefficients RefineCoefficients(std::span<const double> padded, ModelFamily family,
                                        int p, std::span<const double> c,
                                        std::span<const double> b, double startLnL,
                                        const Progress& progress) {
  RefinedCoefficients result;
  result.LnL = startLnL;
  for (int j = 0; j <= p; ++j) result.C[j] = c[j];
  const bool garch = family == ModelFamily::GARCH;
  if (garch) {
    for (int j = 1; j <= p; ++j) result.B[j] = b[j - 1];
  }
  if (padded.size() < Presample + 2 || !(c[0] > 0)) return result;

  const int count = CoefficientCount(family, p);
  ProgressState state{progress, RefinementBudget(p)};
  Problem problem = MakeProblem(padded, family, p, c[0], state);

  // Two starts: the grid's point, and for p > 1 the order-1 model's local maximum reached from
  // the grid point with the weights of all lags moved to lag 1 (c1 + .. + cp, b1 + .. + bp),
  // padded with zero weights for lags 2 .. p. The likelihood of the higher orders has separate
  // local maxima, such as one that puts the variance weight on lag 2 where the data want it on
  // lag 1, and the grid's coarse first pass often lands near the wrong one; the second start
  // keeps the larger model at or above what the order-1 model reaches.
  std::vector<std::vector<double>> starts(1, std::vector<double>(count));
  std::vector<double>& grid = starts[0];
  grid[0] = 1;
  for (int j = 1; j <= p; ++j) grid[j] = c[j];
  if (garch) {
    for (int j = 1; j <= p; ++j) grid[p + j] = b[j - 1];
  }
  if (p > 1) {
    Problem orderOne = MakeProblem(padded, family, 1, c[0], state);
    std::vector<double> collapsed(CoefficientCount(family, 1), 0.0);
    collapsed[0] = 1;
    for (int j = 1; j <= p; ++j) collapsed[1] += c[j];
    if (garch) {
      for (int j = 1; j <= p; ++j) collapsed[2] += b[j - 1];
    }
    if (!Maximise(orderOne, collapsed)) {
      result.Stopped = true;
      return result;
    }
    std::vector<double> expanded(count, 0.0);
    expanded[0] = collapsed[0];
    expanded[1] = collapsed[1];
    if (garch) expanded[p + 1] = collapsed[2];
    starts.push_back(expanded);
  }

  std::vector<double> variances(padded.size());
  for (std::vector<double>& x : starts) {
    if (!Maximise(problem, x)) {
      result.Stopped = true;
      return result;
    }
    // Judge the optimiser's point by the likelihood itself; keep the best point so far unless
    // this one is better.
    std::array<double, MaxModelOrder + 1> refinedC{}, refinedB{};
    refinedC[0] = x[0] * problem.scale;
    for (int j = 1; j <= p; ++j) refinedC[j] = x[j];
    if (garch) {
      for (int j = 1; j <= p; ++j) refinedB[j] = x[p + j];
    }
    const Likelihood refined = GarchLogLikelihood(
        padded, family, p, std::span<const double>(refinedC.data(), p + 1),
        garch ? std::span<const double>(refinedB.data() + 1, p) : std::span<const double>(),
        variances);
    if (refined.Valid && refined.LnL > result.LnL) {
      result.LnL = refined.LnL;
      result.C = refinedC;
      result.B = refinedB;
      result.Moved = true;
    }
  }
  return result;
}

}  // namespace krv
