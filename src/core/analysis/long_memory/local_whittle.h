#pragma once

#include <span>

#include "core/result.h"

namespace krv {

// The local Whittle (Gaussian semiparametric) estimate of the memory parameter d (Robinson,
// "Gaussian semiparametric estimation of long range dependence", Annals of Statistics 1995;
// Kuensch 1987). With I_j the periodogram at lambda_j = 2 pi j / n, j = 1 .. m (core
// periodogram.h), d minimises
//   R(d) = log( (1/m) sum_j lambda_j^(2d) I_j ) - (2d/m) sum_j log lambda_j
// over [-0.5, 1] (stationary anti-persistence to the unit root), found by Brent's method
// (Boost.Math brent_find_minima, to half the double mantissa, about 1.5e-8 in d) after locating
// the smallest R on a grid of step 0.05 so that Brent starts in the basin of the global minimum.
// The asymptotic standard error is 1 / (2 sqrt m) (Robinson 1995, theorem 2; gretl's fractint
// reports it). Its finite-sample form, from the objective's expected curvature,
// 1 / (2 sqrt(sum_j v_j^2)), v_j = log j - mean log j, tends to it but is 9 % larger at m = 89
// (n = 1000, alpha = 0.65), where the asymptotic one gives the test of d = 0 a size of 7.8 %
// instead of 5 % on white noise. Both take the ordinates as independent, which conditional
// heteroskedasticity breaks (a GARCH(1,1) with persistence 0.98: 9-11 % rejections). The test
// and the interval use the sandwich form of the same variance with the ordinates' correlation
// under the estimated volatility path (periodogram.h's coherence rho):
//   se^2 = sum_j sum_k v_j v_k C_jk / (4 (sum_j v_j^2)^2),  C_jj = 1,  C_jk = rho(k - j),
// equal to the finite-sample form to O(1/n) for i.i.d. series. z = d / se is standard normal when
// d = 0, and the 95 % interval is d -+ 1.959964 se. H = d + 1/2.
// `AtBound` marks a minimum at an end of the search interval, where the interval is not valid.
struct LocalWhittleEstimate {
  int Bandwidth = 0;         // m
  double D = 0;              // the estimate of d
  double StandardError = 0;              // the robust one, of the test and interval
  double FiniteSampleStandardError = 0;  // 1 / (2 sqrt(sum_j v_j^2))
  double AsymptoticStandardError = 0;    // 1 / (2 sqrt m)
  double Objective = 0;      // R(d) at the estimate
  bool AtBound = false;
};

// The search interval for d.
inline constexpr double kLocalWhittleLowestD = -0.5;
inline constexpr double kLocalWhittleHighestD = 1.0;

// The estimate from the periodogram I_1 .. I_m of a series of length n (m = periodogram.size()
// >= 3) and its volatility coherence rho(1 .. m - 1); without a coherence StandardError is the
// finite-sample one. An error when an ordinate is not positive and finite.
Result<LocalWhittleEstimate> EstimateLocalWhittle(std::span<const double> periodogram, int n,
                                                  std::span<const double> coherence = {});

// The objective R(d) itself, for a check of the minimum.
double LocalWhittleObjective(std::span<const double> periodogram, int n, double d);

}  // namespace krv
