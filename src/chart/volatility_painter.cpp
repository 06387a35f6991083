#include "chart/volatility_painter.h"

#include "chart/chart_frame.h"
#include "chart/grid_sweep.h"

namespace krv {
namespace {

constexpr RgbColour kGreen = Rgb(0x008000);
constexpr RgbColour kBandColour = Rgb(0x808080);

// A polyline through the points, then a filled circle of `radius` in `dotColour` on each.
void DrawMarkedCurve(Canvas& canvas, const PlotMapping& mapping,
                     const std::vector<ChartPoint>& points, RgbColour lineColour,
                     RgbColour dotColour, int radius) {
  canvas.SetPen(Pen{lineColour});
  LineTracer line(canvas);
  for (const ChartPoint& point : points) {
    line.To(MapXToPixel(mapping, point.X), MapYToPixel(mapping, point.Y));
  }
  canvas.SetPen(Pen{dotColour});
  canvas.SetBrush(Brush{dotColour});
  for (const ChartPoint& point : points) {
    DrawDot(canvas, MapXToPixel(mapping, point.X), MapYToPixel(mapping, point.Y), radius);
  }
}

}  // namespace

void PaintVolatilityChart(Canvas& canvas, const VolatilityChart& chart) {
  const Rect& bevel = kVolatilityBevel;
  DrawBevel(canvas, bevel);
  Font caption = CaptionFont();
  caption.Name = "Courier New CE";
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(caption);
  DrawXCaption(canvas, bevel, "lag");
  canvas.TextOut(bevel.Left + 5, bevel.Top + 1, "correlation");

  const Rect plot = PlotAreaInBevel(bevel, 40);
  const PlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  FillPlotArea(canvas, plot);
  Font labels = LabelFont();
  labels.Name = "Courier New CE";
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(labels);
  // The lags are whole numbers: the x sweep goes in quarter lags, which add up exactly in
  // binary, so it lands on every multiple of the grid step from -20 to 20 inclusive (a sweep
  // of 0.004 lags drifts, passes 20 without touching it and draws 0 twice).
  const double quarterLag = 0.25 / (chart.XMax - chart.XMin);
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, chart.XGridStep, quarterLag}, chart.YMin,
            chart.YMax, {{IntegerPartLabel, 6}});
  DrawYGrid(canvas, mapping, {chart.YMin, chart.YMax, chart.YGridStep, 1e-4}, chart.XMin,
            chart.XMax, DecimalsLabel(chart.LabelDecimals), 10);

  DrawMarkedCurve(canvas, mapping, chart.Correlations, kBlack, kBlue, 2);
  DrawMarkedCurve(canvas, mapping, chart.Differences, kVolatilityDifferenceColour, kGreen, 1);
  canvas.SetPen(Pen{kBandColour});
  for (const double level : {-chart.Band, chart.Band}) {
    DrawLevelLine(canvas, mapping, level, chart.XMin, chart.XMax);
  }
  if (chart.Insufficient) {
    labels.Colour = kRed;
    canvas.SetFont(labels);
    canvas.SetBrush(Brush{kWhite});
    canvas.TextOut(ToPixel(MapX(mapping, chart.XMin) + 10), ToPixel(MapY(mapping, chart.YMax) + 10),
                   chart.Message);
  }
}

}  // namespace krv
