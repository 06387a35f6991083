/*
 * Checks quotes, derives from them a series scaled by one power of two, and centres a series on
 * its mean. Derivation runs in double first and starts again from the quotes in long double only
 * when an element is not finite. Both routes take the exponent from the largest magnitude, so one
 * factor applies to the whole series.
 */
#include "core/analysis/scaled_series.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/analysis/power_of_two_scale.h"
#include "core/data/data_file.h"

namespace krv {
namespace {

// The exponent e for which max |v| * 2^-e lies in [0.5, 1); 0 for a series of zeros.
template <class T>
int ScaleExponent(std::span<const T> values) {
  T largest = 0;
  for (T v : values) largest = std::max(largest, std::fabs(v));
  if (largest == 0) return 0;
  int exponent = 0;
  // A largest magnitude of 6 is 0.75 * 2^3, so the result is 3 and scaling by 2^-3 gives 0.75.
  std::frexp(largest, &exponent);
  return exponent;
}

std::vector<double> DeriveInExtendedPrecision(std::span<const double> quotes,
                                              Interpretation interpretation) {
  std::vector<long double> series = ComputeReturns<long double>(quotes);
  for (std::size_t i = 0; i < series.size(); ++i) {
    // Return i runs from quote i to quote i + 1, hence the offset; for Quote the returns only
    // supply the length.
    series[i] = interpretation == Interpretation::Quote ? quotes[i + 1]
                                                         : InterpretReturn(series[i], interpretation);
  }
  const int exponent = ScaleExponent<long double>(series);
  // Scaling comes before the cast to double, since a value such as 1e315 would overflow if
  // narrowed first.
  std::vector<double> scaled(series.size());
  for (std::size_t i = 0; i < series.size(); ++i)
    scaled[i] = static_cast<double>(std::ldexp(series[i], -exponent));
  return scaled;
}

}  // namespace

Status CheckQuotes(std::span<const double> quotes) {
  for (double q : quotes) {
    if (q == 0) return Error{std::string(load_messages::kZero)};
    // NaN compares unequal to 0, so it ends here too.
    if (!std::isfinite(q)) return Error{std::string(load_messages::kTooLarge)};
  }
  return Success();
}

std::vector<double> DeriveScaledSeries(std::span<const double> quotes,
                                       Interpretation interpretation) {
  std::vector<double> series = DeriveSeries(quotes, ComputeReturns(quotes), interpretation);
  const bool finite =
      std::all_of(series.begin(), series.end(), [](double v) { return std::isfinite(v); });
  if (!finite) return DeriveInExtendedPrecision(quotes, interpretation);
  const PowerOfTwoScale scale(-ScaleExponent<double>(series));
  for (double& v : series) v = scale(v);
  return series;
}

CentredSeries CentreSeries(std::span<const double> values) {
  CentredSeries centred;
  centred.Deviations.assign(values.size(), 0.0);
  if (values.empty()) return centred;
  if (std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; })) {
    centred.Mean = values[0];
    return centred;
  }
  long double sum = 0;
  for (double v : values) sum += v;
  centred.Mean = static_cast<double>(sum / static_cast<long double>(values.size()));
  long double squares = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Rounded to double before squaring, so the sum matches the stored deviations: 1, 2, 6 give
    // -2, -1, 3 and 14.
    const double deviation = values[i] - centred.Mean;
    centred.Deviations[i] = deviation;
    squares += static_cast<long double>(deviation) * deviation;
  }
  centred.SumOfSquares = static_cast<double>(squares);
  return centred;
}

}  // namespace krv
