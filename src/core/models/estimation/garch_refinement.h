#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/models/likelihood/model_likelihood.h"
#include "core/models/likelihood/model_spec.h"
#include "core/progress.h"

namespace krv {

// The parameters of one model in the order of its line (ParameterLayout): c0, c1 .. cp, then
// b1 .. bp for GARCH and GJR, gamma1 .. gammap for GJR, mu, nu; entries past the count are 0.
using CoefficientLine = std::array<double, MaxParameterCount>;

struct RefinedCoefficients {
  bool Stopped = false;  // the caller asked to stop; the other fields are not meaningful
  double LnL = 0;        // ModelLogLikelihood at Line; never below the first start's
  CoefficientLine Line{};
  bool Moved = false;    // Line differs from the first start
  // The scaled gradient at Line vanishes within tolerance on every free coefficient and points
  // out of the bounds on every coefficient at a bound: Line is a maximum.
  bool Converged = false;
  // Which coefficients lie at the optimiser's own lower bound (0 for the lag weights, a tiny
  // multiple of the sample variance for c0), by a test relative to the coefficient's scale.
  std::array<bool, MaxParameterCount> AtBound{};
};

// Maximises the model's ln L (ModelLogLikelihood) over `returns` locally under c0 > 0,
// c_j >= 0, b_j >= 0, c_j + gamma_j >= 0 and the shape within the bounds of its density
// (MinStudentShape .. MaxStudentShape, MinGedShape .. MaxGedShape); mu is free. The optimiser
// works in coordinates scaled by the mean squared return s: it sees the returns divided by
// sqrt(s), c0 / s and mu / sqrt(s), and for GJR a_j = c_j + gamma_j in place of gamma_j, so that
// every variable is of order 1, the search behaves the same whatever the size of the returns,
// and every constraint is a bound. It starts from each of `starts` (lines of `spec`'s layout;
// the first is the grid's best point) and from the variance-targeted point (lag weights summing
// to 0.3 for ARCH, 0.05 + 0.9 for GARCH and GJR, spread evenly, gamma_j = 0, c0 = s (1 - their
// sum), mu the mean return, nu = 8 for Student t and 1.5 for GED), and keeps the best of the
// starts and the optimiser's points, judged by ModelLogLikelihood itself over the returns; a
// start that gives no valid likelihood is left out. It uses NLopt's sequential quadratic
// programming (SLSQP; D. Kraft, "A software package for sequential quadratic programming", 1988)
// with the gradient of ModelLogLikelihood and a fixed evaluation budget, so the result is
// reproducible. Converged is the maximum test in the optimiser's coordinates: AtBound of gamma_j
// means c_j + gamma_j = 0, and the shape may lie at either of its bounds. The returns must not
// be degenerate (ReturnsAreDegenerate). `progress` is called at every evaluation with
// (evaluations so far, RefinementBudget(starts.size())); when it returns false the refinement
// ends with Stopped.
RefinedCoefficients RefineModel(std::span<const double> returns, const ModelSpec& spec,
                                std::span<const CoefficientLine> starts,
                                const Progress& progress);

// The most likelihood evaluations RefineModel makes from `starts` starting points (one more run
// for the variance-targeted start).
int RefinementBudget(int starts);

// The start values of the mean and the shape: the mean return, and nu = 8 for Student t and
// 1.5 for GED (0 for the normal).
double StartShape(InnovationDensity density);

// No model of these options has a maximum on these returns: with a zero mean, every return is 0
// (or its square vanishes in double precision); with a constant mean, every return is equal.
bool ReturnsAreDegenerate(std::span<const double> returns, const ModelOptions& options);

}  // namespace krv
