#pragma once

#include <span>
#include <vector>

#include "core/models/inference/conditional_volatility.h"
#include "core/result.h"

namespace krv {

inline constexpr int DefaultForecastHorizon = 20;
inline constexpr int MaxForecastHorizon = 10000;

// The conditional standard deviation a fitted model expects k = 1 .. K steps after the last
// return, and the level it tends to.
struct VolatilityForecast {
  std::vector<double> StandardDeviations;  // element k - 1: sqrt(h_{T+k}), T the last return
  // sum_j (c_j + gamma_j / 2 + b_j) = w < 1: the forecast tends to sqrt(c0 / (1 - w)).
  bool HasUnconditionalLevel = false;
  double UnconditionalStandardDeviation = 0;
  // Value-at-Risk: element k - 1 holds the 1 % and the 5 % quantile of the return k steps ahead
  // under the fitted mean, the variance forecast and the innovation density,
  //   mu + sqrt(h_{T+k}) InnovationQuantile(alpha).
  std::vector<double> Quantile1;
  std::vector<double> Quantile5;
};

// The forecast of a fit after its fitted volatility (FitConditionalVolatility of the fit), with
// its Value-at-Risk:
//   h_{T+k} = c0 + sum_j (c_j + gamma_j [e_{T+k-j} < 0]) e^2_{T+k-j} + sum_j b_j h_{T+k-j},
// k = 1 .. horizon, over the fitted residuals e_s = r_s - mu for s <= T, where a future step
// s > T enters with its expectation (c_j + gamma_j / 2) h_s (gamma_j = 0 but for GJR, b_j = 0
// for ARCH); a lag before s = 1 is absent with the c0 start and the mean squared residual (for
// both e^2 and h, with the asymmetric term's expectation) with the sample start. The
// unconditional level needs sum_j (c_j + gamma_j / 2 + b_j) < 1. Fails with a message when the
// residuals and standard deviations differ in length or are empty, or the horizon is not
// 1 .. MaxForecastHorizon.
Result<VolatilityForecast> ForecastFit(const ConditionalVolatility& fitted, const ModelFit& fit,
                                       int horizon);

}  // namespace krv
