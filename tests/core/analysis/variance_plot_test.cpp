/*
 * Checks the variance plot, which cuts a series into blocks of m values and takes the variance of
 * the block means for each m from 2 to half the length. Quotes pass through VarianceSeries,
 * ComputeVariancePlot fills Variance and LogVariance, both indexed by m itself, and
 * ReferenceIntercept condenses the logarithms into one number. The expected values come from
 * separate calculations: by hand, from a plain reference, in exact integers and block by block in
 * extended precision. Several tests also pass a progress callback, which follows the count of
 * finished sizes and ends the computation by returning false.
 */
#include "core/analysis/variance_plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/analysis_series.h"
#include "core/variance_reference.h"

namespace krv {
namespace {

using testing::RandomWalkQuotes;

// The loops below cover just the interpretations listed here, so a new enumerator must be added by
// hand to be tested.
constexpr Interpretation kAll[] = {Interpretation::Quote, Interpretation::Return,
                                    Interpretation::SquaredReturn,
                                    Interpretation::AbsoluteReturn};

TEST(VarianceSeries, PutsAZeroInPlaceOfTheFirstReturn) {
  const std::vector<double> quotes{100, 110, 99};
  EXPECT_EQ(VarianceSeries(quotes, Interpretation::Quote),
            (std::vector<long double>{100, 110, 99}));
  // The leading zero keeps the series as long as the quotes. The step from 110 to 99 gives -0.1,
  // so index 2 also shows what squaring and the absolute value do to a negative return.
  const std::vector<long double> returns = VarianceSeries(quotes, Interpretation::Return);
  ASSERT_EQ(returns.size(), 3u);
  EXPECT_EQ(returns[0], 0);
  EXPECT_NEAR(static_cast<double>(returns[1]), 0.1, 1e-15);
  EXPECT_NEAR(static_cast<double>(returns[2]), -0.1, 1e-15);
  EXPECT_NEAR(static_cast<double>(VarianceSeries(quotes, Interpretation::SquaredReturn)[2]), 0.01,
              1e-15);
  EXPECT_NEAR(static_cast<double>(VarianceSeries(quotes, Interpretation::AbsoluteReturn)[2]), 0.1,
              1e-15);
}

TEST(VariancePlot, ComputesEveryBlockSizeUpToHalfTheLength) {
  const VariancePlot plot =
      ComputeVariancePlot(RandomWalkQuotes(1000, 11), Interpretation::SquaredReturn).value();
  EXPECT_EQ(plot.LargestBlockSize(), 500);
  // Entries 0 and 1 exist only so that m can be the index. The limit is half the length because
  // the variance divides by the number of blocks minus one, which needs two blocks.
  ASSERT_EQ(plot.Variance.size(), 501u);
  for (int m = 2; m <= 500; ++m) EXPECT_GT(plot.Variance[m], 0) << m;
  // Half of three is 1, which leaves no block size to compute, so the call must fail.
  EXPECT_FALSE(ComputeVariancePlot(std::vector<double>{1, 2, 3}, Interpretation::Quote).ok());

  std::int64_t calls = 0, lastDone = 0, lastTotal = 0;
  const Progress count = [&](std::int64_t done, std::int64_t total) {
    ++calls;
    lastDone = done;
    lastTotal = total;
    return true;
  };
  const VariancePlot counted =
      ComputeVariancePlot(RandomWalkQuotes(1000, 11), Interpretation::SquaredReturn, count)
          .value();
  EXPECT_EQ(calls, 499);  // m = 2 .. 500
  EXPECT_EQ(lastDone, lastTotal);
  EXPECT_EQ(counted.Variance, plot.Variance);
}

// A series long enough to be split over the cores reports every block size in order, as one
// thread does, and stops in either thread's share.
TEST(VariancePlot, SplitWorkReportsEveryBlockSizeInOrderAndStops) {
  const std::vector<double> quotes = RandomWalkQuotes(6000, 13);
  std::vector<std::int64_t> reported;
  // The callback appends without a lock, so it counts on calls that never overlap even when the
  // work is split.
  const Progress record = [&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, 2999);
    reported.push_back(done);
    return true;
  };
  const VariancePlot plot = ComputeVariancePlot(quotes, Interpretation::Return, record).value();
  ASSERT_EQ(reported.size(), 2999u);
  for (std::size_t i = 0; i < reported.size(); ++i) ASSERT_EQ(reported[i], std::int64_t(i + 1));
  for (int m = 2; m <= 3000; ++m) EXPECT_GT(plot.Variance[m], 0) << m;
  EXPECT_EQ(ComputeVariancePlot(quotes, Interpretation::Return).value().Variance, plot.Variance);
  for (std::int64_t stopAt : {10, 2500}) {
    const Progress stop = [&](std::int64_t done, std::int64_t) { return done < stopAt; };
    const Result<VariancePlot> stopped = ComputeVariancePlot(quotes, Interpretation::Return, stop);
    EXPECT_TRUE(stopped.cancelled());
  }
}

TEST(VariancePlot, SmallCasesByHand) {
  // Quotes 1, 2, 2, 2, 1, 1 give the series z = 0, 1, 0, 0, -0.5, 0.
  const std::vector<double> quotes{1, 2, 2, 2, 1, 1};
  const VariancePlot plot = ComputeVariancePlot(quotes, Interpretation::Return).value();
  // m = 2: block means 0.5, 0, -0.25; mean 1/12; variance = sum of squares / 2.
  const double mean = (0.5 + 0 - 0.25) / 3;
  // The deviations from 1/12 are 5/12, -1/12 and -4/12; their squares add up to 42/144, and
  // dividing by three blocks minus one gives about 0.1458.
  const double m2 =
      ((0.5 - mean) * (0.5 - mean) + mean * mean + (-0.25 - mean) * (-0.25 - mean)) / 2;
  EXPECT_NEAR(static_cast<double>(plot.Variance[2]), m2, 1e-15);
  // m = 3: two blocks (the first starts with the 0 in place of the first return): 1/3, -1/6.
  EXPECT_NEAR(static_cast<double>(plot.Variance[3]), 0.125, 1e-15);
  EXPECT_NEAR(plot.LogVariance[3], std::log10(0.125), 1e-15);
}

TEST(VariancePlot, MatchesThePlainTranscription) {
  struct Case {
    const char* name;
    std::vector<double> quotes;
  };
  const Case cases[] = {
      {"random walk", RandomWalkQuotes(1500, 12)},
      {"large quotes", RandomWalkQuotes(1200, 13, 9e14, 0.02)},
      {"DAX", testing::ExampleQuotes("dax.txt")},
  };
  for (const Case& c : cases) {
    for (Interpretation interpretation : kAll) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(interpretation)));
      const VariancePlot fast = ComputeVariancePlot(c.quotes, interpretation).value();
      const VariancePlot plain = reference::PlainVariancePlot(c.quotes, interpretation);
      ASSERT_EQ(fast.Variance.size(), plain.Variance.size());
      double worst = 0;
      for (int m = 2; m <= fast.LargestBlockSize(); ++m) {
        const long double expected = plain.Variance[m];
        const long double error = std::fabs(fast.Variance[m] - expected);
        // Relative error says little where a variance is near zero, so differences up to 1e-12 are
        // left out of worst. The logarithms are still compared at every size and catch a small
        // variance that is badly off.
        if (error > 1e-12L)
          worst = std::max(worst, static_cast<double>(error / std::fabs(expected)));
        EXPECT_NEAR(fast.LogVariance[m], plain.LogVariance[m], 1e-9) << m;
      }
      EXPECT_LT(worst, 1e-9);
      EXPECT_NEAR(ReferenceIntercept(fast), ReferenceIntercept(plain), 1e-9);
    }
  }
}

TEST(VariancePlot, StaysExactForQuotesNearTheLimitDifferingInTheLastBits) {
  // Quotes 1e15 - k/8: block means near 1e15 that differ by less than one. A block-by-block
  // extended sum keeps only about four digits of their differences; the exact variance comes
  // from integer sums in units of 1/8.
  std::vector<double> quotes(800, 1e15);
  std::vector<long long> eighths(800, 0);  // 1e15 - quote, in units of 1/8
  // Doubles near 1e15 are 0.125 apart, so each subtraction is exact. For i = 400 the remainder is
  // 7 and the quote becomes 1e15 - 0.875.
  for (int i = 400; i < 800; ++i) {
    eighths[i] = i * 7919 % 13;
    quotes[i] -= eighths[i] * 0.125;
  }
  const VariancePlot plot = ComputeVariancePlot(quotes, Interpretation::Quote).value();
  for (int m = 2; m <= 400; ++m) {
    // Integer division drops the incomplete last block: m = 3 gives 266 blocks and leaves two
    // values unused.
    const int blocks = 800 / m;
    std::vector<long long> sums(blocks, 0);
    long long total = 0;
    for (int j = 0; j < blocks; ++j) {
      for (int t = 0; t < m; ++t) sums[j] += eighths[j * m + t];
      total += sums[j];
    }
    // mu_j - mean = -(B S_j - total) / (8 m B)
    long double squares = 0;
    for (int j = 0; j < blocks; ++j) {
      const long double deviation = static_cast<long double>(blocks * sums[j] - total);
      squares += deviation * deviation;
    }
    const long double scale = 8.0L * m * blocks;
    const long double exact = squares / (scale * scale) / (blocks - 1);
    if (exact == 0) {
      EXPECT_LT(std::fabs(plot.Variance[m]), 1e-20L) << m;
    } else {
      EXPECT_LT(std::fabs(plot.Variance[m] / exact - 1), 1e-12L) << m;
    }
  }
}

TEST(VariancePlot, ReferenceInterceptUsesTheBlockSizesThatExist) {
  const VariancePlot full =
      ComputeVariancePlot(RandomWalkQuotes(1000, 14), Interpretation::Return).value();
  double sum = 0;
  // A line of slope -1 on log axes has intercept log10(m) + LogVariance at each point; the
  // reference intercept is the mean of these over m = 2 to 50, which is 49 sizes. With 60 quotes
  // the sizes end at 30 and 29 terms remain.
  for (int m = 2; m <= 50; ++m) sum += std::log10(m) + full.LogVariance[m];
  EXPECT_NEAR(ReferenceIntercept(full), sum / 49, 1e-12);

  const VariancePlot short60 =
      ComputeVariancePlot(RandomWalkQuotes(60, 15), Interpretation::Return).value();
  sum = 0;
  for (int m = 2; m <= 30; ++m) sum += std::log10(m) + short60.LogVariance[m];
  EXPECT_NEAR(ReferenceIntercept(short60), sum / 29, 1e-12);
}

// Above 49 999 quotes the block sums come from double-double prefix sums taken in a cache-
// friendly order: every block size against its blocks summed one by one in extended precision,
// the sizes on both sides of the windowed and the block-by-block ranges among them.
TEST(VariancePlot, LongSeriesMatchBlocksSummedOneByOne) {
  const std::vector<double> quotes = RandomWalkQuotes(70001, 8);
  for (Interpretation interpretation : kAll) {
    SCOPED_TRACE(int(interpretation));
    const std::vector<long double> z = VarianceSeries(quotes, interpretation);
    std::int64_t lastDone = -1;
    const VariancePlot plot =
        ComputeVariancePlot(quotes, interpretation, [&](std::int64_t done, std::int64_t total) {
          // Repeated counts are accepted here, unlike for the shorter series above, which must
          // report each size once.
          EXPECT_GE(done, lastDone);
          EXPECT_EQ(total, 35000 - 1);
          lastDone = done;
          return true;
        }).value();
    EXPECT_EQ(lastDone, 35000 - 1);
    // The length 70001 makes 23334 fall one value short of a third block, so only two blocks count
    // and 23333 values are left over. At 35000 a single value is left.
    for (int m : {2, 3, 7, 100, 16383, 16384, 16385, 16386, 23334, 35000}) {
      const int blocks = 70001 / m;
      std::vector<long double> means(blocks, 0.0L);
      long double total = 0;
      for (int j = 0; j < blocks; ++j) {
        for (int t = 0; t < m; ++t) means[j] += z[j * m + t];
        means[j] /= m;
        total += means[j];
      }
      long double squares = 0;
      for (long double mean : means) squares += (mean - total / blocks) * (mean - total / blocks);
      const double expected = static_cast<double>(squares / (blocks - 1));
      EXPECT_NEAR(static_cast<double>(plot.Variance[m]), expected, 1e-11 * expected) << m;
      EXPECT_NEAR(plot.LogVariance[m], std::log10(expected), 1e-11) << m;
    }
  }
  // A stop in either range ends the computation.
  for (std::int64_t stopAt : {1, 30000}) {
    const Result<VariancePlot> stopped = ComputeVariancePlot(
        quotes, Interpretation::Return,
        [&](std::int64_t done, std::int64_t) { return done < stopAt; });
    EXPECT_TRUE(stopped.cancelled()) << stopAt;
  }
  // Returns beyond the double range take the extended-precision path and stay finite.
  std::vector<double> jumps = quotes;
  // The return from 1e-300 to 1e15 is about 1e315 and its square 1e630, both above the double
  // limit of about 1.8e308. This relies on a long double with a wider exponent range than double.
  jumps[500] = 1e-300;
  jumps[501] = 1e15;
  const VariancePlot plot = ComputeVariancePlot(jumps, Interpretation::SquaredReturn).value();
  for (int m = 2; m <= plot.LargestBlockSize(); m += 997)
    ASSERT_TRUE(std::isfinite(plot.LogVariance[m])) << m;
}

TEST(VariancePlot, ExtremeQuotesStayFinite) {
  std::vector<double> jumps;
  for (int i = 0; i < 300; ++i) jumps.push_back(i % 2 ? 1e-300 : 1e15);
  // 4.9e-324 is the smallest positive double, so the jump to 1e15 gives a return near 2e338,
  // larger still than the 1e315 of the alternating series.
  std::vector<double> denormal(200, 4.9e-324);
  denormal[100] = 1e15;
  // Its variances are zero, whose logarithm would be minus infinity, so the finite checks below
  // depend on the plot storing a substitute.
  std::vector<double> constant(150, 42);
  for (const std::vector<double>* quotes : {&jumps, &denormal, &constant}) {
    for (Interpretation interpretation : kAll) {
      const VariancePlot plot = ComputeVariancePlot(*quotes, interpretation).value();
      for (int m = 2; m <= plot.LargestBlockSize(); ++m)
        ASSERT_TRUE(std::isfinite(plot.LogVariance[m])) << m;
      EXPECT_TRUE(std::isfinite(ReferenceIntercept(plot)));
    }
  }
  // A constant series has zero variances, plotted at 0.
  EXPECT_EQ(ComputeVariancePlot(constant, Interpretation::Return).value().LogVariance[5], 0);
}

}  // namespace
}  // namespace krv
