/*
 * Measures long memory in a series from how fast its detrended partial sums spread as the box size
 * grows. The fit averages squared residuals over the boxes of each size and takes the slope of a
 * log-log line. The calibrated analysis runs that fit first, then inverts a table of slope means
 * and deviations at the series length to turn the slope into an estimate, an interval and a test.
 * An error or a stop in the fit is passed on before the table is read.
 */
#include "core/analysis/long_memory/detrended_fluctuation.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/analysis/long_memory/dfa_calibration.h"

namespace krv {
namespace {

constexpr double kZ975 = 1.959963984540054;

// The sum of squared residuals of the least-squares polynomial of order 1 or 2 through
// y_0 .. y_{s-1} at the positions u = t - (s - 1) / 2. On this symmetric grid 1, u and
// u^2 - (s^2 - 1) / 12 are orthogonal, so the residual sum is the centred sum of squares less
// one projection per term.
double BoxResidual(const double* y, int s, int order) {
  long double mean = 0;
  for (int t = 0; t < s; ++t) mean += y[t];
  mean /= s;
  const double centre = 0.5 * (s - 1);
  const double c = (static_cast<double>(s) * s - 1) / 12.0;
  long double squares = 0, linear = 0, quadratic = 0;
  for (int t = 0; t < s; ++t) {
    const double value = static_cast<double>(y[t] - mean);
    const double u = t - centre;
    squares += value * value;
    linear += u * value;
    quadratic += (u * u - c) * value;
  }
  const double ds = s;
  // uu and qq are the sums of u^2 and (u^2 - c)^2 over the box: s = 10 gives c = 8.25, uu = 82.5
  // and qq = 528. Order 2 needs s >= 3, or qq is zero.
  const double uu = ds * (ds * ds - 1) / 12.0;
  long double residual = squares - linear * linear / uu;
  if (order == 2) {
    const double qq = ds * (ds * ds - 1) * (ds * ds - 4) / 180.0;
    residual -= quadratic * quadratic / qq;
  }
  // Rounding in the subtractions can push a nearly perfect fit just below zero, and the caller
  // takes a logarithm.
  return std::max(0.0, static_cast<double>(residual));
}

// The line y = a + b x through the points by least squares.
void FitLine(const std::vector<double>& x, const std::vector<double>& y, double& a, double& b) {
  long double mx = 0, my = 0;
  for (std::size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
  mx /= x.size();
  my /= x.size();
  long double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  // Needs at least two different x, or sxx is zero; the shortest accepted series still gives three
  // box sizes.
  b = static_cast<double>(sxy / sxx);
  a = static_cast<double>(my - sxy / sxx * mx);
}

// erfc yields both tails directly, so a large |z| keeps its tiny p-value where 1 minus the
// distribution would round to zero.
double NormalTwoSided(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

}  // namespace

// Each size is rounded from its own power, so rounding errors do not build up. For n = 128, order
// 1 gives 10, 13, 18, 24, 32 and order 2 gives 16, 21, 28. The list is empty when n / 4 is below
// the smallest size.
std::vector<int> DfaBoxSizes(int n, int order) {
  const int smallest = order == 1 ? 10 : 16;
  const int largest = n / 4;
  std::vector<int> sizes;
  const double factor = std::pow(10.0, 1.0 / 8);
  for (int k = 0;; ++k) {
    const int s = static_cast<int>(std::lround(smallest * std::pow(factor, k)));
    if (s > largest) break;
    if (sizes.empty() || s != sizes.back()) sizes.push_back(s);
  }
  return sizes;
}

Result<DetrendedFluctuation> FitDetrendedFluctuation(std::span<const double> x, int order,
                                                     const Progress& progress) {
  assert(order == 1 || order == 2);
  const int n = static_cast<int>(x.size());
  if (n < kDfaMinimumLength)
    return Error{"Detrended fluctuation analysis needs at least " +
                 std::to_string(kDfaMinimumLength) + " values."};
  long double total = 0;
  for (double value : x) total += value;
  const double mean = static_cast<double>(total / n);
  std::vector<double> profile(x.size());
  long double partial = 0;
  bool varies = false;
  for (int t = 0; t < n; ++t) {
    partial += x[t] - mean;
    profile[t] = static_cast<double>(partial);
    // Compared exactly with the first value, because a rounded mean can leave tiny non-zero
    // deviations in a constant series.
    varies = varies || x[t] != x[0];
  }
  if (!varies) return Error{"The series has no variance."};
  DetrendedFluctuation result;
  result.Order = order;
  result.BoxSizes = DfaBoxSizes(n, order);
  const int count = static_cast<int>(result.BoxSizes.size());
  for (int k = 0; k < count; ++k) {
    if (!ReportProgress(progress, k, count)) return Stopped();
    const int s = result.BoxSizes[k];
    const int boxes = n / s;
    long double residual = 0;
    for (int b = 0; b < boxes; ++b) {
      // Boxes from both ends cover the remainder that one pass leaves out: n = 128 and s = 10 give
      // 12 boxes over 0 .. 119 and 12 over 8 .. 127, hence the divisor 240 below.
      residual += BoxResidual(profile.data() + b * s, s, order);
      residual += BoxResidual(profile.data() + (n - (b + 1) * s), s, order);
    }
    const double fluctuation2 = static_cast<double>(residual / (2.0L * boxes * s));
    result.LogBoxSize.push_back(std::log(static_cast<double>(s)));
    // Half the log of the mean square is the log of its root.
    result.LogFluctuation.push_back(0.5 * std::log(fluctuation2));
  }
  if (!ReportProgress(progress, count, count)) return Stopped();
  FitLine(result.LogBoxSize, result.LogFluctuation, result.Intercept, result.Slope);
  // The raw slope stands in for H until the calibrated analysis overwrites it.
  result.H = result.Slope;
  return result;
}

DfaMoments DfaCalibratedMoments(int order, double n, double hurst) {
  const DfaCalibrationGrid& grid = DfaCalibration(order);
  // Lengths and exponents outside the grid take the moments at its edge; nothing is extrapolated.
  const double position = std::clamp(std::log2(n), grid.LogLengths.front(), grid.LogLengths.back());
  const double h = std::clamp(hurst, grid.Hursts.front(), grid.Hursts.back());
  auto bracket = [](const std::vector<double>& axis, double value, std::size_t& i, double& w) {
    // Stops at the last interval at the latest, so i + 1 stays a valid index; a value on the upper
    // edge gets w = 1.
    i = 0;
    while (i + 2 < axis.size() && value > axis[i + 1]) ++i;
    w = (value - axis[i]) / (axis[i + 1] - axis[i]);
  };
  std::size_t i = 0, j = 0;
  double wi = 0, wj = 0;
  bracket(grid.LogLengths, position, i, wi);
  bracket(grid.Hursts, h, j, wj);
  const std::size_t columns = grid.Hursts.size();
  auto at = [&](const std::vector<double>& table) {
    const double a = table[i * columns + j], b = table[i * columns + j + 1];
    const double c = table[(i + 1) * columns + j], d = table[(i + 1) * columns + j + 1];
    return (1 - wi) * ((1 - wj) * a + wj * b) + wi * ((1 - wj) * c + wj * d);
  };
  return {at(grid.Mean), at(grid.Deviation)};
}

Result<DetrendedFluctuation> AnalyseDetrendedFluctuation(std::span<const double> x, int order,
                                                         const Progress& progress,
                                                         double heteroskedasticity) {
  Result<DetrendedFluctuation> fitted = FitDetrendedFluctuation(x, order, progress);
  if (!fitted) return fitted;
  DetrendedFluctuation result = std::move(fitted).value();
  const double n = static_cast<double>(x.size());
  const DfaCalibrationGrid& grid = DfaCalibration(order);
  const double lowest = grid.Hursts.front(), highest = grid.Hursts.back();
  const double alpha = result.Slope;
  // A factor below 1 cannot narrow the interval, and a NaN also gives 1, since max keeps its first
  // argument when the comparison fails.
  const double k = std::max(1.0, heteroskedasticity);
  result.Heteroskedasticity = k;
  // mu(n, H) rises with H; the belt's ends solve mu(n, H) +- z sd(n, H) = alpha.
  auto solve = [&](double sign) {
    auto g = [&](double h) {
      const DfaMoments moments = DfaCalibratedMoments(order, n, h);
      return moments.Mean + sign * kZ975 * k * moments.Deviation - alpha;
    };
    double a = lowest, b = highest;
    // Without a sign change inside the grid, the nearer end is returned and flagged.
    if (g(a) >= 0) return std::pair{a, true};
    if (g(b) <= 0) return std::pair{b, true};
    // Keeps g(a) < 0 <= g(b); sixty halvings shrink the bracket below double precision.
    for (int step = 0; step < 60; ++step) {
      const double middle = 0.5 * (a + b);
      (g(middle) < 0 ? a : b) = middle;
    }
    return std::pair{0.5 * (a + b), false};
  };
  const auto [estimate, estimateClamped] = solve(0);
  // Adding the margin to the mean reaches alpha at a smaller H, so +1 gives the lower end and -1
  // the upper.
  const auto [lower, lowerClamped] = solve(+1);
  const auto [upper, upperClamped] = solve(-1);
  result.H = estimate;
  result.Lower = lower;
  result.Upper = upper;
  result.Clamped = estimateClamped || lowerClamped || upperClamped;
  // The test uses the same k and table as the interval, so p < 0.05 goes with an interval that
  // leaves out 0.5.
  const DfaMoments null = DfaCalibratedMoments(order, n, 0.5);
  result.Statistic = (alpha - null.Mean) / (k * null.Deviation);
  result.PValue = NormalTwoSided(result.Statistic);
  return result;
}

}  // namespace krv
