#include "chart/graph_chart_data.h"

#include <cmath>

namespace krv {

TGraphChart BuildQuotesGraph(const std::string& title, std::span<const double> quotes) {
  TGraphChart chart;
  chart.Title = title;
  chart.XCaption = "n";
  chart.Series.emplace_back(quotes.begin(), quotes.end());
  return chart;
}

TGraphChart BuildReturnsGraph(const std::string& title, std::span<const double> quotes) {
  TGraphChart chart;
  chart.Title = "Returns of " + title;
  chart.XCaption = "n";
  std::vector<double> points(quotes.size(), 0.0);
  for (std::size_t i = 1; i < quotes.size(); ++i) points[i] = std::log(quotes[i] / quotes[i - 1]);
  chart.Series.push_back(std::move(points));
  return chart;
}

}  // namespace krv
