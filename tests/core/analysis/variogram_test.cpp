#include "core/analysis/variogram.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/analysis/scaled_series.h"
#include "core/analysis/squared_differences.h"

#include "core/reference_comparison.h"
#include "core/extreme_series.h"
#include "core/variogram_reference.h"

namespace krv::testing {
namespace {

constexpr Interpretation kInterpretations[] = {
    Interpretation::Quote, Interpretation::Return, Interpretation::SquaredReturn,
    Interpretation::AbsoluteReturn};

Variogram Compute(const std::vector<double>& quotes, Interpretation interpretation) {
  Result<Variogram> variogram = ComputeVariogram(quotes, interpretation, nullptr);
  EXPECT_TRUE(variogram.ok());
  return std::move(variogram).value();
}

TEST(Variogram, MatchesThePairByPairComputation) {
  struct Case {
    const char* name;
    std::vector<double> quotes;
  };
  const Case cases[] = {{"random walk", RandomWalkQuotes(700, 1)},
                        {"dax", ExampleQuotes("dax.txt")},
                        {"cac", ExampleQuotes("cac.txt")}};
  for (const Case& c : cases)
    for (Interpretation interpretation : kInterpretations) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(interpretation)));
      const Variogram fast = Compute(c.quotes, interpretation);
      EXPECT_TRUE(fast.Standardised);
      ExpectCloseToReference(fast.V, reference::PlainVariogram(c.quotes, interpretation));
    }
}

// A series long enough to be split over the cores, with progress reported and without: every
// lag has the bits of its own sum of squared differences, whatever thread summed it.
TEST(Variogram, SplitWorkGivesTheBitsOfEachLagSummedAlone) {
  const std::vector<double> quotes = RandomWalkQuotes(20000, 9);
  const std::vector<double> z = DeriveScaledSeries(quotes, Interpretation::AbsoluteReturn);
  const std::size_t m = z.size();
  const double variance = CentreSeries(z).SumOfSquares / static_cast<double>(m - 1);
  // Every lag is reported in order, as one thread reports them, whichever thread sums it.
  std::vector<std::int64_t> reported;
  const Progress count = [&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, 2000);
    reported.push_back(done);
    return true;
  };
  for (const Progress& progress : {Progress{}, count}) {
    const Variogram variogram =
        ComputeVariogram(quotes, Interpretation::AbsoluteReturn, progress).value();
    ASSERT_EQ(variogram.MaxLag, 2000);
    for (std::size_t k = 1; k <= 2000; ++k) {
      const double mean =
          SumSquaredDifferences(z.data(), z.data() + k, m - k) / static_cast<double>(m - k);
      const double expected = 0.5 * mean / variance;
      ASSERT_EQ(std::memcmp(&variogram.V[k], &expected, sizeof(double)), 0) << "lag " << k;
    }
  }
  ASSERT_EQ(reported.size(), 2001u);
  for (std::size_t i = 0; i < reported.size(); ++i) ASSERT_EQ(reported[i], std::int64_t(i));
  // Stopped in the calling thread's half or in the other's.
  for (std::int64_t stopAt : {100, 1500}) {
    const Result<Variogram> stopped = ComputeVariogram(
        quotes, Interpretation::AbsoluteReturn,
        [&](std::int64_t done, std::int64_t) { return done < stopAt; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_TRUE(stopped.cancelled());
  }
}

// Above 49 999 quotes the lags beyond 128 come from a transform: each lag, in every
// interpretation, against its own pair-by-pair sum, within the transform's error (a small
// multiple of 1e-16 of the sum of squared deviations); the lags up to 128 keep their exact bits.
// Quotes are the hard case: their squared differences at lag 129 lie about 1e-4 below the
// variance.
TEST(Variogram, LongSeriesTakeTheFarLagsFromATransform) {
  const std::vector<double> quotes = RandomWalkQuotes(60000, 12);
  for (Interpretation interpretation : kInterpretations) {
    SCOPED_TRACE(int(interpretation));
    const std::vector<double> z = DeriveScaledSeries(quotes, interpretation);
    const std::size_t m = z.size();
    const CentredSeries centred = CentreSeries(z);
    const double variance = centred.SumOfSquares / static_cast<double>(m - 1);
    std::int64_t reports = 0;
    const Variogram variogram = ComputeVariogram(quotes, interpretation, [&](std::int64_t done,
                                                                               std::int64_t total) {
                                  EXPECT_EQ(done, reports++);
                                  EXPECT_EQ(total, 6000);
                                  return true;
                                }).value();
    ASSERT_EQ(variogram.MaxLag, 6000);
    EXPECT_EQ(reports, 6001);
    for (std::size_t k : {1, 2, 64, 128}) {
      const double expected =
          0.5 * (SumSquaredDifferences(z.data(), z.data() + k, m - k) / double(m - k)) / variance;
      EXPECT_EQ(variogram.V[k], expected) << "lag " << k;
    }
    for (std::size_t k : {129, 130, 1000, 3333, 5999, 6000}) {
      long double sum = 0;
      for (std::size_t t = k; t < m; ++t) sum += (static_cast<long double>(z[t]) - z[t - k]) *
                                                  (static_cast<long double>(z[t]) - z[t - k]);
      const double exactSum = static_cast<double>(sum);
      const double transformSum = variogram.V[k] * 2 * variance * double(m - k);
      EXPECT_NEAR(transformSum, exactSum, 1e-13 * centred.SumOfSquares) << "lag " << k;
      EXPECT_NEAR(variogram.V[k], 0.5 * exactSum / double(m - k) / variance,
                  1e-9 * variogram.V[k]) << "lag " << k;
    }
  }
  // A stop asked for among the transformed lags ends the computation too.
  const Result<Variogram> stopped = ComputeVariogram(
      quotes, Interpretation::Return, [](std::int64_t done, std::int64_t) { return done < 3000; });
  EXPECT_TRUE(stopped.cancelled());
}

TEST(Variogram, StandardisesACalmSeriesWithoutCancellation) {
  // Quotes near 1000 moving by about 1e-6 a day: sum z^2 - (sum z)^2 / M loses about eight digits
  // even in extended precision; the variance is taken from the deviations instead.
  const std::vector<double> quotes = RandomWalkQuotes(333, 2, 1000, 1e-6);
  ExpectCloseToReference(Compute(quotes, Interpretation::Quote).V,
                         reference::PlainVariogram(quotes, Interpretation::Quote, true));
}

TEST(Variogram, StandardisesALinearSeriesExactly) {
  // Quotes 1 .. 30 under "quote" give z = 2 .. 30 (M = 29): every pair k apart differs by k, so
  // the mean square is k^2, s^2 = M (M + 1) / 12 and V[k] = 6 k^2 / (M (M + 1)).
  std::vector<double> quotes;
  for (int i = 1; i <= 30; ++i) quotes.push_back(i);
  const Variogram variogram = Compute(quotes, Interpretation::Quote);
  ASSERT_EQ(variogram.MaxLag, 3);
  ASSERT_EQ(variogram.V.size(), 4u);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(variogram.V[k], 6.0 * k * k / (29 * 30), 1e-15);
}

TEST(Variogram, ComputesTheLagsUpToATenthOfTheQuotes) {
  const Variogram variogram = Compute(RandomWalkQuotes(1000, 3), Interpretation::Return);
  EXPECT_EQ(variogram.QuoteCount, 1000);
  EXPECT_EQ(variogram.MaxLag, 100);
  EXPECT_EQ(variogram.V.size(), 101u);
  EXPECT_EQ(VariogramMaxLag(49999), 4999);
  EXPECT_EQ(VariogramMaxLag(20), 2);
}

TEST(Variogram, LeavesTheFirstQuoteOutUnderQuote) {
  std::vector<double> quotes = RandomWalkQuotes(200, 4);
  const Variogram before = Compute(quotes, Interpretation::Quote);
  quotes[0] = 1e12;
  const Variogram after = Compute(quotes, Interpretation::Quote);
  EXPECT_EQ(before.V, after.V);
}

TEST(Variogram, KeepsTheRawMeansOfASeriesWithoutVariance) {
  for (Interpretation interpretation : kInterpretations) {
    const Variogram variogram = Compute(ConstantQuotes(40, 0.1), interpretation);
    EXPECT_FALSE(variogram.Standardised);
    ASSERT_EQ(variogram.MaxLag, 4);
    for (double v : variogram.V) EXPECT_EQ(v, 0.0);
  }
}

TEST(Variogram, StaysFiniteOnEnormousJumps) {
  for (Interpretation interpretation : kInterpretations) {
    SCOPED_TRACE(int(interpretation));
    const Variogram variogram = Compute(JumpyQuotes(300, 5), interpretation);
    EXPECT_TRUE(AllFinite(variogram.V));
    for (double v : variogram.V) EXPECT_GE(v, 0.0);
  }
}

TEST(Variogram, AlternatingJumpsGiveTheirExactShape) {
  // Quotes alternating 1e-300 and 1e15: the returns alternate H = 1e315 - 1 (beyond a double)
  // and about -1. Odd lags pair H with -1, even lags equal values: with s^2 = (H + 1)^2 M /
  // (4 (M - 1)) for even M, V[odd] = 2 (M - 1) / M and V[even] = 0.
  std::vector<double> quotes;
  for (int i = 0; i < 41; ++i) quotes.push_back(i % 2 == 0 ? 1e-300 : 1e15);
  const Variogram variogram = Compute(quotes, Interpretation::Return);
  ASSERT_EQ(variogram.MaxLag, 4);
  EXPECT_NEAR(variogram.V[1], 2.0 * 39 / 40, 1e-12);
  EXPECT_NEAR(variogram.V[3], 2.0 * 39 / 40, 1e-12);
  EXPECT_EQ(variogram.V[2], 0.0);
  EXPECT_EQ(variogram.V[4], 0.0);
}

TEST(Variogram, ReportsProgressAndStopsWhenAsked) {
  const std::vector<double> quotes = RandomWalkQuotes(100, 6);
  std::int64_t lastDone = -1, lastTotal = 0;
  ASSERT_TRUE(ComputeVariogram(quotes, Interpretation::Return, [&](std::int64_t done, std::int64_t total) {
                lastDone = done;
                lastTotal = total;
                return true;
              }).ok());
  EXPECT_EQ(lastDone, 10);
  EXPECT_EQ(lastTotal, 10);

  int calls = 0;
  const Result<Variogram> stopped = ComputeVariogram(
      quotes, Interpretation::Return, [&](std::int64_t, std::int64_t) { return ++calls < 3; });
  EXPECT_FALSE(stopped.ok());
  EXPECT_FALSE(ComputeVariogram(std::vector<double>{5.0}, Interpretation::Quote, nullptr).ok());
}

}  // namespace
}  // namespace krv::testing
