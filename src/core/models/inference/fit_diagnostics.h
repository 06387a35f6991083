#pragma once

#include <span>

#include "core/result.h"

namespace krv {

// One test statistic and its p-value. Defined is false when the sample cannot give it (too few
// values for the lags, or no variation); Statistic and P are then 0.
struct TestOutcome {
  bool Defined = false;
  double Statistic = 0;
  double P = 0;
};

// Tests of the standardised residuals z_t = e_t / sqrt(h_t) of a fitted model, e_t = r_t - mu the
// residuals of its mean (the returns themselves with a zero mean).
struct ResidualDiagnostics {
  int Count = 0;            // m, the number of residuals
  TestOutcome LjungBox10;   // Q(10) of z
  TestOutcome LjungBox20;   // Q(20) of z
  TestOutcome SquaredLjungBox10;  // Q(10) of z^2
  TestOutcome SquaredLjungBox20;  // Q(20) of z^2
  TestOutcome JarqueBera;   // normality of z
};

// Ljung-Box statistic of the series x_1 .. x_m for lags 1 .. L, mean-centred,
//   Q = m (m + 2) sum_k rho_k^2 / (m - k),  rho_k = sum_t (x_t - xbar)(x_{t-k} - xbar) / sum_t (x_t - xbar)^2,
// with the p-value of chi-square with L degrees of freedom (G. M. Ljung and G. E. P. Box, "On a
// measure of lack of fit in time series models", 1978). Undefined when m <= L or the series is
// constant.
TestOutcome LjungBoxTest(std::span<const double> x, int lags);

// The portmanteau tests of z_t = returns[i] / standardDeviations[i] and of z_t^2 at 10 and 20
// lags, and Jarque and Bera's normality test of z,
//   JB = m / 6 (S^2 + (K - 3)^2 / 4),  S = mu3 / mu2^1.5,  K = mu4 / mu2^2,
// with the biased central moments mu_k = sum (z - zbar)^k / m and the p-value of chi-square with
// 2 degrees of freedom (C. M. Jarque and A. K. Bera, "A test for normality of observations and
// regression residuals", 1987). Fails with a message when the two series differ in length, are
// empty, or a standard deviation is not positive.
Result<ResidualDiagnostics> DiagnoseResiduals(std::span<const double> returns,
                                              std::span<const double> standardDeviations);

}  // namespace krv
