#include "core/analysis/robust_correlation_band.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/analysis/lagged_products.h"
#include "core/analysis/scaled_series.h"

namespace krv {

namespace {

constexpr double kNormalQuantile = 1.96;

// The squares of the deviations from the mean, scaled by a power of two so that the largest lies
// in [0.5, 1) (the band does not change with the scale of either series).
std::vector<double> ScaledSquares(std::span<const double> values, double& sumOfSquares) {
  const CentredSeries centred = CentreSeries(values);
  double largest = 0;
  for (double d : centred.Deviations) largest = std::max(largest, std::fabs(d));
  const int exponent = largest > 0 ? std::ilogb(largest) + 1 : 0;
  std::vector<double> squares(centred.Deviations.size());
  sumOfSquares = 0;
  for (std::size_t i = 0; i < squares.size(); ++i) {
    const double d = std::ldexp(centred.Deviations[i], -exponent);
    squares[i] = d * d;
    sumOfSquares += squares[i];
  }
  return squares;
}

}  // namespace

std::vector<double> ComputeRobustCorrelationBand(std::span<const double> now,
                                                 std::span<const double> earlier, int lags) {
  assert(now.size() == earlier.size());
  std::vector<double> widths(static_cast<std::size_t>(std::max(lags, 0)), 0.0);
  const int usable = std::min<int>(lags, static_cast<int>(now.size()));
  if (usable <= 0) return widths;
  double sumNow = 0, sumEarlier = 0;
  const std::vector<double> a = ScaledSquares(now, sumNow);
  const bool same = now.data() == earlier.data();
  const std::vector<double> b = same ? std::vector<double>() : ScaledSquares(earlier, sumEarlier);
  if (same) sumEarlier = sumNow;
  // Forward[k] = sum_t a[t] b[t-k]: `now` at t, `earlier` at t - k.
  const std::vector<double> products =
      same ? ComputeAutoLagProducts(a, usable, {}, 0).First
           : ComputeCrossLagProducts(a, b, usable).Forward;
  const double norm = std::sqrt(sumNow) * std::sqrt(sumEarlier);
  if (!(norm > 0)) return widths;
  for (int k = 0; k < usable; ++k)
    widths[static_cast<std::size_t>(k)] =
        kNormalQuantile * std::sqrt(std::max(products[static_cast<std::size_t>(k)], 0.0)) / norm;
  return widths;
}

}  // namespace krv
