#pragma once

namespace krv {

// The linear mapping between a chart's data ranges and its pixel rectangle. The data x range
// runs from the left pixel to the right one, the data y range from the bottom pixel (YMin) up to
// the top pixel (YMax), so YScale and YInvScale are negative. Rebuilt at every paint.
struct PlotMapping {
  double XScale = 1, XOffset = 0;        // data x = XScale * pixel x + XOffset
  double YScale = 1, YOffset = 0;        // data y = YScale * pixel y + YOffset
  double XInvScale = 1, XInvOffset = 0;  // pixel x = XInvScale * data x + XInvOffset
  double YInvScale = 1, YInvOffset = 0;  // pixel y = YInvScale * data y + YInvOffset
  double YMin = 0, YMax = 1;             // data values are clamped into [YMin, YMax]
  double XMin = 0, XMax = 1;             // and into [XMin, XMax]
  double XPixelAtMin = 0;                // the pixels of XMin and YMin, for ranges so narrow
  double YPixelAtMin = 0;                // next to their values that the offsets lose digits
};

// The mapping of the data rectangle (xMin, yMin) .. (xMax, yMax) onto the pixels left .. right
// and bottom .. top. XMin, YMin, XMax and YMax keep the arguments; degenerate spans are widened
// only for the coefficients: equal data x bounds put xMin + 1 at the right pixel, equal data y
// bounds put yMin + 1 at the bottom pixel, and equal pixel bounds take the right or bottom pixel
// one further. XInvScale and YInvScale are the pixels per data unit.
// A bound that is not finite is read as 0 (minimum) or 1 (maximum), and a widening by 1 that a
// huge value swallows widens by a relative amount instead, so that every coefficient is finite.
PlotMapping InitMapping(double left, double top, double right, double bottom, double xMin,
                         double yMin, double xMax, double yMax);

// The pixel x of data x, clamped into [XMin, XMax] first; not-a-number gives the XMin pixel.
// When the offset is too large to hold a pixel's fraction (a range narrow next to its values),
// the same line is evaluated from the pixel of XMin instead; likewise for MapY.
double MapX(const PlotMapping& mapping, double x);
// The pixel y of data y, clamped into [YMin, YMax] first; not-a-number gives the YMin pixel.
double MapY(const PlotMapping& mapping, double y);

// A pixel position as an integer, truncated toward zero. Positions far outside any screen are
// held at +-1e6 and not-a-number gives 0, so no conversion can overflow.
int ToPixel(double position);

// ToPixel(MapX(mapping, x)) and ToPixel(MapY(mapping, y)), the same integers, computed in double
// precision where the position lies clearly between two pixels and the extended-precision way
// otherwise: for drawing long series.
int MapXToPixel(const PlotMapping& mapping, double x);
int MapYToPixel(const PlotMapping& mapping, double y);

}  // namespace krv
