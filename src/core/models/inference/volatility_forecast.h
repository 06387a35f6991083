#pragma once

#include <span>
#include <vector>

#include "core/models/inference/conditional_volatility.h"
#include "core/models/likelihood/garch_likelihood.h"
#include "core/result.h"

namespace krv {

inline constexpr int DefaultForecastHorizon = 20;
inline constexpr int MaxForecastHorizon = 10000;

// The conditional standard deviation a fitted model expects k = 1 .. K steps after the last
// return, and the level it tends to.
struct VolatilityForecast {
  std::vector<double> StandardDeviations;  // element k - 1: sqrt(h_{T+k}), T the last return
  // sum c_j + sum b_j < 1 (j >= 1): the forecast tends to sqrt(c0 / (1 - sum c_j - sum b_j)).
  bool HasUnconditionalLevel = false;
  double UnconditionalStandardDeviation = 0;
  // Value-at-Risk: element k - 1 holds the 1 % and the 5 % quantile of the return k steps ahead
  // under the fitted mean, the variance forecast and the innovation density,
  //   mu + sqrt(h_{T+k}) InnovationQuantile(alpha).
  // Filled by the forecast of a fit (ForecastFit); empty from ForecastVolatility.
  std::vector<double> Quantile1;
  std::vector<double> Quantile5;
};

// Forecasts the variance of the model with coefficients c0 .. cp (c) and b1 .. bp (b, empty for
// ARCH) after the returns r_1 .. r_T with their fitted conditional standard deviations
// (FitConditionalVolatility):
//   h_{T+k} = c0 + sum_j c_j E[r^2_{T+k-j}] (+ sum_j b_j h_{T+k-j} for GARCH),  k = 1 .. horizon,
// where E[r^2_s] is r_s^2 for s <= T and h_s beyond it, and lags before s = 1 are absent as in
// the likelihood. Fails with a message when the two series differ in length or are empty, or the
// horizon is not 1 .. MaxForecastHorizon.
Result<VolatilityForecast> ForecastVolatility(std::span<const double> returns,
                                              std::span<const double> standardDeviations,
                                              ModelFamily family, int p,
                                              std::span<const double> c,
                                              std::span<const double> b, int horizon);

// The forecast of any fit after its fitted volatility (FitConditionalVolatility of the fit), with
// its Value-at-Risk: ARCH and GARCH with the default options forecast by ForecastVolatility;
// every other model by
//   h_{T+k} = c0 + sum_j (c_j + gamma_j [e_{T+k-j} < 0]) e^2_{T+k-j} + sum_j b_j h_{T+k-j}
// over the fitted residuals e_s = r_s - mu for s <= T, where a future step s > T enters with
// its expectation (c_j + gamma_j / 2) h_s; a lag before s = 1 is absent with the c0 start and
// the mean squared residual (for both e^2 and h, with the asymmetric term's expectation) with
// the sample start. The unconditional level needs sum_j (c_j + gamma_j / 2 + b_j) < 1.
// Fails as ForecastVolatility.
Result<VolatilityForecast> ForecastFit(const ConditionalVolatility& fitted, const ModelFit& fit,
                                       int horizon);

}  // namespace krv
