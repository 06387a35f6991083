/*
 * Fills a GraphChart with one series, either the quotes themselves or their log returns, and
 * copies the dates and times beside it. Fields not set here keep GraphChart's defaults.
 */
#include "chart/graph_chart_data.h"

#include "core/analysis/interpretation.h"

namespace krv {

GraphChart BuildQuotesGraph(const std::string& title, std::span<const double> quotes,
                            std::span<const CalendarDate> dates,
                            std::span<const std::int32_t> times) {
  GraphChart chart;
  chart.Title = title;
  chart.XCaption = "n";
  chart.Series.emplace_back(quotes.begin(), quotes.end());
  chart.XDates.assign(dates.begin(), dates.end());
  chart.XTimes.assign(times.begin(), times.end());
  return chart;
}

GraphChart BuildReturnsGraph(const std::string& title, std::span<const double> quotes,
                             std::span<const CalendarDate> dates,
                            std::span<const std::int32_t> times) {
  GraphChart chart;
  chart.Title = "Returns of " + title;
  chart.XCaption = "n";
  // The series starts with a 0 for the first quote, so point j still matches date j: quotes 100
  // and 110 give 0 and about 0.0953.
  chart.Series.push_back(LogReturnSeries(quotes));
  chart.XDates.assign(dates.begin(), dates.end());
  chart.XTimes.assign(times.begin(), times.end());
  return chart;
}

}  // namespace krv
