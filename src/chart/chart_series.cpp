/*
 * Turns data values and scroll bar positions into the ranges, line vertices and label precision
 * that charts draw with. Nothing here touches a canvas, and only FiniteRange keeps state between
 * calls.
 */
#include "chart/chart_series.h"

#include <algorithm>
#include <cmath>

namespace krv {

void FiniteRange::Take(double v) {
  if (!std::isfinite(v)) return;
  low_ = found_ ? std::min(low_, v) : v;
  high_ = found_ ? std::max(high_, v) : v;
  found_ = true;
}

int LogGridMaximum(int length, int minimum) {
  if (length <= 0) return minimum;
  return std::max(minimum, static_cast<int>(std::floor(100 * std::log10(length / 2.0))));
}

int HoldInRange(const ScrollRange& range, int position) {
  // std::clamp needs ordered bounds, so a bar whose Max lies below its Min is held at Min.
  return std::clamp(position, range.Min, std::max(range.Min, range.Max));
}

int ReversedValue(const ScrollRange& range, int position) {
  return range.Max + range.Min - HoldInRange(range, position);
}

std::vector<int> SmoothPixelLine(std::span<const int> pixelY, double weight) {
  std::vector<int> vertices;
  vertices.reserve(pixelY.size());
  double s = 0;
  for (std::size_t i = 0; i < pixelY.size(); ++i) {
    // s keeps its fraction and only the stored vertex is truncated: pixels 10, 21, 21 at weight
    // 0.5 give s = 10, 15.5, 18.25 and vertices 10, 15, 18.
    s = i == 0 ? pixelY[0] : weight * s + (1 - weight) * pixelY[i];
    vertices.push_back(static_cast<int>(std::trunc(s)));
  }
  return vertices;
}

double SmoothingWeight(int position) { return position / 100.0; }

int LabelDecimals(double maximum) {
  if (!std::isfinite(maximum) || maximum == 0) return 0;
  const double exponent = 3 - std::trunc(std::log10(std::fabs(maximum)));
  return static_cast<int>(std::clamp(exponent, 0.0, 299.0));
}

double TruncateToDecimals(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = v * scale;
  if (!std::isfinite(scaled)) return v;
  return std::trunc(scaled) / scale;
}

}  // namespace krv
