/*
 * Bins a series into equal-width sections in two passes: the first rejects non-finite elements and
 * finds the extremes, the second turns each element's distance from the minimum into an index and
 * counts it. The section limits that reject a request also clamp the default derived from the
 * quote count.
 */
#include "core/analysis/frequency_distribution.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace krv {

int FrequencyDistribution::CountMaximum() const {
  return Counts.empty() ? 0 : *std::max_element(Counts.begin(), Counts.end());
}

int DefaultSections(int quoteCount) {
  // A count of zero or less skips the square root, whose NaN could not be cast to int, and ends up
  // at MinSections.
  const int root = quoteCount > 0 ? static_cast<int>(std::sqrt(static_cast<double>(quoteCount))) : 0;
  return std::clamp(root, MinSections, MaxSections);
}

Result<FrequencyDistribution> ComputeFrequencyDistribution(std::span<const double> series,
                                                            int sections) {
  if (sections < MinSections || sections > MaxSections)
    return Error{std::string(histogram_messages::kBadSections)};
  if (series.empty()) return Error{std::string(histogram_messages::kNoElements)};

  double minimum = series[0];
  double maximum = series[0];
  for (double element : series) {
    if (!std::isfinite(element)) return Error{std::string(histogram_messages::kOutOfRange)};
    minimum = std::min(minimum, element);
    maximum = std::max(maximum, element);
  }
  const double spread = maximum - minimum;
  // Finite extremes can still overflow here: -1e308 and 1e308 are 2e308 apart, which is infinite
  // as a double.
  if (!std::isfinite(spread)) return Error{std::string(histogram_messages::kOutOfRange)};

  FrequencyDistribution histogram;
  histogram.Sections = sections;
  histogram.Minimum = minimum;
  histogram.Spread = spread;
  histogram.Counts.assign(static_cast<std::size_t>(sections) + 1, 0);
  const double width = spread / sections;
  for (double element : series) {
    // The quotient is 0/0 when the spread is 0 (every element then goes to section 0) and may
    // exceed Sections when the width underflows; it is held within 0 .. Sections.
    const double position = (element - minimum) / width;
    // With 5 sections over 0 to 10 the width is 2, so 3 gives 1.5 and index 1, while 10 gives 5,
    // the extra last index. A NaN quotient fails both tests and stays at 0; a huge one is caught
    // before the cast, which would be undefined for it.
    int index = 0;
    if (position >= sections)
      index = sections;
    else if (position > 0)
      index = static_cast<int>(position);
    ++histogram.Counts[static_cast<std::size_t>(index)];
  }
  return histogram;
}

}  // namespace krv
