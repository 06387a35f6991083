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
// Its finite-sample form, pi / sqrt(6 sum_j (X_j - mean X)^2) (fdGPH's sd.as), tends to it as
// sum (X_j - mean X)^2 / 4m -> 1 but is 9 % larger at m = 89 (n = 1000, alpha = 0.65), where
// the asymptotic one gives the test of d = 0 a size of 7 % instead of 5 % on white noise. Both
// take the log ordinates as independent, which conditional heteroskedasticity breaks: the
// ordinates of a GARCH(1,1) with persistence 0.98 are correlated over tens of frequencies and
// the test rejects in 8-9 % of its series. The test and the interval therefore use the
// heteroskedasticity-robust variance
//   se^2 = sum_j sum_k a_j a_k C_jk / (sum_j a_j^2)^2,  a_j = X_j - mean X,
//   C_jj = pi^2 / 6,  C_jk = Li2(rho(k - j)),
// with rho the volatility coherence of the series (periodogram.h: the covariance of the log
// ordinates of Gaussian innovations under the estimated volatility path); for i.i.d. series it
// equals the finite-sample form to O(1/n). z = d / se is standard normal when d = 0; the 95 %
// interval is d -+ 1.959964 se. H = d + 1/2.
struct LogPeriodogramEstimate {
  int Bandwidth = 0;              // m
  double D = 0;                   // the estimate of d
  double StandardError = 0;             // the robust one, of the test and interval
  double FiniteSampleStandardError = 0; // pi / sqrt(6 sum (X_j - mean X)^2)
  double AsymptoticStandardError = 0;   // pi / sqrt(24 m)
  double Intercept = 0;           // c of the fitted line
  std::vector<double> Regressor;  // X_j of the ordinates used
  std::vector<double> LogOrdinate;  // log I_j of the ordinates used
};

// The estimate from the series x at bandwidth m (3 <= m <= (n - 1) / 2). An error when fewer
// than three ordinates are positive (a constant series).
Result<LogPeriodogramEstimate> EstimateLogPeriodogram(std::span<const double> x, int bandwidth);

// The same from a periodogram already formed at lambda_1 .. lambda_m of a series of length n and
// its volatility coherence rho(1 .. m - 1); without a coherence StandardError is the
// finite-sample one.
Result<LogPeriodogramEstimate> EstimateLogPeriodogram(std::span<const double> periodogram, int n,
                                                      int bandwidth,
                                                      std::span<const double> coherence = {});

// The dilogarithm Li2(x) = sum_k x^k / k^2 for x in [0, 1].
double Dilogarithm(double x);

}  // namespace krv
