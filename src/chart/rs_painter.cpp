/*
 * Paints the two R/S charts from prepared numbers. Each chart maps its world range onto a plot
 * area inside its bevel, then paints from back to front: background, grid, curves. Pens, brushes
 * and fonts are state of the shared canvas, so the steps set what they need, and both charts end
 * by putting the window-coloured brush back.
 */
#include "chart/rs_painter.h"

#include "chart/chart_frame.h"
#include "chart/grid_sweep.h"

namespace krv {
namespace {

constexpr RgbColour kLightRose = Rgb(0xFFEEEE);
constexpr RgbColour kLightGreen = Rgb(0xEEFFEE);

void PaintLogPlot(Canvas& canvas, const RsLogPlotData& chart, double gridStep) {
  const Rect& bevel = kRsLogPlotBevel;
  const Rect plot = PlotAreaInBevel(bevel, 40);
  const PlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  FillPlotArea(canvas, plot);
  canvas.FrameRect(Rect{plot.Left, plot.Top, plot.Right + 1, plot.Bottom + 1});

  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(CaptionFont());
  DrawXCaption(canvas, bevel, chart.XTitle);
  canvas.TextOut(bevel.Left + 5, bevel.Top + 5, chart.YTitle);
  canvas.SetFont(LabelFont());
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, gridStep, 1e-4, QuotientRule::Absolute},
            chart.YMin, chart.YMax, {{HundredthsLabel, 2}, {PowerOfTenLabel, 14}});
  DrawYGrid(canvas, mapping, {chart.YMin, chart.YMax, chart.YGridStep, 1e-4}, chart.XMin,
            chart.XMax, HundredthsLabel, 15);

  // Goes first so that the main line lies on top where the two cross, and runs through every
  // length, valid or not.
  if (chart.DrawReference) {
    canvas.SetPen(Pen{kRsReferenceColour});
    LineTracer reference(canvas);
    for (const RsLengthPoint& point : chart.Lengths) {
      reference.To(MapXToPixel(mapping, point.X), MapYToPixel(mapping, point.A));
    }
  }
  // A clear brush keeps the circles from covering the grid and the reference line.
  canvas.SetBrush(Brush{kWhite, BrushStyle::Clear});
  LineTracer main(canvas);
  for (std::size_t i = 0; i < chart.Lengths.size(); ++i) {
    const RsLengthPoint& point = chart.Lengths[i];
    // The first length starts the line even if it is not valid, matching how BuildRsLogPlot sets
    // the y limits.
    if (i > 0 && !point.Valid) continue;
    const int x = MapXToPixel(mapping, point.X);
    const int y = MapYToPixel(mapping, point.B);
    for (const RsWorldPoint& boundary : chart.Boundaries) {
      if (boundary.X != point.X) continue;
      canvas.SetPen(Pen{kBlue});
      DrawDot(canvas, x, y, 3);
    }
    // Set here because a circle leaves the pen blue; the segment is then drawn over the circle.
    canvas.SetPen(Pen{kRsMainColour});
    main.To(x, y);
  }
  canvas.SetBrush(Brush{kWindowColour});
}

void PaintHPlot(Canvas& canvas, const RsHPlotData& chart, double gridStep) {
  const Rect& bevel = kRsHPlotBevel;
  const Rect plot{bevel.Left + 40, bevel.Top + 4, bevel.Left + bevel.Width() - 21,
                   bevel.Top + bevel.Height() - 5};
  const PlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  canvas.SetBrush(Brush{kLightRose});
  canvas.FillRect(Rect{plot.Left, bevel.Top + 2, plot.Right + 1, bevel.Top + bevel.Height() - 2});

  // The band, one pixel row at a time from the row of -u up to the row just below +u.
  canvas.SetPen(Pen{kLightGreen});
  const int bandTop = MapYToPixel(mapping, chart.Band);
  // Pixel rows grow downwards, so the lower edge of the band has the larger row number and the
  // loop counts down; a band of zero height draws nothing.
  for (int row = MapYToPixel(mapping, -chart.Band); row > bandTop; --row) {
    canvas.MoveTo(plot.Left, row);
    canvas.LineTo(plot.Right, row);
  }
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, gridStep, 1e-4, QuotientRule::Absolute},
            chart.YMin, chart.YMax, {});
  canvas.SetPen(Pen{kGridColour});
  DrawLevelLine(canvas, mapping, 0, chart.ZeroLineXStart, chart.ZeroLineXEnd);

  canvas.SetPen(Pen{kRsDifferenceColour, 2});
  for (std::size_t i = 0; i < chart.Steps.size(); ++i) {
    const int x = MapXToPixel(mapping, chart.Steps[i].X);
    const int y = MapYToPixel(mapping, chart.Steps[i].Difference);
    if (i == 0) {
      canvas.MoveTo(x, y);
      continue;
    }
    // Corners at pixels (10, 40) and (15, 30) give a stroke to (15, 40) and then one to (15, 30).
    const int previousY = MapYToPixel(mapping, chart.Steps[i - 1].Difference);
    canvas.LineTo(x, previousY);
    canvas.LineTo(x, y);
  }
  canvas.SetPen(Pen{kBlack});
  canvas.SetBrush(Brush{kWindowColour});
}

}  // namespace

void PaintRsCharts(Canvas& canvas, const RsLogPlotData& logPlot, const RsHPlotData& hPlot,
                   double gridStep) {
  DrawBevel(canvas, kRsLogPlotBevel);
  DrawBevel(canvas, kRsHPlotBevel);
  // This one test covers the H plot as well, so both sets of numbers have to come from the same
  // results.
  if (logPlot.Lengths.empty()) return;
  PaintLogPlot(canvas, logPlot, gridStep);
  PaintHPlot(canvas, hPlot, gridStep);
}

}  // namespace krv
