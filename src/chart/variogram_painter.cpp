#include "chart/variogram_painter.h"

#include "chart/chart_frame.h"
#include "chart/chart_series.h"
#include "chart/grid_sweep.h"
#include "chart/point_series_drawing.h"

namespace krv {

void PaintVariogramChart(TCanvas& canvas, const TVariogramChart& chart,
                         const TVariogramSettings& settings) {
  const TRect& bevel = kVariogramBevel;
  DrawBevel(canvas, bevel);
  canvas.SetBrush(TBrush{kWindowColour});
  canvas.SetFont(CaptionFont());
  DrawXCaption(canvas, bevel, "lag");
  canvas.TextOut(bevel.Left + 5, bevel.Top + 1, "V");

  const TLabelText yLabel = DecimalsLabel(chart.LabelDecimals);
  const TGridSweep ySweep{chart.YMin, chart.YMax, chart.YGridStep, 1e-4};
  canvas.SetFont(MeasuringFont());
  const TRect plot = PlotAreaInBevel(bevel, WidestLabel(canvas, ySweep, yLabel) + 10);
  const TPlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  FillPlotArea(canvas, plot);
  canvas.SetBrush(TBrush{kWindowColour});
  canvas.SetFont(LabelFont());
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, chart.XGridStep, 1e-4,
                              TQuotientRule::Absolute},
            chart.YMin, chart.YMax, {{IntegerPartLabel, 14}});
  DrawYGrid(canvas, mapping, ySweep, chart.XMin, chart.XMax, yLabel, 3);

  if (settings.ReferenceLine) {
    canvas.SetPen(TPen{kBlue});
    DrawLevelLine(canvas, mapping, chart.ReferenceLevel, 1, chart.XMax);
  }
  DrawPointSeries(canvas, mapping, chart.Points,
                  {DrawsLine(settings.GraphType), DrawsPoints(settings.GraphType),
                   kVariogramLineColour, settings.DotRadius,
                   SmoothingWeight(settings.SmoothingPosition)});
}

}  // namespace krv
