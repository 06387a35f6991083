/*
 * Sorts a series into sections of equal width between its minimum and maximum, and turns section
 * positions back into axis labels and a zero line. ComputeFrequencyDistribution builds the
 * histogram; the label and zero-line functions only read its Minimum, Spread and Sections, so they
 * need a filled one. Non-finite input is refused before anything is counted.
 */
#include "core/frequency_distribution.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace krv {

namespace {

// Keeps the power of ten of the label precision inside the double range.
constexpr int kMaxPrecisionExponent = 300;

}  // namespace

int TFrequencyDistribution::CountMaximum() const {
  return Counts.empty() ? 0 : *std::max_element(Counts.begin(), Counts.end());
}

int DefaultSections(int quoteCount) {
  const int root = quoteCount > 0 ? static_cast<int>(std::sqrt(static_cast<double>(quoteCount))) : 0;
  return std::clamp(root, MinSections, MaxSections);
}

Result<TFrequencyDistribution> ComputeFrequencyDistribution(std::span<const double> series,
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
  // Two finite ends can still have an infinite difference, as -1e308 and 1e308 do.
  if (!std::isfinite(spread)) return Error{std::string(histogram_messages::kOutOfRange)};

  TFrequencyDistribution histogram;
  histogram.Sections = sections;
  histogram.Minimum = minimum;
  histogram.Spread = spread;
  // The extra entry takes the maximum: for values 0 to 10 in 5 sections the width is 2, and 10 / 2
  // gives index 5.
  histogram.Counts.assign(static_cast<std::size_t>(sections) + 1, 0);
  const double width = spread / sections;
  for (double element : series) {
    // The quotient is 0/0 when the spread is 0 (every element then goes to section 0) and may
    // exceed Sections when the width underflows; it is held within 0 .. Sections.
    const double position = (element - minimum) / width;
    int index = 0;
    // The range is tested on the double because casting NaN or a value beyond int is undefined;
    // NaN fails both tests and keeps index 0.
    if (position >= sections)
      index = sections;
    else if (position > 0)
      index = static_cast<int>(position);
    ++histogram.Counts[static_cast<std::size_t>(index)];
  }
  return histogram;
}

// A power of ten that keeps more decimals for smaller values: a largest value of 250 gives
// 10^(3-2) = 10, 0.05 gives 10^(3+1) = 10000, and 5000 gives 1.
double LabelPrecision(const TFrequencyDistribution& histogram) {
  double largest = histogram.Minimum + histogram.Spread;
  if (!(largest > 0)) largest = std::fabs(histogram.Minimum);
  if (!(largest > 0) || !std::isfinite(largest)) return 1.0;
  const int exponent = 3 - static_cast<int>(std::trunc(std::log10(largest)));
  if (exponent <= 0) return 1.0;
  return std::pow(10.0, std::min(exponent, kMaxPrecisionExponent));
}

double SectionLabel(const TFrequencyDistribution& histogram, double v) {
  const double value = (histogram.Spread / histogram.Sections) * v + histogram.Minimum;
  const double precision = LabelPrecision(histogram);
  const double scaled = value * precision;
  if (!std::isfinite(scaled)) return value;
  // Cuts toward zero: 0.05237 at precision 10000 becomes 523 / 10000 = 0.0523.
  return std::trunc(scaled) / precision;
}

// The position of value 0 on the section axis: Minimum -2 and Spread 8 in 4 sections give 2 / 2 =
// 1. When the values lie on one side of zero, the clamp puts the line at the nearer edge.
double ZeroLineSection(const TFrequencyDistribution& histogram) {
  const double sections = histogram.Sections;
  if (histogram.Spread == 0) return histogram.Minimum < 0 ? sections : 0.0;
  const double position = -histogram.Minimum / (histogram.Spread / sections);
  if (std::isnan(position)) return 0.0;  // a width that underflowed to 0 beside a Minimum of 0
  return std::clamp(position, 0.0, sections);
}

// Halves, rounding down, until at most 20 remain: 50 becomes 25, then 12.
int SectionGridDivisions(int sections) {
  int divisions = sections;
  while (divisions > 20) divisions /= 2;
  return divisions;
}

}  // namespace krv
