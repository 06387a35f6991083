#include "core/analysis/variance_plot.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "core/data/data_file.h"
#include "core/parallel_parts.h"

namespace krv {

namespace {

// The cost of one block of a block size in elementary operations (see parallel_parts.h),
// measured on one thread.
constexpr double kOperationsPerBlock = 8;
// A block size costs about as much as this many of its blocks on top of them (its variance and
// logarithm): the large sizes have few blocks each but are many.
constexpr double kBlockSizeCostInBlocks = 10;

// An extended-precision value carried as an unevaluated sum hi + lo, which keeps about 128 bits.
struct TwoPart {
  long double hi = 0;
  long double lo = 0;
};

// Knuth's TwoSum: a + b = sum + error exactly.
TwoPart TwoSum(long double a, long double b) {
  const long double sum = a + b;
  const long double bPart = sum - a;
  const long double error = (a - (sum - bPart)) + (b - bPart);
  return {sum, error};
}

// Running sums of the centred series in double-extended precision: prefix[k] = sum of the first
// k elements. A block sum is then the difference of two prefixes, as exact as a block summed on
// its own even where the prefixes are large (quotes near 1e15 over 50 000 values).
std::vector<TwoPart> CentredPrefixSums(std::span<const long double> series, long double centre) {
  std::vector<TwoPart> prefix(series.size() + 1);
  for (std::size_t i = 0; i < series.size(); ++i) {
    const TwoPart step = TwoSum(prefix[i].hi, series[i] - centre);
    prefix[i + 1] = {step.hi, prefix[i].lo + step.lo};
  }
  return prefix;
}

long double BlockSum(const std::vector<TwoPart>& prefix, std::size_t from, std::size_t to) {
  const TwoPart high = TwoSum(prefix[to].hi, -prefix[from].hi);
  return high.hi + (high.lo + (prefix[to].lo - prefix[from].lo));
}

}  // namespace

std::vector<long double> VarianceSeries(std::span<const double> quotes,
                                        Interpretation interpretation) {
  std::vector<long double> series(quotes.size(), 0.0L);
  if (interpretation == Interpretation::Quote) {
    std::copy(quotes.begin(), quotes.end(), series.begin());
    return series;
  }
  for (std::size_t i = 1; i < quotes.size(); ++i)
    series[i] = InterpretReturn(SimpleReturn<long double>(quotes[i - 1], quotes[i]), interpretation);
  return series;
}

Result<VariancePlot> ComputeVariancePlot(std::span<const double> quotes,
                                          Interpretation interpretation,
                                          const Progress& progress) {
  const int count = static_cast<int>(quotes.size());
  if (count < 4) return Error{std::string(load_messages::kTooShort)};
  const std::vector<long double> series = VarianceSeries(quotes, interpretation);

  // Variances do not depend on a shift of the series; centring on the mean keeps the prefix
  // sums small next to the values.
  long double centre = 0;
  for (long double z : series) centre += z;
  centre /= count;
  const std::vector<TwoPart> prefix = CentredPrefixSums(series, centre);

  VariancePlot plot;
  plot.QuoteCount = count;
  plot.DataInterpretation = interpretation;
  const int largest = count / 2;
  plot.Variance.assign(largest + 1, 0.0L);
  plot.LogVariance.assign(largest + 1, 0.0);

  // The block sizes are cut into runs of about equal work (floor(Q/m) blocks for size m, and the
  // size's own share), as many as the work pays for; each variance is the same bits whichever
  // thread computes it. `progress` is called with (m - 1, floor(Q/2) - 1) for every m in order, as one thread
  // would call it: by the calling thread for its own sizes as they are done, then for the others'.
  const auto blocksOfSize = [count](std::size_t m) {
    return static_cast<double>(count / m) + kBlockSizeCostInBlocks;
  };
  double blocks = 0;
  for (std::size_t m = 2; m <= static_cast<std::size_t>(largest); ++m) blocks += blocksOfSize(m);
  const int threads = PartsForWork(kOperationsPerBlock * blocks, std::max(largest - 1, 1));
  const int parts = PartsToCut(threads, std::max(largest - 1, 1));
  const std::vector<std::size_t> bounds =
      SplitByWeight(2, static_cast<std::size_t>(largest) + 1, parts, blocksOfSize);
  std::atomic<bool> stopped = false;
  const auto report = [&](int m) {
    if (!ReportProgress(progress, m - 1, largest - 1)) stopped = true;
    return !stopped;
  };
  RunParts(parts, [&](int part) {
    std::vector<long double> means(static_cast<std::size_t>(count / 2));
    const auto first = static_cast<int>(bounds[static_cast<std::size_t>(part)]);
    const auto last = static_cast<int>(bounds[static_cast<std::size_t>(part) + 1]);
    for (int m = first; m < last && !stopped.load(std::memory_order_relaxed); ++m) {
      const int blocks = count / m;
      long double sum = 0;
      for (int j = 0; j < blocks; ++j) {
        means[j] = BlockSum(prefix, static_cast<std::size_t>(j) * m,
                            static_cast<std::size_t>(j + 1) * m) /
                   m;
        sum += means[j];
      }
      const long double mean = sum / blocks;
      long double squares = 0;
      for (int j = 0; j < blocks; ++j) squares += (means[j] - mean) * (means[j] - mean);
      const long double variance = squares / (blocks - 1);
      plot.Variance[m] = variance;
      plot.LogVariance[m] =
          variance != 0 ? static_cast<double>(std::log10(std::fabs(variance))) : 0;
      if (part == 0 && !report(m)) return;
    }
  }, threads);
  for (auto m = static_cast<int>(bounds[1]); m <= largest && !stopped; ++m) report(m);
  if (stopped) return Stopped();
  return plot;
}

double ReferenceIntercept(const VariancePlot& plot) {
  const int last = std::min(50, plot.LargestBlockSize());
  long double sum = 0;
  for (int m = 2; m <= last; ++m)
    sum += std::log10(static_cast<long double>(m)) + plot.LogVariance[m];
  return last >= 2 ? static_cast<double>(sum / (last - 1)) : 0.0;
}

}  // namespace krv
