/*
 * Paints a variance chart whose numbers are already computed: one mapping built from the chart's
 * bounds turns world values into pixels for the grid, the reference line and the dots. Drawing
 * goes from back to front, so the dots end up on top of the line and the grid.
 */
#include "chart/variance_plot_painter.h"

#include "chart/chart_frame.h"
#include "chart/grid_sweep.h"

namespace krv {

void PaintVariancePlot(Canvas& canvas, const VariancePlotChartData& chart, double gridStep,
                       int dotRadius) {
  const Rect& bevel = kVariancePlotBevel;
  DrawBevel(canvas, bevel);
  const Rect plot = PlotAreaInBevel(bevel, 40);
  const PlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  FillPlotArea(canvas, plot);
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(CaptionFont());
  DrawXCaption(canvas, bevel, chart.XTitle);
  canvas.TextOut(bevel.Left + 5, bevel.Top + 1, chart.YTitle);
  canvas.SetFont(LabelFont());
  // A line at 1.2 is labelled 15, the whole part of 10^1.2 = 15.85, so a label can name a block
  // size slightly left of its line.
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, gridStep, 1e-4, QuotientRule::Absolute},
            chart.YMin, chart.YMax, {{PowerOfTenLabel, 14}});
  DrawYGrid(canvas, mapping, {chart.YMin, chart.YMax, chart.YGridStep, 1e-4}, chart.XMin,
            chart.XMax, HundredthsLabel, 3);

  if (chart.HasReferenceLine) {
    canvas.SetPen(Pen{kVarianceReferenceColour});
    canvas.MoveTo(MapXToPixel(mapping, chart.LineStartX),
                  MapYToPixel(mapping, chart.LineStartY));
    canvas.LineTo(MapXToPixel(mapping, chart.LineEndX), MapYToPixel(mapping, chart.LineEndY));
  }
  // The canvas keeps its pen between calls, and the reference line may have left it grey.
  canvas.SetPen(Pen{kBlack});
  canvas.SetBrush(Brush{kWindowColour});
  for (const VarianceDot& dot : chart.Dots) {
    DrawDot(canvas, MapXToPixel(mapping, dot.X), MapYToPixel(mapping, dot.Y), dotRadius);
  }
}

}  // namespace krv
