#pragma once

#include <span>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv {

// The aggregated variances of a series: for every block size m = 2 .. floor(Q/2) the series of
// Q elements is cut into B = floor(Q/m) consecutive blocks (the remainder at the end dropped)
// and VAR[m] is the sample variance (divisor B - 1) of the block means.
struct VariancePlot {
  int QuoteCount = 0;  // Q
  Interpretation DataInterpretation = Interpretation::SquaredReturn;
  // VAR[m] by block size, indices 0 and 1 unused (0). Extended precision: squared returns of a
  // jump from 1e-300 to 1e15 reach 1e670, beyond the double range.
  std::vector<long double> Variance;
  // The plotted value Y[m] = log10 VAR[m], or 0 where VAR[m] is 0; indices 0 and 1 unused (0).
  std::vector<double> LogVariance;

  int LargestBlockSize() const { return QuoteCount / 2; }
};

// The interpreted series z_1 .. z_Q (element 0 holds z_1) of Q quotes: the quotes themselves, or
// for the return interpretations a 0 in place of the first quote's missing return followed by
// r_i, r_i^2 or |r_i| of the simple returns r_i = (x_{i+1} - x_i) / x_i.
std::vector<long double> VarianceSeries(std::span<const double> quotes,
                                        Interpretation interpretation);

// VAR[m] and Y[m] for every block size m = 2 .. floor(Q/2) of the interpreted quotes. Block
// sums come from compensated prefix sums, so all block sizes together cost O(Q log Q); the
// variances agree with a block-by-block summation to about 1e-15 relative. Fewer than four
// quotes (no block size) give an error. The block sizes are split over the cores (the same
// bits as one thread). `progress` is called on the calling thread with (m - 1, floor(Q/2) - 1)
// for every block size m in order; when it returns false the computation returns Stopped()
// (core/progress.h).
Result<VariancePlot> ComputeVariancePlot(std::span<const double> quotes,
                                          Interpretation interpretation,
                                          const Progress& progress = {});

// The intercept C of the least-squares line of slope -1 (H = 0.5) through the points
// (log10 m, Y[m]) of the small block sizes: the mean of log10 m + Y[m] over m = 2 .. 50, or over
// m = 2 .. floor(Q/2) when fewer than 100 quotes leave no block size of 50. Y[m] stands for
// log10 VAR[m] so that a zero variance counts as the 0 it is drawn at, never as -infinity.
double ReferenceIntercept(const VariancePlot& plot);

}  // namespace krv
