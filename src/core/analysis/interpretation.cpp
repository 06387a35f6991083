#include "core/analysis/interpretation.h"

namespace krv {

std::vector<double> LogReturnSeries(std::span<const double> quotes) {
  std::vector<double> points(quotes.size(), 0.0);
  for (std::size_t i = 1; i < quotes.size(); ++i) {
    const double ratio = quotes[i] / quotes[i - 1];
    // Quotes up to 1e15 apart in scale (1e-300 beside 1e15) overflow the ratio to infinity or
    // underflow it to a subnormal; the difference of the logarithms stays finite and exact there.
    points[i] = std::isnormal(ratio) ? std::log(ratio)
                                     : std::log(quotes[i]) - std::log(quotes[i - 1]);
  }
  return points;
}

std::vector<double> DeriveSeries(std::span<const double> quotes, std::span<const double> returns,
                                 Interpretation interpretation) {
  if (interpretation == Interpretation::Quote)
    return quotes.empty() ? std::vector<double>{}
                          : std::vector<double>(quotes.begin() + 1, quotes.end());
  std::vector<double> series;
  series.reserve(returns.size());
  for (double r : returns) series.push_back(InterpretReturn(r, interpretation));
  return series;
}

std::vector<double> DeriveSeries(std::span<const double> quotes, Interpretation interpretation) {
  if (interpretation == Interpretation::Quote) return DeriveSeries(quotes, {}, interpretation);
  std::vector<double> series = ComputeReturns(quotes);
  for (double& r : series) r = InterpretReturn(r, interpretation);
  return series;
}

std::optional<Interpretation> ParseInterpretation(std::string_view name) {
  if (name == "quote") return Interpretation::Quote;
  if (name == "return") return Interpretation::Return;
  if (name == "squared") return Interpretation::SquaredReturn;
  if (name == "absolute") return Interpretation::AbsoluteReturn;
  return std::nullopt;
}

}  // namespace krv
