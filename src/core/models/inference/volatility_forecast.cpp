/*
 * Rolls the variance recursion of a fitted model forward past the end of its sample and turns the
 * path into standard deviations and return quantiles. ForecastFit keeps fitted and forecast
 * variances in one array, so a new step finds its lags there whichever side of the sample end they
 * fall on. Steps must therefore be computed in ascending order, and AddValueAtRisk runs last
 * because it reads the finished deviations.
 */
#include "core/models/inference/volatility_forecast.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/models/likelihood/innovation_density.h"

namespace krv {

namespace {

// Fills the 1 % and 5 % quantiles of the return of every forecast step.
void AddValueAtRisk(VolatilityForecast& forecast, const ModelFit& fit) {
  // One quantile per level serves every step, as only the deviation changes with the horizon. A
  // shape outside the density's domain gives NaN here and so in every entry.
  const double q1 = InnovationQuantile(fit.Options.Density, 0.01, fit.Nu);
  const double q5 = InnovationQuantile(fit.Options.Density, 0.05, fit.Nu);
  forecast.Quantile1.clear();
  forecast.Quantile5.clear();
  for (const double deviation : forecast.StandardDeviations) {
    forecast.Quantile1.push_back(fit.Mu + deviation * q1);
    forecast.Quantile5.push_back(fit.Mu + deviation * q5);
  }
}

}  // namespace

Result<VolatilityForecast> ForecastFit(const ConditionalVolatility& fitted, const ModelFit& fit,
                                       int horizon) {
  const int p = fit.Order;
  const std::vector<double>& residuals = fitted.Residuals;
  if (residuals.empty() || residuals.size() != fitted.StandardDeviations.size()) {
    return Error{"A volatility forecast needs the returns and their fitted standard deviations."};
  }
  if (horizon < 1 || horizon > MaxForecastHorizon) {
    return Error{"The forecast horizon must be from 1 to " + std::to_string(MaxForecastHorizon) +
                 " steps."};
  }
  const std::span<const double> c = fit.Cs(), b = fit.Bs(), gamma = fit.Gammas();
  const bool sampleStart = fit.Options.Start == VarianceStart::Sample;
  double meanSquare = 0;
  for (const double e : residuals) meanSquare += e * e;
  meanSquare /= static_cast<double>(residuals.size());
  // Signed, because s - j drops below 1 when the order exceeds the sample: T = 2, s = 3, j = 4
  // gives -1.
  const auto last = static_cast<std::ptrdiff_t>(residuals.size());  // T
  // The variance of step s = 1 .. T + horizon at element s - 1: fitted up to T, forecast beyond.
  const auto gammaOf = [&](int j) { return gamma.empty() ? 0.0 : gamma[j - 1]; };
  std::vector<double> variance(last + horizon);
  for (std::ptrdiff_t s = 1; s <= last; ++s) {
    variance[s - 1] = fitted.StandardDeviations[s - 1] * fitted.StandardDeviations[s - 1];
  }
  // The term of lag j at step s: (c_j + gamma_j [e_s < 0]) e_s^2 for s <= T, and its
  // expectation (c_j + gamma_j / 2) h_s beyond T or (with the sample start) before 1.
  const auto arch = [&](int j, std::ptrdiff_t s) {
    // Tested first, since s - 1 would index before the start of both arrays.
    if (s < 1) return sampleStart ? (c[j] + gammaOf(j) / 2) * meanSquare : 0.0;
    if (s > last) return (c[j] + gammaOf(j) / 2) * variance[s - 1];
    const double e = residuals[s - 1];
    return (c[j] + (e < 0 ? gammaOf(j) : 0.0)) * (e * e);
  };
  const auto garch = [&](int j, std::ptrdiff_t s) {
    if (s < 1) return sampleStart ? b[j - 1] * meanSquare : 0.0;
    return b[j - 1] * variance[s - 1];
  };
  VolatilityForecast forecast;
  forecast.StandardDeviations.reserve(horizon);
  // With T = 100 and p = 2, step 102 takes lag 1 from the forecast variance of 101 and lag 2 from
  // the residual of 100.
  for (std::ptrdiff_t s = last + 1; s <= last + horizon; ++s) {
    double h = c[0];
    for (int j = 1; j <= p; ++j) h += arch(j, s - j);
    // An empty b must skip the loop, as garch indexes it unchecked.
    for (int j = 1; j <= p && !b.empty(); ++j) h += garch(j, s - j);
    variance[s - 1] = h;
    forecast.StandardDeviations.push_back(std::sqrt(h));
  }
  double persistence = 0;
  for (int j = 1; j <= p; ++j) {
    persistence += c[j] + gammaOf(j) / 2 + (b.empty() ? 0.0 : b[j - 1]);
  }
  // At 1 or above the division would give infinity or a negative variance. For example, c1 = 0.05,
  // gamma1 = 0.06 and b1 = 0.9 sum to 0.98, so c0 = 0.02 gives a level of 1.
  if (persistence < 1) {
    forecast.HasUnconditionalLevel = true;
    forecast.UnconditionalStandardDeviation = std::sqrt(c[0] / (1 - persistence));
  }
  AddValueAtRisk(forecast, fit);
  return forecast;
}

}  // namespace krv
