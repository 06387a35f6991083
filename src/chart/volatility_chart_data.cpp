/*
 * Gathers the correlation curve, the difference curve and the confidence band of a volatility
 * analysis into one chart, widening a shared y range as values are added. The export writes the
 * same quantities as rows, but it returns an error for an insufficient analysis, whereas the chart
 * is still built and carries the message.
 */
#include "chart/volatility_chart_data.h"

#include <algorithm>

namespace krv {

VolatilityChart BuildVolatilityChart(const VolatilityAnalysis& analysis) {
  VolatilityChart chart;
  chart.Band = analysis.BandHalfWidth();
  chart.Insufficient = analysis.Insufficient();
  if (chart.Insufficient) chart.Message = kInsufficientVolatilityMessage;
  // Starting from both band edges keeps the band inside the plot when the curves are flatter: a
  // half-width of 0.1 with values within 0.05 of zero gives -0.1 .. 0.1.
  double low = std::min(-chart.Band, chart.Band), high = std::max(-chart.Band, chart.Band);
  for (int k = -MaxVolatilityLag; k <= MaxVolatilityLag; ++k) {
    const double value = analysis.CorrelationAtLag(k);
    chart.Correlations.push_back({double(k), value});
    low = std::min(low, value);
    high = std::max(high, value);
  }
  for (int k = 0; k <= MaxVolatilityLag; ++k) {
    const double difference = analysis.Difference(k);
    chart.Differences.push_back({double(k), difference});
    // D[0] is 0 by construction and does not take part in the range.
    if (k == 0) continue;
    low = std::min(low, difference);
    high = std::max(high, difference);
  }
  // A range without height could not be mapped onto the plot, so the default bounds stay in that
  // case.
  if (low != high) {
    chart.YMin = low;
    chart.YMax = high;
  }
  return chart;
}

Result<ExportFile> BuildVolatilityExport(const VolatilityAnalysis& analysis) {
  if (analysis.Insufficient()) return Error{kInsufficientVolatilityMessage};
  ExportFile file{"fine_coarse_volatilities.prn",
                   "lag  lower_ci upper_ci correlation difference",
                   {}};
  const double h = analysis.BandHalfWidth();
  for (int k = -MaxVolatilityLag; k <= MaxVolatilityLag; ++k) {
    std::vector<double> row{double(k), -h, h, analysis.CorrelationAtLag(k)};
    if (k >= 0) row.push_back(analysis.Difference(k));
    file.Rows.push_back(std::move(row));
  }
  return file;
}

}  // namespace krv
