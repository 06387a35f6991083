/*
 * Fits a least-squares line to the log ordinates and takes the negated slope as d. The overload
 * for a series forms the periodogram and the coherence and hands both to the overload that does
 * the fit. That one starts from the error for independent ordinates and, when a coherence is
 * given, replaces the reported error with one that adds the covariances between pairs of
 * ordinates.
 */
#include "core/analysis/long_memory/log_periodogram.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <vector>
#include <algorithm>

#include "core/analysis/long_memory/periodogram.h"

namespace krv {

double Dilogarithm(double x) {
  // The negated test sends NaN to 0 as well as zero and negative arguments.
  if (!(x > 0)) return 0;
  // Handled before the reflection, where log1p(-1) is infinite and its product with log(1) = 0
  // would be NaN.
  if (x >= 1) return std::numbers::pi * std::numbers::pi / 6;
  // The reflected argument is below 0.5, so the recursion goes one level deep: 0.9 is computed
  // from 0.1.
  if (x > 0.5)  // Euler's reflection keeps the series short.
    return std::numbers::pi * std::numbers::pi / 6 - std::log(x) * std::log1p(-x) -
           Dilogarithm(1 - x);
  double sum = 0, power = 1;
  for (int k = 1; k < 200; ++k) {
    power *= x;
    const double term = power / (static_cast<double>(k) * k);
    sum += term;
    // For x up to 0.5 each power at least halves, so this stops after about 50 terms at worst,
    // well before the loop limit.
    if (term < 1e-18 * sum) break;
  }
  return sum;
}

Result<LogPeriodogramEstimate> EstimateLogPeriodogram(std::span<const double> periodogram, int n,
                                                      int bandwidth,
                                                      std::span<const double> coherence) {
  assert(bandwidth >= 1 && static_cast<std::size_t>(bandwidth) <= periodogram.size());
  LogPeriodogramEstimate estimate;
  estimate.Bandwidth = bandwidth;
  // Remembers the frequency number of each kept ordinate, since positions close up when one is
  // skipped. If j = 2 is dropped, positions 0 and 1 hold j = 1 and 3, and the pair must read
  // coherence[1], which is rho(2).
  std::vector<int> used_index;
  for (int j = 1; j <= bandwidth; ++j) {
    const double ordinate = periodogram[j - 1];
    if (!(ordinate > 0)) continue;
    used_index.push_back(j);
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
  estimate.FiniteSampleStandardError = std::numbers::pi / std::sqrt(6 * static_cast<double>(sxx));
  estimate.StandardError = estimate.FiniteSampleStandardError;
  if (!coherence.empty()) {
    assert(coherence.size() + 1 >= static_cast<std::size_t>(bandwidth));
    // The diagonal part: each log ordinate has variance pi^2 / 6. With zero coherence the result
    // is sqrt(sxx pi^2 / 6) / sxx, the finite-sample error again.
    long double quadratic = sxx * (std::numbers::pi * std::numbers::pi / 6);
    for (std::size_t i = 0; i < used; ++i) {
      const long double ai = estimate.Regressor[i] - meanX;
      long double row = 0;
      for (std::size_t k = i + 1; k < used; ++k)
        row += (estimate.Regressor[k] - meanX) *
               Dilogarithm(coherence[used_index[k] - used_index[i] - 1]);
      quadratic += 2 * ai * row;
    }
    estimate.StandardError = static_cast<double>(std::sqrt(std::max(quadratic, 0.0L)) / sxx);
  }
  // Uses the requested bandwidth, even when zero ordinates were skipped.
  estimate.AsymptoticStandardError = std::numbers::pi / std::sqrt(24.0 * bandwidth);
  return estimate;
}

Result<LogPeriodogramEstimate> EstimateLogPeriodogram(std::span<const double> x, int bandwidth) {
  const std::vector<double> periodogram = Periodogram(x, bandwidth);
  // Two of the m ordinates lie at most m - 1 frequencies apart, so m - 1 lags cover each pair.
  const std::vector<double> coherence = VolatilityCoherence(x, bandwidth - 1);
  return EstimateLogPeriodogram(periodogram, static_cast<int>(x.size()), bandwidth, coherence);
}

}  // namespace krv
