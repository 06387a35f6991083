/*
 * Turns typed settings into the records the generators take and titles the resulting series.
 * Coefficients go through the text form of an edit and back, so a record holds the number its edit
 * would show. The HARCH functions build on each other: the default table is an empty one resized,
 * and resizing ends in the repair that makes the ranges contiguous.
 */
#include "core/models/simulation/simulation_params.h"

#include <cmath>
#include <limits>

#include "core/data/field_number.h"
#include "core/models/likelihood/garch_likelihood.h"
#include "core/number_format.h"

namespace krv {

std::string AbsoluteNumberText(std::string_view text) {
  return FormatGeneral(std::fabs(ReadFieldNumber(text)));
}

std::string SignedNumberText(std::string_view text) {
  return FormatGeneral(ReadFieldNumber(text));
}

// Infinity and NaN become 0, since their texts INF and NAN hold no digit for ReadNumber.
double AbsoluteCoefficient(double value) { return ReadNumber(FormatGeneral(std::fabs(value))); }

double SignedCoefficient(double value) { return ReadNumber(FormatGeneral(value)); }

GarchParams NormaliseGarchParams(const GarchParams& params, GarchModelType type) {
  GarchParams result = params;
  for (double& c : result.c) c = AbsoluteCoefficient(c);
  for (double& b : result.b) b = type == GarchModelType::Arch ? 0.0 : AbsoluteCoefficient(b);
  return result;
}

std::string GarchSeriesTitle(GarchModelType type, int order) {
  const ModelFamily family =
      type == GarchModelType::Arch ? ModelFamily::ARCH : ModelFamily::GARCH;
  return ModelName(family, order);
}

std::vector<HarchRange> NormaliseHarchRanges(std::vector<HarchRange> ranges) {
  for (HarchRange& range : ranges) {
    range.From = AbsoluteCoefficient(range.From);
    range.To = AbsoluteCoefficient(range.To);
    range.C = AbsoluteCoefficient(range.C);
  }
  if (ranges.empty()) return ranges;
  if (ranges[0].From != 1) ranges[0].From = 1;
  // Runs top down because each From depends on the To already repaired above it: [0,5], [3,2],
  // [9,9] become [1,5], [6,6], [7,9].
  for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
    if (ranges[i].To < ranges[i].From) ranges[i].To = ranges[i].From;
    // The cell receives the sum as text, so it is read back at 15 digits.
    const double next = SignedCoefficient(ranges[i].To + 1);
    if (ranges[i + 1].From != next) ranges[i + 1].From = next;
  }
  // The loop stops one row short, as the last row has no successor, so its To is raised here.
  if (ranges.back().To < ranges.back().From) ranges.back().To = ranges.back().From;
  return ranges;
}

std::vector<HarchRange> ResizeHarchRanges(std::vector<HarchRange> ranges, int count) {
  ranges.resize(static_cast<std::size_t>(std::max(count, 0)), HarchRange{0, 0, 0});
  return NormaliseHarchRanges(std::move(ranges));
}

HarchParams DefaultHarchParams() {
  HarchParams params;
  params.c0 = 0.0001;
  params.Ranges = ResizeHarchRanges({}, DefaultHarchRanges);
  return params;
}

std::string HarchSeriesTitle(const HarchParams& params) {
  return "HARCH(" + (params.Ranges.empty() ? "0" : FormatGeneral(params.Ranges.back().To)) + ")";
}

int TarchDelay(double typed) {
  const double magnitude = std::trunc(std::fabs(typed));
  // Has to precede the cast, which is undefined for NaN and for values beyond int. A typed -2.7
  // gives 2.
  if (std::isnan(magnitude)) return 0;
  if (magnitude >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(magnitude);
}

std::vector<double> ResizeTarchWeights(std::vector<double> weights, int order) {
  // One entry more than the order, for the constant at index 0; a negative order leaves just that
  // entry.
  weights.resize(static_cast<std::size_t>(std::max(order, 0)) + 1, 0.0);
  return weights;
}

std::string TarchSeriesTitle(int m1, int m2, int m3) {
  return "TARCH(" + std::to_string(m1) + "," + std::to_string(m2) + "," + std::to_string(m3) + ")";
}

}  // namespace krv
