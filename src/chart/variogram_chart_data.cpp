/*
 * Turns a computed variogram and a quote count into what the variogram window needs: scroll bar
 * limits, opening settings taken from those bars, and the points or export rows for a chosen
 * range. Chart and export limit the range through the same helper, so equal requests cover the
 * same lags.
 */
#include "chart/variogram_chart_data.h"

#include <algorithm>
#include <cmath>

namespace krv {
namespace {

// std::clamp needs ordered bounds, so the inner max lifts the upper one to 1 when MaxLag is 0. The
// result is at least 1, which gives the callers at least one point.
int HeldRange(const Variogram& variogram, int range) {
  return std::clamp(range, 1, std::max(1, variogram.MaxLag));
}

// V[k], or 0 for a lag the variogram does not hold (only for MaxLag = 0).
double ValueAt(const Variogram& variogram, int k) {
  return k < static_cast<int>(variogram.V.size()) ? variogram.V[static_cast<std::size_t>(k)] : 0.0;
}

}  // namespace

VariogramScrollBars VariogramScrollBarsFor(int quoteCount) {
  const int maxLag = VariogramMaxLag(quoteCount);
  VariogramScrollBars bars;
  bars.Grid.Max = maxLag;
  bars.Grid.Min = std::min(5, maxLag);
  bars.Grid.Position = HoldInRange(bars.Grid, quoteCount / 30);
  bars.Range.Max = std::max(1, maxLag);
  bars.Range.Min = std::clamp(quoteCount / 30, 1, bars.Range.Max);
  // floor(Max - 0.05 Q + Min): the fraction belongs to 0.05 Q alone, the bounds are whole.
  const double position = bars.Range.Max - 0.05 * quoteCount + bars.Range.Min;
  // For 130 quotes this is 13 - 6.5 + 4 = 10.5, so the position is 10 and the range shown 13 + 4 -
  // 10 = 7.
  bars.Range.Position = HoldInRange(bars.Range, static_cast<int>(std::floor(position)));
  return bars;
}

VariogramSettings DefaultVariogramSettings(int quoteCount) {
  const VariogramScrollBars bars = VariogramScrollBarsFor(quoteCount);
  VariogramSettings settings;
  // Below ten quotes the grid bar ends at 0, which cannot serve as a step between grid lines.
  settings.GridStep = std::max(1, bars.Grid.Position);
  settings.Range = ReversedValue(bars.Range, bars.Range.Position);
  return settings;
}

VariogramChart BuildVariogramChart(const Variogram& variogram, int range, int gridStep) {
  VariogramChart chart;
  const int r = HeldRange(variogram, range);
  chart.XMax = r;
  chart.XGridStep = std::max(1, gridStep);
  chart.Points.reserve(static_cast<std::size_t>(r));
  for (int k = 1; k <= r; ++k) chart.Points.push_back({double(k), ValueAt(variogram, k)});
  const auto [lowest, highest] = std::minmax_element(
      chart.Points.begin(), chart.Points.end(),
      [](const ChartPoint& a, const ChartPoint& b) { return a.Y < b.Y; });
  // With all values equal the default bounds stay, so the y range keeps a height and the grid step
  // is 0.2 / 10 = 0.02 instead of 0.
  if (lowest->Y != highest->Y) {
    chart.YMin = lowest->Y;
    chart.YMax = highest->Y;
  }
  chart.YGridStep = (chart.YMax - chart.YMin) / 10;
  chart.LabelDecimals = LabelDecimals(chart.YMax);
  return chart;
}

ExportFile BuildVariogramExport(const Variogram& variogram, int range) {
  ExportFile file{"variogram.prn", "lag  V  reference_line", {}};
  const int r = HeldRange(variogram, range);
  for (int k = 1; k <= r; ++k) file.Rows.push_back({double(k), ValueAt(variogram, k), 1.0});
  return file;
}

}  // namespace krv
