#pragma once

#include <span>

#include "chart/canvas.h"
#include "chart/chart_series.h"
#include "chart/plot_mapping.h"

namespace krv {

// How the analysis windows draw a series of points: a line (smoothed in pixel space by the
// "Line fitting" weight, see SmoothPixelLine) in LineColour, and/or a circle of DotRadius
// around each point, outlined in black and filled with the window's face colour, each drawn
// right after the line segment that reaches its point. Points that are not finite are left out.
struct PointSeriesStyle {
  bool Line = true;
  bool Dots = false;
  RgbColour LineColour;
  int DotRadius = 1;
  double SmoothingWeight = 0;
};

void DrawPointSeries(Canvas& canvas, const PlotMapping& mapping,
                     std::span<const ChartPoint> points, const PointSeriesStyle& style);

}  // namespace krv
