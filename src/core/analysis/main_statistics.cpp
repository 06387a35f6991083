/*
 * Summarises a series in two passes, since the deviations need the finished mean: the first checks
 * the elements and gathers sums and extremes, the second adds up squared deviations. Results are
 * narrowed to double and then checked together, so a caller gets either finite figures or an
 * error.
 */
#include "core/analysis/main_statistics.h"

#include <cmath>

namespace krv {

namespace {

bool AllFinite(const MainStatistics& s) {
  for (double value : {s.Sum, s.SquareSum, s.Mean, s.SdUnbiased, s.SdBiased, s.VarianceUnbiased,
                       s.VarianceBiased, s.Minimum, s.Maximum})
    if (!std::isfinite(value)) return false;
  return true;
}

}  // namespace

Result<MainStatistics> ComputeMainStatistics(std::span<const double> series) {
  if (series.size() < 2) return Error{std::string(statistics_messages::kTooFewElements)};

  MainStatistics result;
  result.Minimum = series[0];
  result.Maximum = series[0];
  long double sum = 0;
  long double squareSum = 0;
  for (double element : series) {
    if (!std::isfinite(element)) return Error{std::string(statistics_messages::kOutOfRange)};
    if (element < result.Minimum) result.Minimum = element;
    if (element > result.Maximum) result.Maximum = element;
    const long double s = element;
    sum += s;
    squareSum += s * s;
  }

  const long double count = static_cast<long double>(series.size());
  const long double mean = sum / count;
  // Summing squared deviations directly avoids subtracting two large, nearly equal numbers, as Q -
  // S^2 / N would. For 1, 2, 3, 4 the mean is 2.5 and the sum 5, giving variances of 1.25 biased
  // and about 1.667 unbiased.
  long double squaredDeviations = 0;
  for (double element : series) {
    const long double deviation = element - mean;
    squaredDeviations += deviation * deviation;
  }
  const long double biased = squaredDeviations / count;
  const long double unbiased = squaredDeviations / (count - 1);

  result.Sum = static_cast<double>(sum);
  result.SquareSum = static_cast<double>(squareSum);
  result.Mean = static_cast<double>(mean);
  result.VarianceBiased = static_cast<double>(biased);
  result.VarianceUnbiased = static_cast<double>(unbiased);
  result.SdBiased = static_cast<double>(std::sqrt(biased));
  result.SdUnbiased = static_cast<double>(std::sqrt(unbiased));
  // Finite elements do not guarantee finite results: 1e200 squares to 1e400, which extended
  // precision holds but a double does not.
  if (!AllFinite(result)) return Error{std::string(statistics_messages::kOutOfRange)};
  return result;
}

}  // namespace krv
