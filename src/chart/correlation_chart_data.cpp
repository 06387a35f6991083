/*
 * Turns a correlation analysis into what its window needs: scroll bar limits, opening settings, a
 * chart in data units and the rows of an export. Chart and export both read the current choice's
 * array through ShownValues, whose length HeldRange limits, so for the same range they cover the
 * same lags. Nothing is kept between calls, so after a change of choice the bars, settings and
 * chart have to be built again.
 */
#include "chart/correlation_chart_data.h"

#include <algorithm>

namespace krv {
namespace {

bool IsAutocorrelation(CorrelationChoice choice) {
  return choice == CorrelationChoice::OneToOne || choice == CorrelationChoice::TwoToTwo;
}

// R held within 1 .. the number of values of the current array.
int HeldRange(const CorrelationAnalysis& analysis, int range) {
  const int available = static_cast<int>(analysis.Correlations(analysis.Choice()).size());
  // With an empty array the upper bound is raised to 1, because std::clamp needs its bounds in
  // order; the result is then 1.
  return std::clamp(range, 1, std::max(1, available));
}

// The values shown: rho[0 .. R-1] of the current array (fewer before computing).
std::span<const double> ShownValues(const CorrelationAnalysis& analysis, int range) {
  const std::span<const double> all = analysis.Correlations(analysis.Choice());
  // HeldRange gives 1 even for an empty array, and first(1) of an empty span is undefined, so the
  // array's size limits the count again.
  return all.first(std::min(all.size(), static_cast<std::size_t>(HeldRange(analysis, range))));
}

}  // namespace

CorrelationScrollBars CorrelationScrollBarsFor(const CorrelationAnalysis& analysis) {
  CorrelationScrollBars bars;
  bars.Grid = {2, std::max(2, analysis.CommonLength()), 0};
  bars.Grid.Position = HoldInRange(bars.Grid, 100);
  bars.Range = {10, std::max(10, analysis.LagCount(analysis.Choice())), 10};
  return bars;
}

CorrelationSettings DefaultCorrelationSettings(const CorrelationAnalysis& analysis) {
  const CorrelationScrollBars bars = CorrelationScrollBarsFor(analysis);
  CorrelationSettings settings;
  settings.GridStep = bars.Grid.Position;
  // The bar runs backwards: with Min 10, Max 57 and Position 10 this gives 57 + 10 - 10 = 57, the
  // largest range.
  settings.Range = ReversedValue(bars.Range, bars.Range.Position);
  return settings;
}

CorrelationChart BuildCorrelationChart(const CorrelationAnalysis& analysis, int range,
                                        int gridStep, std::span<const double> robustBand) {
  const CorrelationChoice choice = analysis.Choice();
  CorrelationChart chart;
  chart.XMax = HeldRange(analysis, range);
  chart.XGridStep = std::max(1, gridStep);
  chart.Band = analysis.BandHalfWidth(choice);
  chart.Title = IsAutocorrelation(choice) ? "Autocorrelation" : "Lagged Correlation";
  // For OneToTwo the lower bar names data set 2 and the upper bar data set 1; TwoToOne swaps them.
  chart.LowerBarDataSet =
      choice == CorrelationChoice::OneToOne || choice == CorrelationChoice::TwoToOne ? 1 : 2;
  chart.UpperBarDataSet =
      choice == CorrelationChoice::OneToOne || choice == CorrelationChoice::OneToTwo ? 1 : 2;

  const std::span<const double> shown = ShownValues(analysis, range);
  double low = -chart.Band, high = chart.Band;
  if (!robustBand.empty()) {
    const std::size_t lags = std::min<std::size_t>(robustBand.size(), static_cast<std::size_t>(chart.XMax));
    chart.BandByLag.assign(robustBand.begin(), robustBand.begin() + static_cast<long>(lags));
    // The robust widths replace h in the y range. Lag 0 is skipped because this band is drawn from
    // lag 1 on.
    low = high = 0;
    for (std::size_t k = 1; k < chart.BandByLag.size(); ++k) {
      low = std::min(low, -chart.BandByLag[k]);
      high = std::max(high, chart.BandByLag[k]);
    }
  }
  for (std::size_t k = 0; k < shown.size(); ++k) {
    chart.Points.push_back({double(k), shown[k]});
    low = std::min(low, shown[k]);
    high = std::max(high, shown[k]);
  }
  // Equal limits would make the y grid step 0, so the default -0.1 .. 0.1 stays in that case.
  if (low != high) {
    chart.YMin = low;
    chart.YMax = high;
  }
  chart.YGridStep = (chart.YMax - chart.YMin) / 10;
  chart.LabelDecimals = LabelDecimals(chart.YMax);
  chart.LagZeroValue = shown.empty() ? 0.0 : shown[0];
  return chart;
}

ExportFile BuildCorrelationExport(const CorrelationAnalysis& analysis, int range,
                                  std::span<const double> robustBand) {
  const CorrelationChoice choice = analysis.Choice();
  ExportFile file{"lagged_correlation.prn",
                   IsAutocorrelation(choice) ? "lag  autocorrelation  lower_ci  upper_ci"
                                             : "lag  lagged_correlation  lower_ci  upper_ci",
                   {}};
  const double h = analysis.BandHalfWidth(choice);
  const std::span<const double> shown = ShownValues(analysis, range);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    // A lag beyond the end of robustBand falls back to h.
    const double width = k < robustBand.size() ? robustBand[k] : h;
    file.Rows.push_back({double(k), shown[k], -width, width});
  }
  return file;
}

}  // namespace krv
