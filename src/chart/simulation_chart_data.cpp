#include "chart/simulation_chart_data.h"

#include <algorithm>

#include "core/simulation_params.h"

namespace krv {

namespace {

TSimulationChartData BuildChart(const std::vector<long double>& series, bool failed, int rangeEnd,
                                double gridX, const TSimulationChartRect& frame,
                                TSimulationCurveColour colour) {
  TSimulationChartData chart;
  chart.Frame = frame;
  chart.PlotArea = {frame.Left + 40, frame.Top + 20, frame.Right - 21, frame.Bottom - 41};
  chart.AxisCaptionTop = frame.Bottom - 17;
  chart.Curve = colour;
  chart.GridXRequest = gridX;
  chart.XMin = 2;
  chart.XMax = std::max(2, rangeEnd);
  for (int t = 2; t <= rangeEnd; ++t) chart.Values.push_back(static_cast<double>(series[t]));
  if (!chart.Values.empty()) {
    const auto [low, high] = std::minmax_element(chart.Values.begin(), chart.Values.end());
    if (*low != *high) {
      chart.YMin = *low;
      chart.YMax = *high;
    }
  }
  chart.ShowMessage = failed;
  if (failed) chart.Message = std::string(kBadParametersMessage);
  chart.MessageLeft = chart.PlotArea.Left + 10;
  chart.MessageTop = chart.PlotArea.Top + 30;
  return chart;
}

}  // namespace

TSimulationCharts BuildSimulationCharts(const TSimulatedSeries& series, int rangeEnd,
                                        double gridX) {
  TSimulationCharts charts;
  charts.Visible = series.Generated;
  if (!charts.Visible) return charts;
  const int shownEnd = std::min(rangeEnd, series.Length);
  charts.Returns = BuildChart(series.Z, series.Failed, shownEnd, gridX, kReturnsChartFrame,
                              {0, 0, 68});
  charts.Quotes = BuildChart(series.X, series.Failed, shownEnd, gridX, kQuotesChartFrame,
                             {68, 0, 0});
  return charts;
}

void TSimulationRangeBar::FitToLength(int length) {
  Maximum = length;
  Position = std::min(Position, Maximum);
}

}  // namespace krv
