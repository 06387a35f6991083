/*
 * Builds the numbers for the two simulation charts, returns and quotes, from one generated series.
 * Both go through the same helper and share one range end, so they show the same stretch; a series
 * never generated gives charts marked as not visible.
 */
#include "chart/simulation_chart_data.h"

#include <algorithm>

#include "chart/chart_frame.h"
#include "chart/chart_series.h"
#include "core/models/simulation/simulation_params.h"

namespace krv {

namespace {

SimulationChartData BuildChart(const std::vector<long double>& series, bool failed, int rangeEnd,
                                double gridX, const Rect& frame, RgbColour colour) {
  SimulationChartData chart;
  chart.Frame = frame;
  chart.PlotArea = PlotAreaInBevel(frame, 40);
  chart.AxisCaptionTop = frame.Bottom - 17;
  chart.Curve = colour;
  chart.GridXRequest = gridX;
  chart.XMin = 2;
  chart.XMax = std::max(2, rangeEnd);
  FiniteRange range;
  // Starts at index 2 and reads up to rangeEnd inclusive, so the caller must keep rangeEnd below
  // the size of the series; an end under 2 leaves Values empty.
  for (int t = 2; t <= rangeEnd; ++t) {
    chart.Values.push_back(static_cast<double>(series[t]));
    range.Take(chart.Values.back());
  }
  chart.YMin = range.Low();
  chart.YMax = range.High();
  chart.ShowMessage = failed;
  if (failed) chart.Message = std::string(kBadParametersMessage);
  chart.MessageLeft = chart.PlotArea.Left + 10;
  chart.MessageTop = chart.PlotArea.Top + 30;
  return chart;
}

}  // namespace

SimulationCharts BuildSimulationCharts(const SimulatedSeries& series, int rangeEnd,
                                        double gridX) {
  SimulationCharts charts;
  charts.Visible = series.Generated;
  if (!charts.Visible) return charts;
  const int shownEnd = std::min(rangeEnd, series.Length);
  charts.Returns = BuildChart(series.Z, series.Failed, shownEnd, gridX, kReturnsChartFrame,
                              Rgb(0x000044));
  charts.Quotes = BuildChart(series.X, series.Failed, shownEnd, gridX, kQuotesChartFrame,
                             Rgb(0x440000));
  return charts;
}

void SimulationRangeBar::FitToLength(int length) {
  Maximum = length;
  // With the minimum of 10, a length of 500 turns position 700 into 500, and RangeEnd() then gives
  // 10.
  Position = std::min(Position, Maximum);
}

}  // namespace krv
