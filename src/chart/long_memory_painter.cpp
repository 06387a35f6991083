/*
 * Paints a prepared long-memory chart from back to front: frame, plot background, grid, then each
 * series with its legend entry. The frame yields the plot rectangle on which the mapping and the
 * legend positions depend, so it is drawn first.
 */
#include "chart/long_memory_painter.h"

#include <algorithm>

#include "chart/chart_frame.h"
#include "chart/grid_sweep.h"
#include "chart/plot_mapping.h"

namespace krv {

void PaintLongMemoryChart(Canvas& canvas, const LongMemoryChart& chart) {
  const LabelText label = DecimalsLabel(2);
  const GridSweep ySweep{chart.YMin, chart.YMax, chart.YGridStep, 1e-4};
  const Rect plot =
      DrawAnalysisFrame(canvas, kLongMemoryBevel, chart.XCaption, chart.YCaption, ySweep, label);
  const PlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  FillPlotArea(canvas, plot);
  // The grid labels use the canvas's current font and brush, so both are set before the grids are
  // drawn.
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(LabelFont());
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, chart.XGridStep, 1e-4, QuotientRule::Signed},
            chart.YMin, chart.YMax, {{label, 6}});
  DrawYGrid(canvas, mapping, ySweep, chart.XMin, chart.XMax, label, 3);

  int legendTop = plot.Top + 6;
  for (const LongMemoryChartSeries& series : chart.Series) {
    canvas.SetPen(Pen{series.Colour});
    canvas.SetBrush(Brush{series.Colour});
    for (const ChartPoint& p : series.Points)
      DrawDot(canvas, MapXToPixel(mapping, p.X), MapYToPixel(mapping, p.Y), 2);
    // An empty series has no front point to start the range from; it still gets its legend entry.
    if (!series.Points.empty()) {
      double low = series.Points.front().X, high = low;
      for (const ChartPoint& p : series.Points) low = std::min(low, p.X), high = std::max(high, p.X);
      canvas.SetPen(Pen{series.Colour, 2});
      canvas.MoveTo(MapXToPixel(mapping, low), MapYToPixel(mapping, series.Intercept + series.Slope * low));
      canvas.LineTo(MapXToPixel(mapping, high),
                    MapYToPixel(mapping, series.Intercept + series.Slope * high));
    }
    canvas.SetPen(Pen{series.Colour, 2});
    canvas.MoveTo(plot.Left + 8, legendTop + 7);
    canvas.LineTo(plot.Left + 32, legendTop + 7);
    // Replaces the series colour left in the brush by the dots before the label is written.
    canvas.SetBrush(Brush{kWhite});
    canvas.TextOut(plot.Left + 38, legendTop, series.Label);
    legendTop += 18;
  }
}

}  // namespace krv
