#include "chart/chart_series.h"

#include <algorithm>
#include <cmath>

namespace krv {

int HoldInRange(const TScrollRange& range, int position) {
  return std::clamp(position, range.Min, std::max(range.Min, range.Max));
}

std::vector<int> SmoothPixelLine(std::span<const int> pixelY, double weight) {
  std::vector<int> vertices;
  vertices.reserve(pixelY.size());
  double s = 0;
  for (std::size_t i = 0; i < pixelY.size(); ++i) {
    s = i == 0 ? pixelY[0] : weight * s + (1 - weight) * pixelY[i];
    vertices.push_back(static_cast<int>(std::trunc(s)));
  }
  return vertices;
}

int LabelDecimals(double maximum) {
  if (!std::isfinite(maximum) || maximum == 0) return 0;
  const double exponent = 3 - std::trunc(std::log10(std::fabs(maximum)));
  return static_cast<int>(std::clamp(exponent, 0.0, 299.0));
}

double TruncateToDecimals(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::trunc(v * scale) / scale;
}

}  // namespace krv
