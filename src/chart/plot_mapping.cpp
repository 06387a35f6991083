#include "chart/plot_mapping.h"

#include <cmath>

namespace krv {
namespace {

constexpr double kPixelLimit = 1e6;

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// The data value standing at the far pixel when the data span is empty: one unit further, or a
// relative step when the value is so large that adding one does not change it.
double WidenedEnd(double value) {
  const double widened = value + 1.0;
  if (widened != value) return widened;
  return value + std::fabs(value) * 1e-9;
}

struct AxisCoefficients {
  double scale, offset, invScale, invOffset;
};

// data = scale * pixel + offset, with dataAtNear at pixelNear and dataAtFar at pixelFar. The
// span is formed in extended precision so that ranges near the limits of double do not
// overflow to infinity.
AxisCoefficients ComputeAxisCoefficients(double pixelNear, double pixelFar, double dataAtNear,
                                   double dataAtFar, bool retry = true) {
  const long double dataSpan = static_cast<long double>(dataAtFar) - dataAtNear;
  const long double pixelSpan = static_cast<long double>(pixelFar) - pixelNear;
  const long double scale = dataSpan / pixelSpan;
  const long double offset = dataAtNear - scale * pixelNear;
  const long double invScale = pixelSpan / dataSpan;
  const long double invOffset = pixelNear - invScale * dataAtNear;
  const AxisCoefficients result{static_cast<double>(scale), static_cast<double>(offset),
                                 static_cast<double>(invScale), static_cast<double>(invOffset)};
  if (std::isfinite(result.scale) && std::isfinite(result.offset) &&
      std::isfinite(result.invScale) && std::isfinite(result.invOffset)) {
    return result;
  }
  // A data span too small for its pixels (or too large for double): map as if it were empty.
  const double widening = std::fmax(1.0, std::fabs(dataAtNear) * 1e-9);
  if (retry) {
    return ComputeAxisCoefficients(pixelNear, pixelFar, dataAtNear,
                            dataAtNear > 0 ? dataAtNear - widening : dataAtNear + widening,
                            false);
  }
  return {1.0, 0.0, 1.0, 0.0};
}

double Clamp(double value, double low, double high) {
  if (std::isnan(value)) return low;
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// Offsets beyond this magnitude keep less than 1/4096 of a pixel.
constexpr double kPreciseOffset = 1LL << 40;

// A pixel position within rounding noise of a whole pixel is that pixel, so that truncation
// does not move a value that maps exactly onto a pixel (the range's ends) one pixel off.
double SnapToWholePixel(long double position) {
  // round() in extended precision, without the library call: adding one half is exact while
  // |position| < 2^62, and truncation then rounds half away from zero as round() does.
  const long double magnitude = std::fabs(position);
  long double whole;
  if (magnitude < 0x1p62L) {
    const long double rounded =
        static_cast<long double>(static_cast<unsigned long long>(magnitude + 0.5L));
    whole = position < 0 ? -rounded : rounded;
  } else {
    whole = std::round(position);
  }
  return static_cast<double>(std::fabs(position - whole) < 1e-7L ? whole : position);
}

double MapAxis(double value, double low, double high, double invScale, double invOffset,
               double pixelAtLow) {
  const long double clamped = Clamp(value, low, high);
  if (std::fabs(invOffset) < kPreciseOffset) {
    return SnapToWholePixel(invScale * clamped + invOffset);
  }
  return SnapToWholePixel(pixelAtLow + invScale * (clamped - low));
}

}  // namespace

PlotMapping InitMapping(double left, double top, double right, double bottom, double xMin,
                         double yMin, double xMax, double yMax) {
  PlotMapping mapping;
  mapping.XMin = FiniteOr(xMin, 0.0);
  mapping.XMax = FiniteOr(xMax, 1.0);
  mapping.YMin = FiniteOr(yMin, 0.0);
  mapping.YMax = FiniteOr(yMax, 1.0);
  left = Clamp(left, -kPixelLimit, kPixelLimit);
  right = Clamp(right, -kPixelLimit, kPixelLimit);
  top = Clamp(top, -kPixelLimit, kPixelLimit);
  bottom = Clamp(bottom, -kPixelLimit, kPixelLimit);

  const double xAtRight = mapping.XMin == mapping.XMax ? WidenedEnd(mapping.XMax) : mapping.XMax;
  if (left == right) right = left + 1;
  const double yAtBottom = mapping.YMin == mapping.YMax ? WidenedEnd(mapping.YMin) : mapping.YMin;
  if (top == bottom) bottom = top + 1;

  const AxisCoefficients x = ComputeAxisCoefficients(left, right, mapping.XMin, xAtRight);
  mapping.XScale = x.scale;
  mapping.XOffset = x.offset;
  mapping.XInvScale = x.invScale;
  mapping.XInvOffset = x.invOffset;
  mapping.XPixelAtMin = left;
  const AxisCoefficients y = ComputeAxisCoefficients(bottom, top, yAtBottom, mapping.YMax);
  mapping.YScale = y.scale;
  mapping.YOffset = y.offset;
  mapping.YInvScale = y.invScale;
  mapping.YInvOffset = y.invOffset;
  mapping.YPixelAtMin = bottom;
  return mapping;
}

// Evaluated in extended precision, as the product and the offset may be large and nearly
// cancel when the range is narrow next to its values.
double MapX(const PlotMapping& mapping, double x) {
  return MapAxis(x, mapping.XMin, mapping.XMax, mapping.XInvScale, mapping.XInvOffset,
                 mapping.XPixelAtMin);
}

double MapY(const PlotMapping& mapping, double y) {
  return MapAxis(y, mapping.YMin, mapping.YMax, mapping.YInvScale, mapping.YInvOffset,
                 mapping.YPixelAtMin);
}

int ToPixel(double position) {
  if (std::isnan(position)) return 0;
  return static_cast<int>(Clamp(position, -kPixelLimit, kPixelLimit));
}

namespace {

// The truncated pixel of a value inside [low, high], when the double-precision position is
// farther from a whole pixel than its rounding error plus the snapping distance, so that the
// extended-precision position truncates to the same pixel; nothing otherwise.
bool FastPixel(double value, double low, double high, double invScale, double invOffset,
               int& pixel) {
  if (!(value >= low && value <= high) || !(std::fabs(invOffset) < kPreciseOffset)) return false;
  const double product = invScale * value;
  const double position = product + invOffset;
  if (!(std::fabs(position) < kPixelLimit)) return false;
  const double error = (std::fabs(product) + std::fabs(invOffset)) * 4e-16 + 2e-7;
  // floor(position) without the library call (|position| < 1e6 fits an integer).
  const auto truncated = static_cast<long long>(position);
  const double below = static_cast<double>(truncated) - (position < truncated ? 1 : 0);
  if (position - below <= error || below + 1 - position <= error) return false;
  pixel = static_cast<int>(position);
  return true;
}

}  // namespace

int MapXToPixel(const PlotMapping& mapping, double x) {
  int pixel;
  if (FastPixel(x, mapping.XMin, mapping.XMax, mapping.XInvScale, mapping.XInvOffset, pixel)) {
    return pixel;
  }
  return ToPixel(MapX(mapping, x));
}

int MapYToPixel(const PlotMapping& mapping, double y) {
  int pixel;
  if (FastPixel(y, mapping.YMin, mapping.YMax, mapping.YInvScale, mapping.YInvOffset, pixel)) {
    return pixel;
  }
  return ToPixel(MapY(mapping, y));
}

}  // namespace krv
