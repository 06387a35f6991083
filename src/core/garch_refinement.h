#pragma once

#include <array>
#include <span>

#include "core/garch_likelihood.h"
#include "core/progress.h"

namespace krv {

struct RefinedCoefficients {
  bool Stopped = false;  // the caller asked to stop; the other fields are not meaningful
  double LnL = 0;        // GarchLogLikelihood at C, B; never below the starting point's
  std::array<double, MaxModelOrder + 1> C{};  // c0 .. cp
  std::array<double, MaxModelOrder + 1> B{};  // B[1] .. B[p] for GARCH
  bool Moved = false;    // C, B differ from the starting point
};

// Maximises GarchLogLikelihood locally from a valid starting point (c0 .. cp in c, b1 .. bp in
// b) under the bounds c0 > 0, c_j >= 0, b_j >= 0. Uses NLopt's sequential quadratic programming
// (SLSQP; D. Kraft, "A software package for sequential quadratic programming", 1988) with the
// analytic gradient of the variance recursion, with a fixed evaluation budget and no time limit,
// so the result is reproducible. For p > 1 a second run starts from the order-1 model's local
// maximum, itself reached from the starting point with every lag's weight moved to lag 1. The
// returned point is the best of the start and the optimiser's
// points, judged by GarchLogLikelihood itself. `progress` is called at every evaluation with
// (evaluations so far, RefinementBudget(p)); when it returns false the refinement ends with
// Stopped.
RefinedCoefficients RefineCoefficients(std::span<const double> padded, ModelFamily family,
                                        int p, std::span<const double> c,
                                        std::span<const double> b, double startLnL,
                                        const Progress& progress);

// The most likelihood evaluations one RefineCoefficients of order p makes: a fixed budget per
// optimiser run, one run for p = 1 and three (the order-1 start and the two full runs) above.
int RefinementBudget(int p);

}  // namespace krv
