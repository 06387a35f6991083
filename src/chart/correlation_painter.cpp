/*
 * Paints a finished CorrelationChart in layers: the bevel and caption, the plot area with its
 * grid, the band, and last the series, which therefore lies on top. The y labels are measured
 * first, since their width fixes the left margin, the margin fixes the plot rectangle, and the one
 * mapping made from that rectangle places grid, band and points alike.
 */
#include "chart/correlation_painter.h"

#include <vector>

#include "chart/chart_frame.h"
#include "chart/chart_series.h"
#include "chart/grid_sweep.h"
#include "chart/point_series_drawing.h"

namespace krv {

void PaintCorrelationChart(Canvas& canvas, const CorrelationChart& chart,
                           const CorrelationSettings& settings) {
  const Rect& bevel = kCorrelationBevel;
  DrawBevel(canvas, bevel);
  Font caption = CaptionFont();
  caption.Name = "Courier New CE";
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(caption);
  DrawXCaption(canvas, bevel, "lag");

  const LabelText yLabel = DecimalsLabel(chart.LabelDecimals);
  Font measuring = MeasuringFont();
  measuring.Name = "Arial CE";
  canvas.SetFont(measuring);
  // The measuring font has to be on the canvas by now, as the widest label is measured with it; 10
  // pixels are added to that width.
  const int margin =
      WidestLabel(canvas, {chart.YMin, chart.YMax, chart.YGridStep, 1e-5}, yLabel) + 10;
  const Rect plot = PlotAreaInBevel(bevel, margin);
  const PlotMapping mapping = MapPlotArea(plot, chart.XMin, chart.YMin, chart.XMax, chart.YMax);
  FillPlotArea(canvas, plot);
  Font labels = LabelFont();
  labels.Name = "Courier New CE";
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(labels);
  DrawXGrid(canvas, mapping, {chart.XMin, chart.XMax, chart.XGridStep, 1e-4,
                              QuotientRule::Absolute},
            chart.YMin, chart.YMax, {{IntegerPartLabel, 6}});
  DrawYGrid(canvas, mapping, {chart.YMin, chart.YMax, chart.YGridStep, 1e-4}, chart.XMin,
            chart.XMax, yLabel, 3);

  canvas.SetPen(Pen{kBlue});
  // Lag 0 is left out of the robust band, so it takes at least two entries to have an edge to
  // draw. The smoothing weight 0.0 joins the edge's points exactly, whatever the line fitting
  // setting.
  if (chart.BandByLag.size() > 1) {
    for (const double sign : {-1.0, 1.0}) {
      std::vector<ChartPoint> edge;
      for (std::size_t k = 1; k < chart.BandByLag.size(); ++k)
        edge.push_back({double(k), sign * chart.BandByLag[k]});
      DrawPointSeries(canvas, mapping, edge, {true, false, kBlue, 1, 0.0});
    }
  } else {
    for (const double level : {-chart.Band, chart.Band}) {
      DrawLevelLine(canvas, mapping, level, chart.XMin, chart.XMax);
    }
  }
  DrawPointSeries(canvas, mapping, chart.Points,
                  {DrawsLine(settings.GraphType), DrawsPoints(settings.GraphType),
                   kCorrelationColour, settings.DotRadius,
                   SmoothingWeight(settings.SmoothingPosition)});
}

}  // namespace krv
