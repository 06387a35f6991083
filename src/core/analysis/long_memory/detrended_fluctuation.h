#pragma once

#include <span>
#include <vector>

#include "core/progress.h"
#include "core/result.h"

namespace krv {

// Detrended fluctuation analysis of order p = 1 or 2 (Peng et al., "Mosaic organization of DNA
// nucleotides", Phys. Rev. E 1994; order 2 and the boxes from both ends as in Kantelhardt et al.,
// Physica A 2001). The profile Y_k = sum_{t<=k} (x_t - mean), k = 1 .. n, is cut into
// N_s = floor(n / s) boxes of s values from the start and N_s boxes from the end; in each box the
// least-squares polynomial of order p in the position is removed, and
//   F(s) = sqrt( (1 / (2 N_s s)) sum over the 2 N_s boxes of the squared residuals ).
// The box sizes are spaced by a factor 10^(1/8) (duplicates after rounding dropped) from
// s_min = 10 (order 1) or 16 (order 2) to s_max = floor(n / 4). The slope of the least-squares
// line of log F(s) on log s (natural logarithms) is the raw exponent alpha.
//
// The OLS interval of that slope does not hold its coverage (the points are strongly dependent),
// so the interval comes from a calibration: the mean mu(n, H) and the standard deviation
// sd(n, H) of alpha over fractional Gaussian noise of length n and Hurst exponent H (Davies-
// Harte, 600 series per cell, n = 128 .. 65536 by powers of two, H = 0.05 .. 0.95 by 0.05,
// interpolated linearly in log2 n and H; bench/dfa_calibration.cpp made the table). The 95 %
// interval for H is the confidence belt {H : |alpha - mu(n, H)| <= 1.959964 sd(n, H)} (Neyman),
// found by bisection on the grid's H range; the estimate H is the H with mu(n, H) = alpha (alpha
// corrected for its bias); the test of H = 1/2 is z = (alpha - mu(n, 1/2)) / sd(n, 1/2), two-
// sided against the standard normal. An end of the belt outside [0.05, 0.95] is reported at the
// grid's end, and `Clamped` is set.
// The calibration is Gaussian; conditional heteroskedasticity widens the spread of alpha (a
// GARCH(1,1) with persistence 0.98 gives the test 8-9 % rejections at 5 %). The caller may pass
// a heteroskedasticity factor k >= 1 that multiplies sd(n, H) in the belt and the test; the
// long-memory table passes the ratio of local Whittle's robust to its finite-sample standard
// error from the same series (local_whittle.h), which measures how far the volatility path
// correlates the low-frequency periodogram that the large boxes of DFA see. k = 1 is the plain
// calibration.
struct DetrendedFluctuation {
  int Order = 1;
  std::vector<int> BoxSizes;          // s
  std::vector<double> LogBoxSize;     // log s
  std::vector<double> LogFluctuation; // log F(s)
  double Slope = 0;                   // alpha, the raw slope
  double Intercept = 0;               // of the fitted line log F = Intercept + Slope log s
  double H = 0;                       // the calibrated estimate
  double Lower = 0, Upper = 0;        // the 95 % interval for H
  double Statistic = 0;               // z of the test of H = 1/2
  double PValue = 0;
  double Heteroskedasticity = 1;      // k, the factor on sd(n, H)
  bool Clamped = false;
};

// The smallest series DFA accepts.
inline constexpr int kDfaMinimumLength = 128;

// The analysis of x at order 1 or 2 (n >= kDfaMinimumLength). `progress` is called with
// (k, sizes) before each box size k and may stop the computation (core/progress.h). An error
// for a series without variance.
Result<DetrendedFluctuation> AnalyseDetrendedFluctuation(std::span<const double> x, int order,
                                                         const Progress& progress = {},
                                                         double heteroskedasticity = 1);

// The raw slope alpha alone, without the calibration (for the calibration itself and tests).
Result<DetrendedFluctuation> FitDetrendedFluctuation(std::span<const double> x, int order,
                                                     const Progress& progress = {});

// The box sizes used for n values at `order`.
std::vector<int> DfaBoxSizes(int n, int order);

// The calibrated mean and standard deviation of alpha at (n, H).
struct DfaMoments {
  double Mean = 0, Deviation = 0;
};
DfaMoments DfaCalibratedMoments(int order, double n, double hurst);

}  // namespace krv
