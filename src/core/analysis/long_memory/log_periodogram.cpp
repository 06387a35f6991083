#include "core/analysis/long_memory/log_periodogram.h"

#include <cassert>
#include <cmath>
#include <numbers>

#include "core/analysis/long_memory/periodogram.h"

namespace krv {

Result<LogPeriodogramEstimate> EstimateLogPeriodogram(std::span<const double> periodogram, int n,
                                                      int bandwidth) {
  assert(bandwidth >= 1 && static_cast<std::size_t>(bandwidth) <= periodogram.size());
  LogPeriodogramEstimate estimate;
  estimate.Bandwidth = bandwidth;
  for (int j = 1; j <= bandwidth; ++j) {
    const double ordinate = periodogram[j - 1];
    if (!(ordinate > 0)) continue;
    const double half = std::numbers::pi * j / n;
    const double sine = std::sin(half);
    estimate.Regressor.push_back(std::log(4 * sine * sine));
    estimate.LogOrdinate.push_back(std::log(ordinate));
  }
  const std::size_t used = estimate.Regressor.size();
  if (used < 3) return Error{"The series has no variance at the low frequencies."};
  long double meanX = 0, meanY = 0;
  for (std::size_t i = 0; i < used; ++i) {
    meanX += estimate.Regressor[i];
    meanY += estimate.LogOrdinate[i];
  }
  meanX /= used;
  meanY /= used;
  long double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < used; ++i) {
    const long double dx = estimate.Regressor[i] - meanX;
    sxx += dx * dx;
    sxy += dx * (estimate.LogOrdinate[i] - meanY);
  }
  const long double slope = sxy / sxx;
  estimate.D = static_cast<double>(-slope);
  estimate.Intercept = static_cast<double>(meanY - slope * meanX);
  estimate.StandardError = std::numbers::pi / std::sqrt(6 * static_cast<double>(sxx));
  estimate.AsymptoticStandardError = std::numbers::pi / std::sqrt(24.0 * bandwidth);
  return estimate;
}

Result<LogPeriodogramEstimate> EstimateLogPeriodogram(std::span<const double> x, int bandwidth) {
  const std::vector<double> periodogram = Periodogram(x, bandwidth);
  return EstimateLogPeriodogram(periodogram, static_cast<int>(x.size()), bandwidth);
}

}  // namespace krv
