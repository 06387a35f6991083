#include "core/analysis/robust_correlation_band.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/lagged_products.h"
#include "core/analysis/scaled_series.h"

namespace krv {

namespace {

constexpr double kNormalQuantile = 1.96;

std::vector<double> Squares(const std::vector<double>& values) {
  std::vector<double> squares(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) squares[i] = values[i] * values[i];
  return squares;
}

std::vector<double> HalfWidths(const std::vector<double>& products, double sumNow,
                               double sumEarlier) {
  std::vector<double> widths(products.size(), 0.0);
  const double norm = std::sqrt(sumNow) * std::sqrt(sumEarlier);
  if (!(norm > 0)) return widths;
  for (std::size_t k = 0; k < products.size(); ++k)
    widths[k] = kNormalQuantile * std::sqrt(std::max(products[k], 0.0)) / norm;
  return widths;
}

}  // namespace

Result<std::vector<double>> ComputeRobustCorrelationBand(std::span<const double> quotes1,
                                                         std::span<const double> quotes2,
                                                         Interpretation interpretation,
                                                         CorrelationChoice choice) {
  if (Status checked = CheckQuotes(quotes1); !checked) return Error{checked.error()};
  if (!quotes2.empty()) {
    if (Status checked = CheckQuotes(quotes2); !checked) return Error{checked.error()};
  } else {
    choice = CorrelationChoice::OneToOne;
  }
  const int n1 = static_cast<int>(quotes1.size());
  const int n2 = static_cast<int>(quotes2.size());
  const int common = quotes2.empty() ? n1 : std::min(n1, n2);
  if (choice == CorrelationChoice::OneToOne || choice == CorrelationChoice::TwoToTwo) {
    const std::span<const double> quotes =
        choice == CorrelationChoice::OneToOne ? quotes1 : quotes2;
    const CentredSeries centred = CentreSeries(DeriveScaledSeries(quotes, interpretation));
    const int lags = static_cast<int>(quotes.size()) / 2;
    const std::vector<double> squares = Squares(centred.Deviations);
    const int usable = std::min<int>(lags, static_cast<int>(squares.size()));
    std::vector<double> products = ComputeAutoLagProducts(squares, usable, {}, 0).First;
    products.resize(static_cast<std::size_t>(lags), 0.0);
    return HalfWidths(products, centred.SumOfSquares, centred.SumOfSquares);
  }
  // The lagged choices use the first m - 1 elements of both series.
  std::vector<double> x = DeriveScaledSeries(quotes1, interpretation);
  std::vector<double> y = DeriveScaledSeries(quotes2, interpretation);
  x.resize(static_cast<std::size_t>(common - 1));
  y.resize(static_cast<std::size_t>(common - 1));
  const CentredSeries cx = CentreSeries(x);
  const CentredSeries cy = CentreSeries(y);
  const int lags = common / 2;
  const int usable = std::min<int>(lags, common - 1);
  // "2 -> 1": x now, y earlier (Forward of x, y); "1 -> 2": y now, x earlier (Backward).
  const CrossLagProducts products =
      ComputeCrossLagProducts(Squares(cx.Deviations), Squares(cy.Deviations), usable);
  std::vector<double> chosen =
      choice == CorrelationChoice::TwoToOne ? products.Forward : products.Backward;
  chosen.resize(static_cast<std::size_t>(lags), 0.0);
  return HalfWidths(chosen, cx.SumOfSquares, cy.SumOfSquares);
}

}  // namespace krv
