#include "core/variogram.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "core/data_file.h"
#include "core/parallel_parts.h"
#include "core/scaled_series.h"
#include "core/squared_differences.h"

namespace krv {
namespace {

// Below this many squared differences in all, one thread does the work.
constexpr double kDifferencesPerThread = 2e6;
// The most lags summed between two progress reports (fewer for a short series, so that its
// progress moves in about 100 steps).
constexpr std::size_t kMostLagsPerStep = 16;

}  // namespace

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
  // MaxLag <= M - 1 for Q >= 3, so every lag has at least one pair. The lags are cut into one
  // run per thread, each of about the same number of pairs; only the calling thread reports.
  const double differences = static_cast<double>(maxLag) * static_cast<double>(m);
  const int parts = maxLag < 2 ? 1
                               : std::clamp(static_cast<int>(differences / kDifferencesPerThread),
                                            1, AnalysisThreadCount());
  const std::vector<std::size_t> bounds = SplitByWeight(
      1, maxLag + 1, parts, [m](std::size_t k) { return static_cast<double>(m - k); });
  const std::size_t step = std::clamp<std::size_t>(maxLag / 100, 1, kMostLagsPerStep);
  std::atomic<bool> stopped = false;
  RunParts(parts, [&](int part) {
    const std::size_t first = bounds[static_cast<std::size_t>(part)];
    const std::size_t last = bounds[static_cast<std::size_t>(part) + 1];
    for (std::size_t k = first; k < last && !stopped.load(std::memory_order_relaxed);) {
      if (part == 0) {
        const auto done = static_cast<std::int64_t>(std::min(maxLag - 1, (k - 1) * parts));
        if (!ReportProgress(progress, done, variogram.MaxLag)) {
          stopped = true;
          break;
        }
      }
      const std::size_t end = std::min(last, k + step);
      SumSquaredDifferencesByLag(z, k, end - 1, std::span(variogram.V).subspan(k, end - k));
      k = end;
    }
  });
  if (stopped || !ReportProgress(progress, variogram.MaxLag, variogram.MaxLag)) return Stopped();
  for (std::size_t k = 1; k <= maxLag; ++k) variogram.V[k] /= static_cast<double>(m - k);

  const double sumOfSquares = CentreSeries(z).SumOfSquares;
  variogram.Standardised = m >= 2 && sumOfSquares != 0;
  if (variogram.Standardised) {
    const double variance = sumOfSquares / static_cast<double>(m - 1);
    for (std::size_t k = 1; k <= maxLag; ++k) variogram.V[k] = 0.5 * variogram.V[k] / variance;
  }
  return variogram;
}

}  // namespace krv
