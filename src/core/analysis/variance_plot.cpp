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

// Up to this many quotes the block sums come from the extended-precision prefixes above, each
// size's block means summed and then their squared deviations, block size by block size.
constexpr int kLongestExactSeries = 49999;

// A double-double value hi + lo (about 106 bits): the prefix sums of a long series, half the
// memory of TwoPart and in the processor's double unit.
struct DoubleDouble {
  double hi = 0;
  double lo = 0;
};

// The largest magnitude of a centred element the compact path takes: block sums of up to 1e8
// such elements, and the squares of their means, stay far inside the double range.
constexpr double kLargestCompactValue = 1e100;

// Running sums of the centred series as double-double values; empty when an element lies beyond
// kLargestCompactValue (a jump from 1e-300 to 1e15), which the exact path handles.
std::vector<DoubleDouble> CompactPrefixSums(std::span<const long double> series,
                                            long double centre) {
  std::vector<DoubleDouble> prefix(series.size() + 1);
  for (std::size_t i = 0; i < series.size(); ++i) {
    const long double value = series[i] - centre;
    const double high = static_cast<double>(value);
    if (!(std::fabs(high) <= kLargestCompactValue)) return {};
    const double low = static_cast<double>(value - high);
    const double sum = prefix[i].hi + high;
    const double part = sum - prefix[i].hi;
    const double error = (prefix[i].hi - (sum - part)) + (high - part);
    prefix[i + 1] = {sum, prefix[i].lo + (error + low)};
  }
  return prefix;
}

double CompactBlockSum(const DoubleDouble& from, const DoubleDouble& to) {
  const double high = to.hi - from.hi;
  const double part = high - to.hi;
  const double error = (to.hi - (high - part)) + (-from.hi - part);
  return high + (error + (to.lo - from.lo));
}

// Block sizes up to this one are visited window by window over the prefix sums (each window
// stays in the processor's cache while every such size takes its blocks in it); larger sizes
// take their j-th blocks size after size, so that the prefix sums are read in small steps.
constexpr int kWindowedSizes = 16384;
constexpr std::size_t kWindowLength = 16384;

// The sums of the block means and of their squares, per block size m in [first, last), of a
// long series: the same blocks as the exact path, in a cache-friendly order. `stop` is polled
// between windows and between block indices.
struct BlockMoments {
  std::vector<double> Sums, Squares;  // by m - first
};
template <class Poll>
BlockMoments CompactBlockMoments(const std::vector<DoubleDouble>& prefix, int first, int last,
                                 const Poll& poll) {
  const auto count = static_cast<std::size_t>(prefix.size() - 1);
  BlockMoments moments;
  moments.Sums.assign(static_cast<std::size_t>(last - first), 0.0);
  moments.Squares.assign(moments.Sums.size(), 0.0);
  std::vector<DoubleDouble> previous(moments.Sums.size(), prefix[0]);
  const auto add = [&](std::size_t slot, int m, const DoubleDouble& boundary) {
    const double mean = CompactBlockSum(previous[slot], boundary) / m;
    moments.Sums[slot] += mean;
    moments.Squares[slot] += mean * mean;
    previous[slot] = boundary;
  };
  // Sizes up to kWindowedSizes: every window [start, start + kWindowLength) of block ends.
  const int windowedLast = std::min(last, kWindowedSizes + 1);
  if (first < windowedLast) {
    std::vector<std::size_t> next(static_cast<std::size_t>(windowedLast - first));
    for (int m = first; m < windowedLast; ++m) next[static_cast<std::size_t>(m - first)] = m;
    for (std::size_t start = 0; start <= count; start += kWindowLength) {
      if (!poll(static_cast<double>(start) / static_cast<double>(count + 1) / 2)) return moments;
      const std::size_t end = std::min(start + kWindowLength, count + 1);
      for (int m = first; m < windowedLast; ++m) {
        const auto slot = static_cast<std::size_t>(m - first);
        const std::size_t lastEnd = count / static_cast<std::size_t>(m) * static_cast<std::size_t>(m);
        std::size_t& boundary = next[slot];
        for (; boundary < end && boundary <= lastEnd; boundary += static_cast<std::size_t>(m))
          add(slot, m, prefix[boundary]);
      }
    }
  }
  // Larger sizes: block j of every size, then block j + 1; sizes of fewer blocks drop out.
  const int largeFirst = std::max(first, kWindowedSizes + 1);
  if (largeFirst < last) {
    const std::size_t mostBlocks = count / static_cast<std::size_t>(largeFirst);
    int sizeEnd = last;
    for (std::size_t j = 1; j <= mostBlocks; ++j) {
      if (!poll(0.5 + 0.5 * static_cast<double>(j) / static_cast<double>(mostBlocks + 1)))
        return moments;
      // The sizes with at least j blocks: m <= count / j.
      sizeEnd = std::min<int>(sizeEnd, static_cast<int>(count / j) + 1);
      for (int m = largeFirst; m < sizeEnd; ++m)
        add(static_cast<std::size_t>(m - first), m, prefix[j * static_cast<std::size_t>(m)]);
    }
  }
  return moments;
}

// VAR[m] and Y[m] of a long series from its compact prefix sums, split over the cores:
// VAR = (sum of squared means - (sum of means)^2 / B) / (B - 1), which loses nothing to
// cancellation here because the series is centred, so the block means lie around 0. `progress`
// is called on the calling thread with (done, floor(Q/2) - 1), done rising to the total; false
// when it asked to stop.
bool ComputeLongVariances(const std::vector<DoubleDouble>& prefix, VariancePlot& plot,
                          const Progress& progress) {
  const int count = plot.QuoteCount;
  const int largest = count / 2;
  // About Q ln(Q / 2) blocks in all.
  const double blocks = count * std::log(std::max(count / 2.0, 2.0));
  const int parts = PartsForWork(kOperationsPerBlock * blocks, std::max(largest - 1, 1));
  const std::vector<std::size_t> bounds =
      SplitByWeight(2, static_cast<std::size_t>(largest) + 1, parts, [count](std::size_t m) {
        return static_cast<double>(count / m) + (m <= kWindowedSizes ? 0.5 : 1.0);
      });
  std::atomic<bool> stopped = false;
  std::vector<BlockMoments> moments(static_cast<std::size_t>(parts));
  RunParts(parts, [&](int part) {
    const auto p = static_cast<std::size_t>(part);
    const auto poll = [&](double share) {
      if (part == 0 && !stopped.load(std::memory_order_relaxed) &&
          !ReportProgress(progress, static_cast<std::int64_t>(share * (largest - 1)), largest - 1))
        stopped = true;
      return !stopped.load(std::memory_order_relaxed);
    };
    moments[p] = CompactBlockMoments(prefix, static_cast<int>(bounds[p]),
                                     static_cast<int>(bounds[p + 1]), poll);
  });
  if (stopped || !ReportProgress(progress, largest - 1, largest - 1)) return false;
  for (int part = 0; part < parts; ++part) {
    const auto p = static_cast<std::size_t>(part);
    for (std::size_t m = bounds[p]; m < bounds[p + 1]; ++m) {
      const double blocks = static_cast<double>(static_cast<std::size_t>(count) / m);
      const double sum = moments[p].Sums[m - bounds[p]];
      const double squares = moments[p].Squares[m - bounds[p]];
      const double variance = std::max(0.0, (squares - sum * sum / blocks) / (blocks - 1));
      plot.Variance[m] = variance;
      plot.LogVariance[m] = variance != 0 ? std::log10(variance) : 0;
    }
  }
  return true;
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

  VariancePlot plot;
  plot.QuoteCount = count;
  plot.DataInterpretation = interpretation;
  const int largest = count / 2;
  plot.Variance.assign(largest + 1, 0.0L);
  plot.LogVariance.assign(largest + 1, 0.0);
  if (count > kLongestExactSeries) {
    const std::vector<DoubleDouble> compact = CompactPrefixSums(series, centre);
    if (!compact.empty()) {
      if (!ComputeLongVariances(compact, plot, progress)) return Stopped();
      return plot;
    }
  }
  const std::vector<TwoPart> prefix = CentredPrefixSums(series, centre);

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
