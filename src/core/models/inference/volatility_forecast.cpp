#include "core/models/inference/volatility_forecast.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <string>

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
    for (int j = 1; j <= p && s - j >= 1; ++j) h += c[j] * expectedSquare[s - j - first];
    if (garch) {
      for (int j = 1; j <= p && s - j >= 1; ++j) h += b[j - 1] * variance[s - j - first];
    }
    variance[s - first] = expectedSquare[s - first] = h;
    forecast.StandardDeviations.push_back(std::sqrt(h));
  }
  double persistence = 0;
  for (int j = 1; j <= p; ++j) persistence += c[j] + (garch ? b[j - 1] : 0.0);
  if (persistence < 1) {
    forecast.HasUnconditionalLevel = true;
    forecast.UnconditionalStandardDeviation = std::sqrt(c[0] / (1 - persistence));
  }
  return forecast;
}

}  // namespace krv
