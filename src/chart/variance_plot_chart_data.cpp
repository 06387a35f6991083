/*
 * Prepares the variance plot: scroll bar limits, the dots of log variance against log block size,
 * and a reference line of slope -1 for data that are not quotes. The line is cut at both ends to
 * the y range of the dots, so the dots must be gathered first. The export pairs dots and line
 * values by index.
 */
#include "chart/variance_plot_chart_data.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_series.h"

namespace krv {

namespace {

// Steps stop here at the latest; a line of finite intercept is found long before (|Y| < 1400,
// the x step is at least log10(5) / 100), so this only guards against endless loops.
constexpr int kMaxLineSteps = 10'000'000;

}  // namespace

VarianceScrollBars VarianceScrollBarsFor(int quoteCount) {
  VarianceScrollBars bars;
  bars.GridMaximum = LogGridMaximum(quoteCount, bars.GridMinimum);
  bars.GridPosition = std::clamp(bars.GridPosition, bars.GridMinimum, bars.GridMaximum);
  bars.RangeMaximum = std::max(bars.RangeMinimum, quoteCount / 2);
  // Chosen so that maximum plus minimum minus position is about a fifth of the quote count: for
  // 1000 quotes and a maximum of 500, the position is the minimum plus 300.
  const int position =
      static_cast<int>(std::floor(bars.RangeMaximum - 0.2 * quoteCount + bars.RangeMinimum));
  bars.RangePosition = std::clamp(position, bars.RangeMinimum, bars.RangeMaximum);
  return bars;
}

VariancePlotChartData BuildVariancePlotChart(const VariancePlot& plot, int range) {
  VariancePlotChartData chart;
  const int largest = plot.LargestBlockSize();
  if (largest < 2) return chart;
  range = std::clamp(range, 2, largest);
  chart.Range = range;
  chart.XMin = std::log10(2.0);
  chart.XMax = std::log10(static_cast<double>(range));
  chart.YMin = chart.YMax = plot.LogVariance[2];
  for (int m = 2; m <= range; ++m) {
    const double y = plot.LogVariance[m];
    chart.Dots.push_back({m, std::log10(static_cast<double>(m)), y});
    chart.YMin = std::min(chart.YMin, y);
    chart.YMax = std::max(chart.YMax, y);
  }
  if (chart.YMin == chart.YMax) {
    chart.YMin = -0.1;
    chart.YMax = 0.1;
  }
  if (plot.DataInterpretation == Interpretation::Quote) return chart;

  chart.HasReferenceLine = true;
  const double c = ReferenceIntercept(plot);
  chart.Intercept = c;
  const double step = (chart.XMax - chart.XMin) / 100;
  double x = chart.XMin;
  // Walks right until the falling line is no higher than the top of the range. With intercept 1,
  // start 0.3, step 0.02 and YMax 0.51 it stops after ten steps, at x = 0.5 and y = 0.5.
  for (int i = 0; i < kMaxLineSteps && c - x > chart.YMax; ++i) x += step;
  chart.LineStartX = x;
  chart.LineStartY = c - x;
  x = chart.XMax;
  for (int i = 0; i < kMaxLineSteps && c - x < chart.YMin; ++i) x -= step;
  chart.LineEndX = x;
  chart.LineEndY = c - x;
  // Both ends lie on y = c - x, so the slope is -1 also where the two ends meet.
  const double run = chart.LineEndX - chart.LineStartX;
  const double slope = run != 0 ? (chart.LineEndY - chart.LineStartY) / run : -1.0;
  // Every dot gets a value, even outside the cut ends, which keeps the two lists the same length
  // for the export.
  for (const VarianceDot& dot : chart.Dots)
    chart.ReferenceValues.push_back(chart.LineStartY + slope * (dot.X - chart.LineStartX));
  return chart;
}

ExportFile BuildVariancePlotExport(const VariancePlotChartData& chart) {
  ExportFile file;
  file.Name = "variance_plot.prn";
  file.Header = chart.HasReferenceLine ? "log10(sample_size)  log10(variance)  reference_line"
                                       : "log10(sample_size)  log10(variance)";
  for (std::size_t i = 0; i < chart.Dots.size(); ++i) {
    std::vector<double> row{chart.Dots[i].X, chart.Dots[i].Y};
    if (chart.HasReferenceLine) row.push_back(chart.ReferenceValues[i]);
    file.Rows.push_back(std::move(row));
  }
  return file;
}

}  // namespace krv
