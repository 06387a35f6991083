/*
 * Paints the simulation window: two frames with titles, then, once a series exists, a chart in
 * each. A chart is laid down in the order background, caption, grid, curve, message, and later
 * layers cover earlier ones. Both charts share one canvas, whose font, pen and brush carry over
 * from step to step.
 */
#include "chart/simulation_painter.h"

#include <cmath>

#include "chart/chart_frame.h"
#include "chart/chart_series.h"
#include "chart/grid_sweep.h"

namespace krv {
namespace {

// A title label with its subscript: the letter in a 19-pixel font, "t" in a 15-pixel one.
void DrawTitle(Canvas& canvas, const std::string& letter, int left, int top, int subscriptLeft,
               int subscriptTop) {
  canvas.SetBrush(Brush{kWindowColour});
  // Sizes are in points; at 96 dpi, 14 points are about 19 pixels and 11 about 15.
  canvas.SetFont(Font{"MS Sans Serif", 14, kBlack, false, false});
  canvas.TextOut(left, top, letter);
  canvas.SetFont(Font{"MS Sans Serif", 11, kBlack, false, false});
  canvas.TextOut(subscriptLeft, subscriptTop, "t");
}

void PaintChart(Canvas& canvas, const SimulationChartData& chart) {
  const Rect& plot = chart.PlotArea;
  FillPlotArea(canvas, plot);
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(CaptionFont());
  TextCentred(canvas, chart.Frame.Left + chart.Frame.Width() / 2, chart.AxisCaptionTop,
              chart.AxisCaption);

  double yMin = chart.YMin, yMax = chart.YMax;
  // An infinite or NaN limit would spoil the whole mapping, so the range is taken again from the
  // finite values alone.
  if (!std::isfinite(yMin) || !std::isfinite(yMax)) {
    FiniteRange range;
    for (const double v : chart.Values) range.Take(v);
    yMin = range.Low();
    yMax = range.High();
  }
  const PlotMapping mapping = MapPlotArea(plot, chart.XMin, yMin, chart.XMax, yMax);
  canvas.SetFont(LabelFont());
  DrawXGrid(canvas, mapping,
            {chart.XMin, chart.XMax, GridSpacing(chart.GridXRequest, chart.XMax - chart.XMin),
             1e-4, QuotientRule::Absolute},
            yMin, yMax, {{IntegerPartLabel, chart.LabelOffset}});
  // The preset request of -10 asks for a tenth of the y range; the null label function leaves
  // these lines without text.
  DrawYGrid(canvas, mapping,
            {yMin, yMax, GridSpacing(chart.GridYRequest, yMax - yMin), 1e-4}, chart.XMin,
            chart.XMax, nullptr, 0);

  canvas.SetPen(Pen{chart.Curve});
  LineTracer line(canvas);
  for (std::size_t i = 0; i < chart.Values.size(); ++i) {
    const double v = chart.Values[i];
    if (!std::isfinite(v)) {
      // Ends the current stretch so that the next finite value starts a new one; i still advances,
      // so the gap keeps its width on the x axis.
      line.Break();
      continue;
    }
    line.To(MapXToPixel(mapping, chart.FirstT + static_cast<double>(i)),
            MapYToPixel(mapping, v));
  }

  if (chart.ShowMessage) {
    const Font saved = canvas.CurrentFont();
    canvas.SetFont(Font{"Courier", 16, kRed, false, false});
    canvas.SetBrush(Brush{kWhite});
    canvas.TextOut(chart.MessageLeft, chart.MessageTop, chart.Message);
    canvas.SetFont(saved);
    canvas.SetBrush(Brush{kWindowColour});
  }
}

}  // namespace

void PaintSimulationCharts(Canvas& canvas, const SimulationCharts& charts) {
  DrawBevel(canvas, kReturnsChartFrame);
  DrawBevel(canvas, kQuotesChartFrame);
  DrawTitle(canvas, "Z", 457, 0, 471, 9);
  DrawTitle(canvas, "X", 456, 240, 473, 248);
  if (!charts.Visible) return;
  PaintChart(canvas, charts.Returns);
  PaintChart(canvas, charts.Quotes);
}

}  // namespace krv
