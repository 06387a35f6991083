#include "chart/volatility_painter.h"

#include "chart/chart_frame.h"
#include "chart/grid_sweep.h"

namespace krv {
namespace {

constexpr TColour kDifferenceColour = Rgb(0x953739);
constexpr TColour kGreen = Rgb(0x008000);
constexpr TColour kBandColour = Rgb(0x808080);

// A polyline through the points, then a filled circle of `radius` in `dotColour` on each.
void DrawMarkedCurve(TCanvas& canvas, const TPlotMapping& mapping,
                     const std::vector<TChartPoint>& points, TColour lineColour,
                     TColour dotColour, int radius) {
  canvas.SetPen(TPen{lineColour});
  TPolyline line(canvas);
  for (const TChartPoint& point : points) {
    line.To(ToPixel(MapX(mapping, point.X)), ToPixel(MapY(mapping, point.Y)));
  }
  canvas.SetPen(TPen{dotColour});
  canvas.SetBrush(TBrush{dotColour});
  for (const TChartPoint& point : points) {
    DrawDot(canvas, ToPixel(MapX(mapping, point.X)), ToPixel(MapY(mapping, point.Y)), radius);
  }
}

}  // namespace

void PaintVolatilityChart(TCanvas& canvas, const TVolatilityChart& chart) {
  const TRect& bevel = kVolatilityBevel;
  DrawBevel(canvas, bevel);
  TFont caption = CaptionFont();
  caption.Name = "Courier New CE";
  canvas.SetBrush(TBrush{kWindowColour});
  canvas.SetFont(caption);
  DrawXCaption(canvas, bevel, "lag");
  canvas.TextOut(bevel.Left + 5, bevel.Top + 1, "correlation");

  const TRect plot = PlotAreaInBevel(bevel, 40);
  const TPlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  FillPlotArea(canvas, plot);
  TFont labels = LabelFont();
  labels.Name = "Courier New CE";
  canvas.SetBrush(TBrush{kWindowColour});
  canvas.SetFont(labels);
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, chart.XGridStep, 1e-4}, chart.YMin,
            chart.YMax, {{IntegerPartLabel, 6}});
  DrawYGrid(canvas, mapping, {chart.YMin, chart.YMax, chart.YGridStep, 1e-4}, chart.XMin,
            chart.XMax, DecimalsLabel(chart.LabelDecimals), 10);

  DrawMarkedCurve(canvas, mapping, chart.Correlations, kBlack, kBlue, 2);
  DrawMarkedCurve(canvas, mapping, chart.Differences, kDifferenceColour, kGreen, 1);
  canvas.SetPen(TPen{kBandColour});
  for (const double level : {-chart.Band, chart.Band}) {
    DrawLevelLine(canvas, mapping, level, chart.XMin, chart.XMax);
  }
  if (chart.Insufficient) {
    labels.Colour = kRed;
    canvas.SetFont(labels);
    canvas.SetBrush(TBrush{kWhite});
    canvas.TextOut(ToPixel(MapX(mapping, chart.XMin) + 10), ToPixel(MapY(mapping, chart.YMax) + 10),
                   chart.Message);
  }
}

}  // namespace krv
