#include "core/analysis/variogram.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "core/data/data_file.h"
#include "core/parallel_parts.h"
#include "core/analysis/scaled_series.h"
#include "core/analysis/squared_differences.h"

namespace krv {
namespace {

// The cost of one squared difference in elementary operations (see parallel_parts.h), measured
// on one thread.
constexpr double kOperationsPerDifference = 0.07;
// The lags summed together between two looks at the stop flag.
constexpr std::size_t kLagsPerStep = 16;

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
  // MaxLag <= M - 1 for Q >= 3, so every lag has at least one pair. The lags are cut into runs
  // of about the same number of pairs, as many as the work pays for; only the calling thread
  // reports.
  const double differences = static_cast<double>(maxLag) * static_cast<double>(m);
  const int threads = PartsForWork(kOperationsPerDifference * differences,
                                   static_cast<std::int64_t>(maxLag));
  const int parts = PartsToCut(threads, static_cast<std::int64_t>(maxLag));
  const std::vector<std::size_t> bounds = SplitByWeight(
      1, maxLag + 1, parts, [m](std::size_t k) { return static_cast<double>(m - k); });
  // `progress` is called with (k - 1, MaxLag) for every lag k in order, as one thread would
  // call it: by the calling thread for its own lags as they are summed, then for the others'.
  std::atomic<bool> stopped = false;
  const auto report = [&](std::size_t lag) {
    if (!ReportProgress(progress, static_cast<std::int64_t>(lag - 1), variogram.MaxLag))
      stopped = true;
    return !stopped;
  };
  RunParts(parts, [&](int part) {
    const std::size_t first = bounds[static_cast<std::size_t>(part)];
    const std::size_t last = bounds[static_cast<std::size_t>(part) + 1];
    for (std::size_t k = first; k < last && !stopped.load(std::memory_order_relaxed);) {
      const std::size_t end = std::min(last, k + kLagsPerStep);
      if (part == 0)
        for (std::size_t lag = k; lag < end; ++lag)
          if (!report(lag)) return;
      SumSquaredDifferencesByLag(z, k, end - 1, std::span(variogram.V).subspan(k, end - k));
      k = end;
    }
  }, threads);
  for (std::size_t lag = bounds[1]; lag <= maxLag && !stopped; ++lag) report(lag);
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
