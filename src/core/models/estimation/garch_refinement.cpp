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

// Likelihood evaluations per optimiser run of the composed model, whose line is up to twice as
// long as an ARCH / GARCH one.
constexpr int kMaxModelEvaluations = 600;

// The composed model over the scaled returns r / sqrt(s). The optimiser's variables y are the
// scaled line but for GJR, whose gamma_j is replaced by a_j = c_j + gamma_j.
struct ModelProblem {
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

double NegativeModelLogLikelihood(unsigned count, const double* y, double* gradient,
                                  void* data) {
  auto& problem = *static_cast<ModelProblem*>(data);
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
void ModelBounds(const ModelSpec& spec, std::vector<double>& lower, std::vector<double>& upper) {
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

bool MaximiseModel(ModelProblem& problem, std::vector<double>& y) {
  const auto count = static_cast<unsigned>(y.size());
  std::vector<double> lower, upper;
  ModelBounds(problem.spec, lower, upper);
  for (unsigned k = 0; k < count; ++k) y[k] = std::clamp(y[k], lower[k], upper[k]);
  nlopt_opt optimizer = nlopt_create(NLOPT_LD_SLSQP, count);
  problem.optimizer = optimizer;
  nlopt_set_lower_bounds(optimizer, lower.data());
  nlopt_set_upper_bounds(optimizer, upper.data());
  nlopt_set_min_objective(optimizer, NegativeModelLogLikelihood, &problem);
  nlopt_set_ftol_abs(optimizer, 0);
  nlopt_set_xtol_rel(optimizer, 1e-14);
  nlopt_set_maxeval(optimizer, kMaxModelEvaluations);
  double minimum = 0;
  nlopt_optimize(optimizer, y.data(), &minimum);
  nlopt_destroy(optimizer);
  problem.optimizer = nullptr;
  return !problem.progress->stopped;
}

// The variance-targeted start of the composed model in the optimiser's coordinates.
std::vector<double> ModelVarianceTargetedStart(const ModelSpec& spec, double scaledMean) {
  const ParameterLayout layout = spec.Layout();
  const std::vector<double> base = VarianceTargetedStart(
      spec.Family == ModelFamily::ARCH ? ModelFamily::ARCH : ModelFamily::GARCH, spec.Order);
  std::vector<double> y(layout.Count, 0.0);
  std::copy(base.begin(), base.end(), y.begin());
  if (layout.Gamma >= 0) {
    for (int j = 1; j <= spec.Order; ++j) y[layout.Gamma + j - 1] = y[j];  // gamma_j = 0
  }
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

int ModelRefinementBudget(int starts) { return (starts + 1) * kMaxModelEvaluations; }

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

  ProgressState state{progress, ModelRefinementBudget(static_cast<int>(starts.size()))};
  ModelProblem problem{scaled, spec, layout, static_cast<double>(n - 1), &state};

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
  points.push_back(ModelVarianceTargetedStart(spec, total / static_cast<double>(n - 1) / root));
  std::vector<double> lower, upper;
  ModelBounds(spec, lower, upper);
  for (std::vector<double>& y : points) {
    consider(y);
    first = false;
    // A start that gives no valid likelihood is left out; the others are moved into the bounds
    // (a rounding below a_j >= 0) by MaximiseModel.
    const bool startValid =
        std::isfinite(NegativeModelLogLikelihood(count, y.data(), nullptr, &problem));
    if (state.stopped) {
      result.Stopped = true;
      return result;
    }
    if (!startValid) continue;
    if (!MaximiseModel(problem, y)) {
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
