#include "core/models/estimation/garch_refinement.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/models/likelihood/likelihood_derivatives.h"
#include "core/models/likelihood/model_likelihood.h"

namespace krv {
namespace {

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

// Likelihood evaluations per optimiser run.
constexpr int kMaxEvaluations = 600;

// The model over the scaled returns r / sqrt(s). The optimiser's variables y are the scaled line
// but for GJR, whose gamma_j is replaced by a_j = c_j + gamma_j.
struct Problem {
  std::span<const double> scaled;
  ModelSpec spec;
  ParameterLayout layout;
  double returns;  // n - 1
  ProgressState* progress;
  nlopt_opt optimizer = nullptr;

  // The scaled line of the optimiser's point y.
  std::vector<double> Line(const double* y) const {
    std::vector<double> x(y, y + layout.Count);
    if (layout.Gamma >= 0) {
      for (int j = 1; j <= spec.Order; ++j) x[layout.Gamma + j - 1] -= x[j];
    }
    return x;
  }
  // The optimiser's point of a scaled line.
  std::vector<double> Point(std::span<const double> x) const {
    std::vector<double> y(x.begin(), x.begin() + layout.Count);
    if (layout.Gamma >= 0) {
      for (int j = 1; j <= spec.Order; ++j) y[layout.Gamma + j - 1] += y[j];
    }
    return y;
  }
  // The gradient in y from the gradient in the line: d/dc_j gains -d/dgamma_j.
  void PointGradient(std::span<const double> lineGradient, double* gradient) const {
    for (int m = 0; m < layout.Count; ++m) gradient[m] = lineGradient[m];
    if (layout.Gamma >= 0) {
      for (int j = 1; j <= spec.Order; ++j) gradient[j] -= lineGradient[layout.Gamma + j - 1];
    }
  }
};

// -ln L per return over the scaled returns, and its gradient in y. Invalid points get a huge
// value so that the optimiser backs off.
double NegativeLogLikelihood(unsigned count, const double* y, double* gradient, void* data) {
  auto& problem = *static_cast<Problem*>(data);
  ProgressState& state = *problem.progress;
  const std::int64_t done = std::min(state.evaluations, state.budget);
  if (!state.stopped && !ReportProgress(state.callback, done, state.budget)) {
    state.stopped = true;
  }
  ++state.evaluations;
  if (state.stopped && problem.optimizer != nullptr) nlopt_force_stop(problem.optimizer);
  const std::vector<double> x = problem.Line(y);
  const LikelihoodDerivatives value = ModelLogLikelihood(
      problem.scaled, problem.spec, x,
      gradient != nullptr ? DerivativeOrder::Gradient : DerivativeOrder::Value);
  if (!value.Valid || !std::isfinite(value.LnL)) {
    if (gradient != nullptr) std::fill(gradient, gradient + count, 0.0);
    return HUGE_VAL;
  }
  if (gradient != nullptr) {
    problem.PointGradient(value.Gradient, gradient);
    for (unsigned k = 0; k < count; ++k) gradient[k] = -gradient[k] / problem.returns;
  }
  return -value.LnL / problem.returns;
}

// The bounds of the optimiser's variables.
void Bounds(const ModelSpec& spec, std::vector<double>& lower, std::vector<double>& upper) {
  const ParameterLayout layout = spec.Layout();
  lower.assign(layout.Count, 0.0);
  upper.assign(layout.Count, HUGE_VAL);
  lower[0] = kLowestScaledC0;
  if (layout.Mu >= 0) lower[layout.Mu] = -HUGE_VAL;
  if (layout.Nu >= 0) {
    const bool t = spec.Options.Density == InnovationDensity::StudentT;
    lower[layout.Nu] = t ? MinStudentShape : MinGedShape;
    upper[layout.Nu] = t ? MaxStudentShape : MaxGedShape;
  }
}

// Runs SLSQP from y and leaves its final point in y. Returns false when stopped.
bool Maximise(Problem& problem, std::vector<double>& y) {
  const auto count = static_cast<unsigned>(y.size());
  std::vector<double> lower, upper;
  Bounds(problem.spec, lower, upper);
  for (unsigned k = 0; k < count; ++k) y[k] = std::clamp(y[k], lower[k], upper[k]);
  nlopt_opt optimizer = nlopt_create(NLOPT_LD_SLSQP, count);
  problem.optimizer = optimizer;
  nlopt_set_lower_bounds(optimizer, lower.data());
  nlopt_set_upper_bounds(optimizer, upper.data());
  nlopt_set_min_objective(optimizer, NegativeLogLikelihood, &problem);
  nlopt_set_ftol_abs(optimizer, 0);
  nlopt_set_xtol_rel(optimizer, 1e-14);
  nlopt_set_maxeval(optimizer, kMaxEvaluations);
  double minimum = 0;
  nlopt_optimize(optimizer, y.data(), &minimum);
  nlopt_destroy(optimizer);
  problem.optimizer = nullptr;
  return !problem.progress->stopped;
}

// The variance-targeted start in the optimiser's coordinates: the lag weights spread evenly
// (summing to 0.3 for ARCH, 0.05 + 0.9 for GARCH and GJR, gamma_j = 0), c0 / s such that the
// unconditional variance is the sample variance, the mean return and the start shape.
std::vector<double> VarianceTargetedStart(const ModelSpec& spec, double scaledMean) {
  const ParameterLayout layout = spec.Layout();
  const int p = spec.Order;
  const bool garch = layout.B >= 0;
  const double cWeight = garch ? 0.05 : 0.3;
  const double bWeight = garch ? 0.9 : 0.0;
  std::vector<double> y(layout.Count, 0.0);
  y[0] = 1 - cWeight - bWeight;
  for (int j = 1; j <= p; ++j) y[j] = cWeight / p;
  for (int j = 0; garch && j < p; ++j) y[layout.B + j] = bWeight / p;
  for (int j = 0; layout.Gamma >= 0 && j < p; ++j) y[layout.Gamma + j] = y[j + 1];
  if (layout.Mu >= 0) y[layout.Mu] = scaledMean;
  if (layout.Nu >= 0) y[layout.Nu] = StartShape(spec.Options.Density);
  return y;
}

}  // namespace

double StartShape(InnovationDensity density) {
  switch (density) {
    case InnovationDensity::StudentT: return 8;
    case InnovationDensity::GED: return 1.5;
    case InnovationDensity::Normal: break;
  }
  return 0;
}

bool ReturnsAreDegenerate(std::span<const double> returns, const ModelOptions& options) {
  if (options.HasMean()) {
    return std::all_of(returns.begin(), returns.end(),
                       [&](double r) { return r == returns.front(); });
  }
  return std::all_of(returns.begin(), returns.end(), [](double r) { return r * r == 0; });
}

int RefinementBudget(int starts) { return (starts + 1) * kMaxEvaluations; }

RefinedCoefficients RefineModel(std::span<const double> returns, const ModelSpec& spec,
                                std::span<const CoefficientLine> starts,
                                const Progress& progress) {
  const ParameterLayout layout = spec.Layout();
  const int count = layout.Count;
  const auto n = static_cast<std::ptrdiff_t>(returns.size()) + 1;
  RefinedCoefficients result;
  result.LnL = -HUGE_VAL;
  if (n < 2 || ReturnsAreDegenerate(returns, spec.Options)) return result;

  double sum = 0, total = 0;
  for (const double r : returns) {
    sum += r * r;
    total += r;
  }
  const double scale = sum / static_cast<double>(n - 1);
  const double root = std::sqrt(scale);
  std::vector<double> scaled(returns.begin(), returns.end());
  for (double& r : scaled) r /= root;

  ProgressState state{progress, RefinementBudget(static_cast<int>(starts.size()))};
  Problem problem{scaled, spec, layout, static_cast<double>(n - 1), &state};

  // The line of the returns from the optimiser's point, and back.
  const auto lineOf = [&](const std::vector<double>& y) {
    const std::vector<double> x = problem.Line(y.data());
    CoefficientLine line{};
    std::copy(x.begin(), x.end(), line.begin());
    line[0] *= scale;
    if (layout.Mu >= 0) line[layout.Mu] *= root;
    return line;
  };
  const auto pointOf = [&](const CoefficientLine& line) {
    std::vector<double> x(line.begin(), line.begin() + count);
    x[0] /= scale;
    if (layout.Mu >= 0) x[layout.Mu] /= root;
    return problem.Point(x);
  };

  bool first = true;
  std::vector<double> best;
  const auto consider = [&](const std::vector<double>& y) {
    const CoefficientLine line = lineOf(y);
    const LikelihoodDerivatives value = ModelLogLikelihood(
        returns, spec, std::span<const double>(line.data(), count), DerivativeOrder::Value);
    if (!value.Valid || !std::isfinite(value.LnL) || !(value.LnL > result.LnL)) return;
    result.LnL = value.LnL;
    result.Line = line;
    result.Moved = !first;
    best = y;
  };

  std::vector<std::vector<double>> points;
  for (const CoefficientLine& start : starts) points.push_back(pointOf(start));
  points.push_back(VarianceTargetedStart(spec, total / static_cast<double>(n - 1) / root));
  std::vector<double> lower, upper;
  Bounds(spec, lower, upper);
  for (std::vector<double>& y : points) {
    consider(y);
    first = false;
    // A start that gives no valid likelihood is left out; the others are moved into the bounds
    // (a rounding below a_j >= 0) by Maximise.
    const bool startValid =
        std::isfinite(NegativeLogLikelihood(count, y.data(), nullptr, &problem));
    if (state.stopped) {
      result.Stopped = true;
      return result;
    }
    if (!startValid) continue;
    if (!Maximise(problem, y)) {
      result.Stopped = true;
      return result;
    }
    consider(y);
  }
  if (best.empty()) return result;

  // The maximum test on the per-return gradient in the optimiser's coordinates.
  const LikelihoodDerivatives slope =
      ModelLogLikelihood(scaled, spec, problem.Line(best.data()), DerivativeOrder::Gradient);
  if (!slope.Valid) return result;
  std::vector<double> gradient(count);
  problem.PointGradient(slope.Gradient, gradient.data());
  result.Converged = true;
  for (int m = 0; m < count; ++m) {
    const double g = gradient[m] / static_cast<double>(n - 1);
    const bool atLower = std::isfinite(lower[m]) &&
                         best[m] - lower[m] <= kBoundTolerance * std::max(1.0, std::fabs(lower[m]));
    const bool atUpper =
        std::isfinite(upper[m]) && upper[m] - best[m] <= kBoundTolerance * std::fabs(upper[m]);
    result.AtBound[m] = atLower || atUpper;
    const bool stationary = atLower   ? g <= kGradientTolerance
                            : atUpper ? g >= -kGradientTolerance
                                      : std::fabs(g) <= kGradientTolerance;
    result.Converged = result.Converged && stationary;
  }
  return result;
}

}  // namespace krv
