/*
 * Turns the finite points of a series into pixels, smooths the rows for the line only, and draws
 * line and dots point by point, so the dots keep the unsmoothed rows.
 */
#include "chart/point_series_drawing.h"

#include <cmath>
#include <vector>

#include "chart/chart_frame.h"

namespace krv {

void DrawPointSeries(Canvas& canvas, const PlotMapping& mapping,
                     std::span<const ChartPoint> points, const PointSeriesStyle& style) {
  std::vector<int> pixelX, pixelY;
  for (const ChartPoint& point : points) {
    if (!std::isfinite(point.X) || !std::isfinite(point.Y)) continue;
    pixelX.push_back(MapXToPixel(mapping, point.X));
    pixelY.push_back(MapYToPixel(mapping, point.Y));
  }
  const std::vector<int> lineY = SmoothPixelLine(pixelY, style.SmoothingWeight);
  LineTracer line(canvas);
  for (std::size_t i = 0; i < pixelX.size(); ++i) {
    if (style.Line) {
      // Set anew for each point, since drawing a dot leaves the pen black and the next segment
      // would take that colour.
      canvas.SetPen(Pen{style.LineColour});
      line.To(pixelX[i], lineY[i]);
    }
    if (style.Dots) {
      canvas.SetPen(Pen{kBlack});
      canvas.SetBrush(Brush{kWindowColour});
      DrawDot(canvas, pixelX[i], pixelY[i], style.DotRadius);
    }
  }
}

}  // namespace krv
