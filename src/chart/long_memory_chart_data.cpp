/*
 * Turns the estimates in a long-memory table into chart data and into rows of an export file, both
 * chosen by the chart kind. For the chart, the series are collected first, since the axis ranges
 * come from their points and the grid steps from the widened ranges. The export reads the same
 * regression values but evaluates the fitted line at each row, where the chart passes on only its
 * intercept and slope.
 */
#include "chart/long_memory_chart_data.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"

namespace krv {
namespace {

// Pairs x[i] with y[i] over the length of x, so y must be at least as long.
LongMemoryChartSeries SeriesOf(const std::vector<double>& x, const std::vector<double>& y,
                               double intercept, double slope, RgbColour colour,
                               std::string label) {
  LongMemoryChartSeries series;
  for (std::size_t i = 0; i < x.size(); ++i) series.Points.push_back({x[i], y[i]});
  series.Intercept = intercept;
  series.Slope = slope;
  series.Colour = colour;
  series.Label = std::move(label);
  return series;
}

// A grid spacing of 1, 2 or 5 times a power of ten giving about ten lines over `range`.
double NiceStep(double range) {
  // The negated test also catches not-a-number, and keeps zero and negative ranges away from the
  // logarithm.
  if (!(range > 0)) return 1;
  const double raw = range / 10;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // Taking the first factor that reaches raw means the step is never finer than a tenth of the
  // range. A range of 3.3 gives raw 0.33 and power 0.1, so 0.1 and 0.2 are too small and 0.5 is
  // returned; raw 0.7 passes all three and gets 1.
  for (double factor : {1.0, 2.0, 5.0})
    if (raw <= factor * power) return factor * power;
  return 10 * power;
}

}  // namespace

LongMemoryChart BuildLongMemoryChart(const LongMemoryTable& table, LongMemoryChartKind kind) {
  LongMemoryChart chart;
  chart.Kind = kind;
  if (kind == LongMemoryChartKind::Fluctuation) {
    chart.XCaption = "log s";
    chart.YCaption = "log F(s)";
    chart.Series.push_back(SeriesOf(table.Dfa1.LogBoxSize, table.Dfa1.LogFluctuation,
                                    table.Dfa1.Intercept, table.Dfa1.Slope, Rgb(0x0000FF),
                                    "DFA-1 (slope " + FormatGeneral(std::round(table.Dfa1.Slope * 1e4) / 1e4) + ")"));
    chart.Series.push_back(SeriesOf(table.Dfa2.LogBoxSize, table.Dfa2.LogFluctuation,
                                    table.Dfa2.Intercept, table.Dfa2.Slope, Rgb(0xFF0000),
                                    "DFA-2 (slope " + FormatGeneral(std::round(table.Dfa2.Slope * 1e4) / 1e4) + ")"));
  } else {
    chart.XCaption = "log(4 sin^2(lambda/2))";
    chart.YCaption = "log I";
    // The estimate D is the negated slope of the regression line, hence the sign here and in the
    // export's fit column.
    chart.Series.push_back(SeriesOf(table.Gph.Regressor, table.Gph.LogOrdinate,
                                     table.Gph.Intercept, -table.Gph.D, Rgb(0x0000FF),
                                     "GPH (d = " + FormatGeneral(std::round(table.Gph.D * 1e4) / 1e4) + ")"));
  }
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  for (const LongMemoryChartSeries& series : chart.Series)
    for (const ChartPoint& p : series.Points) {
      // The running bound stands first in each call, so a not-a-number coordinate compares false
      // and leaves it unchanged.
      xMin = std::min(xMin, p.X), xMax = std::max(xMax, p.X);
      yMin = std::min(yMin, p.Y), yMax = std::max(yMax, p.Y);
    }
  // Points sharing one x would give a zero range. With every x at 2 the range becomes 1.5 to 2.5,
  // the margin 0.05 makes it 1.45 to 2.55, and the grid step is 0.2.
  if (!(xMin < xMax)) xMin -= 0.5, xMax += 0.5;
  if (!(yMin < yMax)) yMin -= 0.5, yMax += 0.5;
  const double xMargin = (xMax - xMin) / 20, yMargin = (yMax - yMin) / 20;
  chart.XMin = xMin - xMargin;
  chart.XMax = xMax + xMargin;
  chart.YMin = yMin - yMargin;
  chart.YMax = yMax + yMargin;
  chart.XGridStep = NiceStep(chart.XMax - chart.XMin);
  chart.YGridStep = NiceStep(chart.YMax - chart.YMin);
  return chart;
}

ExportFile BuildLongMemoryExport(const LongMemoryTable& table, LongMemoryChartKind kind) {
  ExportFile file;
  file.Name = "long_memory.prn";
  if (kind == LongMemoryChartKind::Fluctuation) {
    file.Header = "order  log(s)  log(F)  fit";
    for (const DetrendedFluctuation* dfa : {&table.Dfa1, &table.Dfa2})
      for (std::size_t k = 0; k < dfa->BoxSizes.size(); ++k) {
        const double x = dfa->LogBoxSize[k];
        file.Rows.push_back({static_cast<double>(dfa->Order), x, dfa->LogFluctuation[k],
                             dfa->Intercept + dfa->Slope * x});
      }
  } else {
    file.Header = "log(4sin^2(lambda/2))  log(I)  fit";
    const LogPeriodogramEstimate& gph = table.Gph;
    for (std::size_t j = 0; j < gph.Regressor.size(); ++j)
      file.Rows.push_back({gph.Regressor[j], gph.LogOrdinate[j],
                           gph.Intercept - gph.D * gph.Regressor[j]});
  }
  return file;
}

}  // namespace krv
