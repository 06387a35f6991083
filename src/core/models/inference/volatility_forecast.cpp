/*
 * Carries a fitted variance recursion past the last return and turns each step's variance into a
 * standard deviation and, for a whole fit, into 1 % and 5 % return quantiles. ForecastFit sends
 * non-GJR fits with default options to ForecastVolatility, which works on the raw returns, and
 * runs a fuller recursion over the residuals for the rest. Both go forward in time and store each
 * new variance, since later steps read it as a lag. Mismatched or empty series and a horizon out
 * of range come back as an Error before any variance is computed.
 */
#include "core/models/inference/volatility_forecast.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/models/likelihood/innovation_density.h"

namespace krv {

Result<VolatilityForecast> ForecastVolatility(std::span<const double> returns,
                                              std::span<const double> standardDeviations,
                                              ModelFamily family, int p,
                                              std::span<const double> c,
                                              std::span<const double> b, int horizon) {
  assert(p >= 1 && p <= MaxModelOrder);
  if (returns.empty() || returns.size() != standardDeviations.size()) {
    return Error{"A volatility forecast needs the returns and their fitted standard deviations."};
  }
  if (horizon < 1 || horizon > MaxForecastHorizon) {
    return Error{"The forecast horizon must be from 1 to " + std::to_string(MaxForecastHorizon) +
                 " steps."};
  }
  const bool garch = family == ModelFamily::GARCH;
  const auto last = static_cast<std::ptrdiff_t>(returns.size());  // T
  // The expected squared return and the variance of steps first .. T + horizon, the p steps
  // before T + 1 that the first forecast can reach and the forecast itself; steps before 1 are
  // absent.
  const std::ptrdiff_t first = std::max<std::ptrdiff_t>(1, last - p + 1);
  // Step s sits at index s - first. With T = 100, p = 2 and horizon = 3, first is 99 and the 5
  // elements cover steps 99 to 103.
  std::vector<double> expectedSquare(last + horizon + 1 - first);
  std::vector<double> variance(last + horizon + 1 - first);
  for (std::ptrdiff_t s = first; s <= last; ++s) {
    expectedSquare[s - first] = returns[s - 1] * returns[s - 1];
    variance[s - first] = standardDeviations[s - 1] * standardDeviations[s - 1];
  }
  VolatilityForecast forecast;
  forecast.StandardDeviations.reserve(horizon);
  for (std::ptrdiff_t s = last + 1; s <= last + horizon; ++s) {
    double h = c[0];
    // The index stays in range: s is at least T + 1 and j at most p, and the test s - j >= 1
    // covers a series shorter than p.
    for (int j = 1; j <= p && s - j >= 1; ++j) h += c[j] * expectedSquare[s - j - first];
    if (garch) {
      for (int j = 1; j <= p && s - j >= 1; ++j) h += b[j - 1] * variance[s - j - first];
    }
    // The expected square of a future return is its variance, so both arrays take h for the steps
    // that follow.
    variance[s - first] = expectedSquare[s - first] = h;
    forecast.StandardDeviations.push_back(std::sqrt(h));
  }
  double persistence = 0;
  for (int j = 1; j <= p; ++j) persistence += c[j] + (garch ? b[j - 1] : 0.0);
  // Strictly below 1 keeps the divisor positive. With c0 = 0.1, c1 = 0.1 and b1 = 0.8 the sum is
  // 0.9 and the level is sqrt(0.1 / 0.1) = 1.
  if (persistence < 1) {
    forecast.HasUnconditionalLevel = true;
    forecast.UnconditionalStandardDeviation = std::sqrt(c[0] / (1 - persistence));
  }
  return forecast;
}

namespace {

// Fills the 1 % and 5 % quantiles of the return of every forecast step.
void AddValueAtRisk(VolatilityForecast& forecast, const ModelFit& fit) {
  // These quantiles belong to an innovation of unit variance, so one pair serves every step once
  // scaled by its deviation. A shape outside the density's domain gives NaN, which carries into
  // both lists.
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
  if (fit.Family != ModelFamily::GJR && fit.Options.IsDefault()) {
    Result<VolatilityForecast> forecast =
        ForecastVolatility(fitted.Returns, fitted.StandardDeviations, fit.Family, p, fit.Cs(),
                           fit.Bs(), horizon);
    if (forecast) AddValueAtRisk(forecast.value(), fit);
    return forecast;
  }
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
  const auto last = static_cast<std::ptrdiff_t>(residuals.size());  // T
  // Step s = 1 .. T + horizon: the squared residual (or its expectation) weighted by its lag's
  // asymmetric weight, and the variance.
  const auto gammaOf = [&](int j) { return gamma.empty() ? 0.0 : gamma[j - 1]; };
  // Here the index is the step itself and element 0 stays unused: T = 3 and horizon = 2 need 6
  // elements.
  std::vector<double> variance(last + horizon + 1);
  for (std::ptrdiff_t s = 1; s <= last; ++s) {
    variance[s] = fitted.StandardDeviations[s - 1] * fitted.StandardDeviations[s - 1];
  }
  // The term of lag j at step s: (c_j + gamma_j [e_s < 0]) e_s^2 for s <= T, and its
  // expectation (c_j + gamma_j / 2) h_s beyond T or (with the sample start) before 1.
  const auto arch = [&](int j, std::ptrdiff_t s) {
    if (s < 1) return sampleStart ? (c[j] + gammaOf(j) / 2) * meanSquare : 0.0;
    // variance[s] is already filled, because the forecast loop goes forward and asks only for
    // steps before its own.
    if (s > last) return (c[j] + gammaOf(j) / 2) * variance[s];
    const double e = residuals[s - 1];
    // With c_j = 0.05 and gamma_j = 0.1, a residual of -2 adds 0.15 * 4 = 0.6, while one of 2 adds
    // 0.05 * 4 = 0.2.
    return (c[j] + (e < 0 ? gammaOf(j) : 0.0)) * (e * e);
  };
  const auto garch = [&](int j, std::ptrdiff_t s) {
    if (s < 1) return sampleStart ? b[j - 1] * meanSquare : 0.0;
    return b[j - 1] * variance[s];
  };
  VolatilityForecast forecast;
  forecast.StandardDeviations.reserve(horizon);
  for (std::ptrdiff_t s = last + 1; s <= last + horizon; ++s) {
    double h = c[0];
    for (int j = 1; j <= p; ++j) h += arch(j, s - j);
    for (int j = 1; j <= p && !b.empty(); ++j) h += garch(j, s - j);
    variance[s] = h;
    forecast.StandardDeviations.push_back(std::sqrt(h));
  }
  double persistence = 0;
  for (int j = 1; j <= p; ++j) {
    // gamma_j counts half, as it does in arch for future steps, so that the level below is the
    // fixed point of this recursion.
    persistence += c[j] + gammaOf(j) / 2 + (b.empty() ? 0.0 : b[j - 1]);
  }
  if (persistence < 1) {
    forecast.HasUnconditionalLevel = true;
    forecast.UnconditionalStandardDeviation = std::sqrt(c[0] / (1 - persistence));
  }
  AddValueAtRisk(forecast, fit);
  return forecast;
}

}  // namespace krv
