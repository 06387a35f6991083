/*
 * Relates section numbers of a histogram to data values, for labels, the zero line and the grid.
 */
#include "chart/frequency_distribution_axis.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_series.h"

namespace krv {

int SectionLabelDecimals(const FrequencyDistribution& histogram) {
  const double largest = histogram.Minimum + histogram.Spread;
  // For Minimum -5 and Spread 2 the largest element is -3, so the decimals follow from -5.
  return LabelDecimals(largest > 0 ? largest : histogram.Minimum);
}

double SectionLabel(const FrequencyDistribution& histogram, double v) {
  const double value = (histogram.Spread / histogram.Sections) * v + histogram.Minimum;
  return TruncateToDecimals(value, SectionLabelDecimals(histogram));
}

double ZeroLineSection(const FrequencyDistribution& histogram) {
  const double sections = histogram.Sections;
  if (histogram.Spread == 0) return histogram.Minimum < 0 ? sections : 0.0;
  // Minimum -2, Spread 8 and 4 sections give a width of 2 and position 1.
  const double position = -histogram.Minimum / (histogram.Spread / sections);
  if (std::isnan(position)) return 0.0;  // a width that underflowed to 0 beside a Minimum of 0
  return std::clamp(position, 0.0, sections);
}

int SectionGridDivisions(int sections) {
  // 45 becomes 22, then 11.
  int divisions = sections;
  while (divisions > 20) divisions /= 2;
  return divisions;
}

}  // namespace krv
