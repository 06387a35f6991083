#include "chart/point_series_drawing.h"

#include <cmath>
#include <vector>

#include "chart/chart_frame.h"

namespace krv {

void DrawPointSeries(TCanvas& canvas, const TPlotMapping& mapping,
                     std::span<const TChartPoint> points, const TPointSeriesStyle& style) {
  std::vector<int> pixelX, pixelY;
  for (const TChartPoint& point : points) {
    if (!std::isfinite(point.X) || !std::isfinite(point.Y)) continue;
    pixelX.push_back(ToPixel(MapX(mapping, point.X)));
    pixelY.push_back(ToPixel(MapY(mapping, point.Y)));
  }
  const std::vector<int> lineY = SmoothPixelLine(pixelY, style.SmoothingWeight);
  TPolyline line(canvas);
  for (std::size_t i = 0; i < pixelX.size(); ++i) {
    if (style.Line) {
      canvas.SetPen(TPen{style.LineColour});
      line.To(pixelX[i], lineY[i]);
    }
    if (style.Dots) {
      canvas.SetPen(TPen{kBlack});
      canvas.SetBrush(TBrush{kWindowColour});
      DrawDot(canvas, pixelX[i], pixelY[i], style.DotRadius);
    }
  }
}

}  // namespace krv
