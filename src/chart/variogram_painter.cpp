/*
 * Paints the variogram chart as the window's settings ask. The frame has to be drawn first,
 * because it returns the plot rectangle from which the pixel mapping for the grid, the reference
 * line and the points is built.
 */
#include "chart/variogram_painter.h"

#include "chart/chart_frame.h"
#include "chart/chart_series.h"
#include "chart/grid_sweep.h"
#include "chart/point_series_drawing.h"

namespace krv {

void PaintVariogramChart(Canvas& canvas, const VariogramChart& chart,
                         const VariogramSettings& settings) {
  const LabelText yLabel = DecimalsLabel(chart.LabelDecimals);
  // The frame measures the labels of this sweep to size the left inset, and the y grid later draws
  // them. Both need the same sweep and label function, or the labels might not fit the inset.
  const GridSweep ySweep{chart.YMin, chart.YMax, chart.YGridStep, 1e-4};
  const Rect plot = DrawAnalysisFrame(canvas, kVariogramBevel, "lag", "V", ySweep, yLabel);
  const PlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  FillPlotArea(canvas, plot);
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(LabelFont());
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, chart.XGridStep, 1e-4,
                              QuotientRule::Absolute},
            chart.YMin, chart.YMax, {{IntegerPartLabel, 14}});
  DrawYGrid(canvas, mapping, ySweep, chart.XMin, chart.XMax, yLabel, 3);

  if (settings.ReferenceLine) {
    canvas.SetPen(Pen{kBlue});
    DrawLevelLine(canvas, mapping, chart.ReferenceLevel, 1, chart.XMax);
  }
  DrawPointSeries(canvas, mapping, chart.Points,
                  {DrawsLine(settings.GraphType), DrawsPoints(settings.GraphType),
                   kVariogramLineColour, settings.DotRadius,
                   SmoothingWeight(settings.SmoothingPosition)});
}

}  // namespace krv
