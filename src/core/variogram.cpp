#include "core/variogram.h"

#include <string>

#include "core/data_file.h"
#include "core/scaled_series.h"
#include "core/squared_differences.h"

namespace krv {
int VariogramMaxLag(int quoteCount) { return quoteCount > 0 ? quoteCount / 10 : 0; }

Result<Variogram> ComputeVariogram(std::span<const double> quotes,
                                    Interpretation interpretation, const Progress& progress) {
  if (quotes.size() < 2) return Error{std::string(load_messages::kTooShort)};
  if (Status valid = CheckQuotes(quotes); !valid) return Error{valid.error()};

  Variogram variogram;
  variogram.QuoteCount = static_cast<int>(quotes.size());
  variogram.MaxLag = VariogramMaxLag(variogram.QuoteCount);
  variogram.V.assign(static_cast<std::size_t>(variogram.MaxLag) + 1, 0.0);

  const std::vector<double> z = DeriveScaledSeries(quotes, interpretation);
  const std::size_t m = z.size();
  const std::size_t maxLag = static_cast<std::size_t>(variogram.MaxLag);
  for (std::size_t k = 1; k <= maxLag; ++k) {
    if (!ReportProgress(progress, static_cast<std::int64_t>(k - 1), variogram.MaxLag))
      return Stopped();
    // MaxLag <= M - 1 for Q >= 3, so every lag has at least one pair.
    variogram.V[k] = SumSquaredDifferences(z.data(), z.data() + k, m - k) /
                     static_cast<double>(m - k);
  }
  if (!ReportProgress(progress, variogram.MaxLag, variogram.MaxLag)) return Stopped();

  const double sumOfSquares = CentreSeries(z).SumOfSquares;
  variogram.Standardised = m >= 2 && sumOfSquares != 0;
  if (variogram.Standardised) {
    const double variance = sumOfSquares / static_cast<double>(m - 1);
    for (std::size_t k = 1; k <= maxLag; ++k) variogram.V[k] = 0.5 * variogram.V[k] / variance;
  }
  return variogram;
}

}  // namespace krv
