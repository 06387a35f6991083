#pragma once

#include "core/analysis/frequency_distribution.h"

namespace krv {

// The x axis of the histogram chart: section coordinates v (v = j is the lower boundary of
// section j) and the values the labels and the export show at them.

// The decimals of the x labels: LabelDecimals of the largest element (Minimum + Spread), so
// that labels keep about four significant digits of it. When the largest element is 0 or
// negative its logarithm is undefined and the largest magnitude |Minimum| takes its place; a
// series of zeros gives 0.
int SectionLabelDecimals(const FrequencyDistribution& histogram);

// The value at section coordinate v as the x labels and the export show it:
// (Spread / Sections) v + Minimum cut by TruncateToDecimals to SectionLabelDecimals.
double SectionLabel(const FrequencyDistribution& histogram, double v);

// The section coordinate of the value 0, -Minimum / w, held within 0 .. Sections (where the chart
// clamps it anyway). With Spread 0 it is 0, or Sections when the elements are negative.
double ZeroLineSection(const FrequencyDistribution& histogram);

// The x grid request m of the histogram chart: Sections, halved (truncating) while above 20, so
// the grid has a line every Sections / m sections (12 -> 12, 30 -> 15, 175 -> 10).
int SectionGridDivisions(int sections);

}  // namespace krv
