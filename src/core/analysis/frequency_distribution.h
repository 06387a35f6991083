#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/data/data_file.h"
#include "core/result.h"

namespace krv {

inline constexpr int MinSections = 5;
inline constexpr int MaxSections = 175;

// A histogram of a derived series: its range [Minimum, Minimum + Spread] cut into `Sections` equal
// sections of width w = Spread / Sections. Counts[j], j = 0 .. Sections, holds the elements from
// Minimum + j w up to below Minimum + (j + 1) w; the extra index Sections receives only elements
// equal to the maximum (in floating point the maximum may also land in Sections - 1).
// When every element is equal (Spread 0, e.g. the returns of a constant data set) every element
// is counted in section 0.
struct FrequencyDistribution {
  int Sections = 0;
  double Minimum = 0;
  double Spread = 0;
  std::vector<int> Counts;  // Sections + 1 entries, summing to the number of elements

  // The tallest count: the top of the chart's count axis (its bottom is 0).
  int CountMaximum() const;
};

namespace histogram_messages {
inline constexpr std::string_view kNoElements = load_messages::kTooShort;
inline constexpr std::string_view kOutOfRange = "Data out of range...";
inline constexpr std::string_view kBadSections = "Number of sections must be from 5 to 175...";
}  // namespace histogram_messages

// The starting number of sections for a data set of n quotes: trunc(sqrt(n)) held within
// MinSections .. MaxSections (20 quotes give 5, 49 999 give 175).
int DefaultSections(int quoteCount);

// Counts the elements of `series` per section: element s goes to trunc((s - Minimum) / w).
// `sections` outside MinSections .. MaxSections gives kBadSections, an empty series kNoElements,
// an element outside the finite double range (or a range too wide to subtract) kOutOfRange.
Result<FrequencyDistribution> ComputeFrequencyDistribution(std::span<const double> series,
                                                            int sections);

}  // namespace krv
