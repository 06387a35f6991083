/*
 * Tests a series for long memory by the range of its centred partial sums, scaled by a long-run
 * variance with Bartlett weights. The lag is the caller's or is derived from the first
 * autocorrelation. The scaled range is then placed in the distribution of a Brownian bridge's
 * range, with the upper tail summed separately for precision.
 */
#include "core/analysis/long_memory/lo_modified_rs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace krv {

double BrownianBridgeRangeDistribution(double v) {
  if (!(v > 0)) return 0;
  // Below v = 0.25 F is under 1e-30 while the series' terms cancel to that size: 0.
  if (v < 0.25) return 0;
  long double sum = 0;
  for (int k = 1; k < 10000; ++k) {
    const long double k2v2 = static_cast<long double>(k) * k * v * v;
    const long double term = (1 - 4 * k2v2) * std::exp(-2 * k2v2);
    sum += term;
    // A term is also zero where 4 k^2 v^2 = 1, so smallness alone is not enough: at v = 0.5 the
    // first term vanishes, and stopping there would give 1 instead of nearly 0.
    if (std::fabs(term) < 1e-20L && 4 * k2v2 > 1) break;
  }
  const double f = static_cast<double>(1 + 2 * sum);
  return std::clamp(f, 0.0, 1.0);
}

namespace {

// 1 - F(v) summed directly, which keeps its precision where F(v) rounds to 1.
double UpperTail(double v) {
  if (v < 1) return 1 - BrownianBridgeRangeDistribution(v);
  long double sum = 0;
  for (int k = 1; k < 100; ++k) {
    const long double k2v2 = static_cast<long double>(k) * k * v * v;
    const long double term = (4 * k2v2 - 1) * std::exp(-2 * k2v2);
    sum += term;
    // From v = 1 on every term is positive and falling, so its size alone can end the sum.
    if (term < 1e-30L) break;
  }
  return std::clamp(static_cast<double>(2 * sum), 0.0, 1.0);
}

}  // namespace

int AndrewsBartlettLag(int n, double rho) {
  // Also catches NaN, and keeps 1 - r2 from being zero below.
  if (!(std::fabs(rho) < 1)) return n - 1;
  const double r2 = rho * rho;
  const double a = 4 * r2 / ((1 - r2) * (1 - r2));
  const double q = std::floor(1.1447 * std::cbrt(a * n));
  // Compared as a double, before the cast could overflow. For n = 1000 and rho = 0.5, a = 1.78 and
  // q = 13.
  if (!(q < n - 1)) return n - 1;
  return static_cast<int>(q);
}

Result<LoModifiedRs> ComputeLoModifiedRs(std::span<const double> x, std::optional<int> lag) {
  const int n = static_cast<int>(x.size());
  if (n < 2) return Error{"Lo's modified R/S needs at least two values."};
  if (lag && (*lag < 0 || *lag > n - 1))
    return Error{"The lag of Lo's modified R/S must lie between 0 and " + std::to_string(n - 1) +
                 "."};
  long double total = 0;
  for (double value : x) total += value;
  const double mean = static_cast<double>(total / n);
  std::vector<double> centred(x.size());
  for (int t = 0; t < n; ++t) centred[t] = x[t] - mean;
  // Starting at 0 counts the empty sum as part of the path.
  long double partial = 0, highest = 0, lowest = 0;
  for (double value : centred) {
    partial += value;
    highest = std::max(highest, partial);
    lowest = std::min(lowest, partial);
  }
  auto autocovariance = [&](int j) {
    long double sum = 0;
    for (int t = j; t < n; ++t) sum += static_cast<long double>(centred[t]) * centred[t - j];
    // Dividing by n, not n - j, goes with the Bartlett weights to keep the variance from turning
    // negative, apart from rounding.
    return sum / n;
  };
  const long double g0 = autocovariance(0);
  if (!(g0 > 0)) return Error{"The series has no variance."};
  LoModifiedRs result;
  // A given lag wins, even 0, which leaves the variance at g0.
  result.Lag = lag ? *lag : AndrewsBartlettLag(n, static_cast<double>(autocovariance(1) / g0));
  long double variance = g0;
  for (int j = 1; j <= result.Lag; ++j)
    variance += 2 * (1 - static_cast<long double>(j) / (result.Lag + 1)) * autocovariance(j);
  if (!(variance > 0)) return Error{"The long-run variance of the series is not positive."};
  result.Range = static_cast<double>(highest - lowest);
  result.LongRunVariance = static_cast<double>(variance);
  result.V = static_cast<double>((highest - lowest) / std::sqrt(variance * n));
  result.Distribution = BrownianBridgeRangeDistribution(result.V);
  // Doubles the smaller tail, so an unusually narrow range counts as much as a wide one.
  result.PValue = std::min(1.0, 2 * std::min(result.Distribution, UpperTail(result.V)));
  return result;
}

}  // namespace krv
