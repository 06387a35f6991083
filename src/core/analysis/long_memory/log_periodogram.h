#pragma once

#include <span>
#include <vector>

#include "core/result.h"

namespace krv {

// The log-periodogram estimate of the memory parameter d (Geweke and Porter-Hudak, "The
// estimation and application of long memory time series models", J. Time Series Analysis 1983).
// With I_j the periodogram at lambda_j = 2 pi j / n, j = 1 .. m (core periodogram.h), the least-
// squares line
//   log I_j = c + b X_j,   X_j = log(4 sin^2(lambda_j / 2)),
// gives d = -b; the ordinates with I_j = 0 are left out (as R's fracdiff::fdGPH does). Its
// asymptotic standard error is pi / sqrt(24 m) (Robinson 1995; Hurvich, Deo and Brodsky 1998).
// The test and the interval use the same limit in its finite-sample form,
//   se = pi / sqrt(6 sum_j (X_j - mean X)^2)
// (fdGPH's sd.as), which tends to pi / sqrt(24 m) as sum (X_j - mean X)^2 / 4m -> 1 but is 9 %
// larger at m = 89 (n = 1000, alpha = 0.65), where the asymptotic one gives a test of d = 0 a
// size of 7 % instead of 5 % on white noise. z = d / se is standard normal when d = 0; the 95 %
// interval is d -+ 1.959964 se. H = d + 1/2.
struct LogPeriodogramEstimate {
  int Bandwidth = 0;              // m
  double D = 0;                   // the estimate of d
  double StandardError = 0;       // pi / sqrt(6 sum (X_j - mean X)^2), of the test and interval
  double AsymptoticStandardError = 0;  // pi / sqrt(24 m)
  double Intercept = 0;           // c of the fitted line
  std::vector<double> Regressor;  // X_j of the ordinates used
  std::vector<double> LogOrdinate;  // log I_j of the ordinates used
};

// The estimate from the series x at bandwidth m (3 <= m <= (n - 1) / 2). An error when fewer
// than three ordinates are positive (a constant series).
Result<LogPeriodogramEstimate> EstimateLogPeriodogram(std::span<const double> x, int bandwidth);

// The same from a periodogram already formed at lambda_1 .. lambda_m of a series of length n.
Result<LogPeriodogramEstimate> EstimateLogPeriodogram(std::span<const double> periodogram, int n,
                                                      int bandwidth);

}  // namespace krv
