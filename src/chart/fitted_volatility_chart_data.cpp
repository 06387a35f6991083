/*
 * Converts a volatility fit and its forecast into chart series, axis ranges and grid steps, and
 * into rows for two export files. The chart builder first fills the series while tracking the
 * largest finite value, then derives the ranges, and from these the grid steps and label decimals,
 * so that order matters. Returns are counted from 1, and the forecast carries on the same count.
 */
#include "chart/fitted_volatility_chart_data.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace krv {

FittedVolatilityChart BuildFittedVolatilityChart(const ConditionalVolatility& fitted,
                                                 const VolatilityForecast& forecast,
                                                 std::span<const CalendarDate> dates) {
  FittedVolatilityChart chart;
  double high = 0;
  // A value that is not finite is still stored, which leaves a gap for the painter, but it does
  // not affect the y range.
  const auto take = [&high](std::vector<ChartPoint>& series, double x, double y) {
    series.push_back({x, y});
    if (std::isfinite(y) && y > high) high = y;
  };
  const std::size_t count = fitted.Returns.size();
  chart.AbsoluteReturns.reserve(count);
  chart.StandardDeviations.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto t = static_cast<double>(i + 1);
    take(chart.AbsoluteReturns, t, std::fabs(fitted.Returns[i]));
    // The fit must hold a standard deviation for each return, as one index reads both.
    take(chart.StandardDeviations, t, fitted.StandardDeviations[i]);
  }
  const auto horizon = static_cast<double>(forecast.StandardDeviations.size());
  // A sample of one return still spans a unit of x.
  chart.LastReturn = std::max(2.0, static_cast<double>(count));
  if (count > 0 && !forecast.StandardDeviations.empty()) {
    // The last fitted point is repeated so that the forecast line joins the fitted one. It was
    // already counted towards the y range.
    chart.Forecast.push_back(chart.StandardDeviations.back());
    for (std::size_t k = 0; k < forecast.StandardDeviations.size(); ++k) {
      take(chart.Forecast, static_cast<double>(count + k + 1), forecast.StandardDeviations[k]);
    }
    // The shorter quantile list limits both, so the two Value-at-Risk series have equal length.
    const std::size_t quantiles = std::min(forecast.Quantile1.size(), forecast.Quantile5.size());
    for (std::size_t k = 0; k < quantiles && k < forecast.StandardDeviations.size(); ++k) {
      const auto x = static_cast<double>(count + k + 1);
      // A quantile of -0.03 is plotted as a loss of 0.03.
      take(chart.ValueAtRisk1, x, -forecast.Quantile1[k]);
      take(chart.ValueAtRisk5, x, -forecast.Quantile5[k]);
    }
  }
  chart.XMax = chart.Forecast.empty() ? chart.LastReturn : static_cast<double>(count) + horizon;
  // For 500 returns and 10 steps the recent plot runs from 500 - 40 + 1 = 461 to 510, and its grid
  // step is 49 / 4 = 12.25 rounded up to 13.
  chart.RecentStart = std::max(1.0, static_cast<double>(count) - 4 * horizon + 1);
  if (high > 0) chart.YMax = high;
  chart.XGridStep = (chart.LastReturn - chart.XMin) / 10;
  chart.RecentGridStep = std::max(1.0, std::ceil((chart.XMax - chart.RecentStart) / 4));
  chart.YGridStep = (chart.YMax - chart.YMin) / 10;
  chart.LabelDecimals = LabelDecimals(chart.YMax);
  // T returns come from T + 1 quotes; with any other number of dates none are kept, and the labels
  // show plain step numbers.
  if (count > 0 && dates.size() == count + 1) chart.Dates.assign(dates.begin(), dates.end());
  return chart;
}

ExportFile BuildVolatilityFitExport(const ConditionalVolatility& fitted) {
  ExportFile file{"volatility_fit.prn", "t  abs_return  conditional_sd", {}};
  file.Rows.reserve(fitted.Returns.size());
  for (std::size_t i = 0; i < fitted.Returns.size(); ++i) {
    file.Rows.push_back({static_cast<double>(i + 1), std::fabs(fitted.Returns[i]),
                         fitted.StandardDeviations[i]});
  }
  return file;
}

ExportFile BuildVolatilityForecastExport(const VolatilityForecast& forecast) {
  ExportFile file{"volatility_forecast.prn", "k  forecast_sd", {}};
  file.Rows.reserve(forecast.StandardDeviations.size());
  for (std::size_t k = 0; k < forecast.StandardDeviations.size(); ++k) {
    file.Rows.push_back({static_cast<double>(k + 1), forecast.StandardDeviations[k]});
  }
  return file;
}

}  // namespace krv
