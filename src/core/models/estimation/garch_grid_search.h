#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "core/models/likelihood/garch_likelihood.h"
#include "core/progress.h"

namespace krv {

// The values of every searched coefficient in one pass of the grid, outermost loop first:
// b1 .. bp, c1 .. cp, c0 for GARCH(p,p); c1 .. cp, c0 for ARCH(p). The grid is the Cartesian
// product enumerated with c0 innermost; a point's index counts its place in that enumeration.
using GridAxes = std::vector<std::vector<double>>;

// The values low, low + step, low + 2 step, ... (each by adding step to the previous value) that
// do not exceed high. Empty when low > high; step must be positive. A step too small to change
// the value ends the axis after that value.
std::vector<double> AxisValues(double low, double high, double step);

// Number of points of the grid.
std::int64_t GridSize(const GridAxes& axes);

// The coefficients of grid point `index`: c0 .. cp into c and b1 .. bp into b (GARCH only).
void GridPoint(const GridAxes& axes, ModelFamily family, int p, std::int64_t index,
               std::span<double> c, std::span<double> b);

// Starts a thread running `work`, as std::thread's constructor does, and throws what that throws:
// std::system_error when the system cannot start one more thread. An empty starter is
// std::thread's constructor itself.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

// The longest series, in quotes, whose grid SearchGrid evaluates on the whole series.
inline constexpr int GridSearchLongestSeries = 49999;

struct GridSearchResult {
  bool Stopped = false;  // the caller asked to stop; nothing else is meaningful
  bool Found = false;    // some point had a valid likelihood (on the whole series)
  double LnL = 0;        // the ln L of the chosen point on the whole series
  std::int64_t Index = 0;  // the chosen point
};

// Evaluates GarchLogLikelihood at every point of the grid and returns the first point, in
// enumeration order, with the largest valid ln L. The points are evaluated in SIMD blocks spread
// over `threads` threads (0: as many as the work pays for, by PartsForWork): the calling thread
// and the program's worker pool, or the threads `startThread` starts when it is given. When no more threads can be started (std::system_error) the search goes on with those
// it has, down to the calling thread alone. The few points whose SIMD ln L lies within its
// rounding error of the largest are evaluated again by GarchLogLikelihood itself, and the choice
// and the returned ln L come from those exact values. So the result is that of evaluating every
// point with GarchLogLikelihood in enumeration order, whatever the thread count or timing.
// `progress` is called on the calling thread between its blocks with (blocks done, blocks), and
// with (blocks, blocks) between the second evaluations; once it returns false every thread stops
// after its current block and the search ends with Stopped.
// Any other exception, of `startThread` or of the work on any thread (std::bad_alloc), is
// rethrown on the calling thread once every thread of the search has ended.
// A series of more than GridSearchLongestSeries quotes is searched on a subsample: the point is
// chosen as above on its last GridSearchLongestSeries quotes, and its ln L is then evaluated
// once on the whole series, so a pass costs the grid's evaluations on 49 999 quotes and one on
// all of them, whatever the length. The subsample's maximum lies within its sampling error (a
// few hundredths in each coefficient) of the whole series'; the refinement that follows the
// passes (EstimateOptions::Refine) climbs to the whole series' maximum from there. Found is
// false when the chosen point is not valid on the whole series.
GridSearchResult SearchGrid(std::span<const double> padded, ModelFamily family, int p,
                             const GridAxes& axes, int threads, const Progress& progress,
                             const ThreadStarter& startThread = {});

}  // namespace krv
