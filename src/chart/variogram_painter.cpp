#include "chart/variogram_painter.h"

#include "chart/chart_frame.h"
#include "chart/grid_sweep.h"
#include "chart/point_series_drawing.h"
#include "core/number_format.h"

namespace krv {

void PaintVariogramChart(TCanvas& canvas, const TVariogramChart& chart,
                         const TVariogramSettings& settings) {
  const TRect& bevel = kVariogramBevel;
  DrawBevel(canvas, bevel);
  canvas.SetBrush(TBrush{kWindowColour});
  canvas.SetFont(CaptionFont());
  TextCentred(canvas, bevel.Left + bevel.Width() / 2, bevel.Top + bevel.Height() - 17, "lag");
  canvas.TextOut(bevel.Left + 5, bevel.Top + 1, "V");

  const int decimals = chart.LabelDecimals;
  const TLabelText yLabel = [decimals](double v) {
    return FormatGeneral(TruncateToDecimals(v, decimals));
  };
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
    const int y = ToPixel(MapY(mapping, chart.ReferenceLevel));
    canvas.MoveTo(ToPixel(MapX(mapping, 1)), y);
    canvas.LineTo(ToPixel(MapX(mapping, chart.XMax)), y);
  }
  DrawPointSeries(canvas, mapping, chart.Points,
                  {DrawsLine(settings.GraphType), DrawsPoints(settings.GraphType),
                   kVariogramLineColour, settings.DotRadius,
                   VariogramSmoothingWeight(settings.SmoothingPosition)});
}

}  // namespace krv
