/*
 * Checks the correlations between fine and coarse block volatilities at lags -20 to 20 against a
 * direct calculation, and then the edges: leftover quotes, lags with no pairs, zero variance, huge
 * jumps, cancelled runs and refused arguments. Most tests go through one helper that loads quotes
 * and then computes for a block size, in that order, since the computation works on the loaded
 * series. The tests of cancellation and refusal drive the object directly, because what it keeps
 * between calls is what they examine.
 */
#include "core/analysis/volatility_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/reference_comparison.h"
#include "core/extreme_series.h"

namespace krv::testing {
namespace {

// The EXPECT checks don't stop a test, so after a failed step the analysis is still returned and
// the caller's own checks run on it.
VolatilityAnalysis Computed(const std::vector<double>& quotes, int blockSize) {
  VolatilityAnalysis analysis;
  EXPECT_TRUE(analysis.SetupData(quotes).ok());
  EXPECT_TRUE(analysis.ComputeVolatilityCorrelations(blockSize).ok());
  return analysis;
}

// The correlations written out plainly: blocks, means, sums of squares and each lag's sum.
std::vector<double> PlainLaggedCorrelations(const std::vector<double>& q, int s) {
  // r[0] stays 0 because the first quote has no predecessor, so block 1 holds only s - 1 real
  // returns.
  std::vector<double> r(q.size(), 0.0);
  for (std::size_t t = 1; t < q.size(); ++t) r[t] = (q[t] - q[t - 1]) / q[t - 1];
  const int blocks = static_cast<int>(q.size()) / s;
  // Blocks count from 1 and slot 0 is unused; with t starting at k + 1, the index t - k never
  // falls below 1.
  std::vector<double> f(blocks + 1), c(blocks + 1);
  for (int i = 1; i <= blocks; ++i) {
    double absolute = 0, sum = 0;
    for (int j = 0; j < s; ++j) {
      absolute += std::fabs(r[(i - 1) * s + j]);
      sum += r[(i - 1) * s + j];
    }
    // Fine volatility averages the absolute returns, while coarse takes the absolute value of
    // their sum. Returns of +0.1 and -0.1 in a block of 2 give 0.1 fine but 0 coarse.
    f[i] = absolute / s;
    c[i] = std::fabs(sum);
  }
  double mf = 0, mc = 0, sf = 0, sc = 0;
  for (int i = 1; i <= blocks; ++i) mf += f[i] / blocks, mc += c[i] / blocks;
  for (int i = 1; i <= blocks; ++i) sf += (f[i] - mf) * (f[i] - mf), sc += (c[i] - mc) * (c[i] - mc);
  // Lag k sits at index 20 + k: negative lags pair fine volatility with earlier coarse, positive
  // lags coarse with earlier fine. At k = 0 both sums are the same and share l[20]. The divisor
  // needs sf and sc above 0, so this reference suits only series whose blocks differ.
  std::vector<double> l(41, 0.0);
  for (int k = 0; k <= 20; ++k) {
    double negative = 0, positive = 0;
    for (int t = k + 1; t <= blocks; ++t) {
      negative += (f[t] - mf) * (c[t - k] - mc);
      positive += (c[t] - mc) * (f[t - k] - mf);
    }
    l[20 - k] = negative / std::sqrt(sf * sc);
    l[20 + k] = positive / std::sqrt(sc * sf);
  }
  return l;
}

TEST(VolatilityAnalysis, MatchesThePlainComputation) {
  // 997 quotes leave a remainder at every block size used here (1, 2, 7 and 17), so dropping the
  // incomplete last block is covered too.
  const std::vector<double> random = RandomWalkQuotes(997, 1);
  const std::vector<double> dax = ExampleQuotes("dax.txt");
  for (int s : {3, 5, 11, 20}) {
    SCOPED_TRACE(s);
    for (const std::vector<double>* quotes : {&random, &dax}) {
      const VolatilityAnalysis analysis = Computed(*quotes, s);
      EXPECT_FALSE(analysis.Insufficient());
      EXPECT_EQ(analysis.BlockCount(), static_cast<int>(quotes->size()) / s);
      const auto& l = analysis.Correlations();
      ExpectCloseToReference({l.begin(), l.end()}, PlainLaggedCorrelations(*quotes, s));
    }
  }
}

TEST(VolatilityAnalysis, StartsTheFirstBlockWithAZeroReturnAndDropsTheRest) {
  // 12 quotes, s = 5: K = 2; block 1 holds r[0] = 0 and r[1 .. 4], block 2 r[5 .. 9]; r[10] and
  // r[11] are left out.
  const std::vector<double> q{100, 110, 99, 99, 108.9, 98.01, 98.01, 107.811, 97.0299, 97.0299,
                              1e6, 1};
  const VolatilityAnalysis analysis = Computed(q, 5);
  ASSERT_EQ(analysis.BlockCount(), 2);
  // Both blocks come to 0.06 fine and 0.1 coarse, so the expected ratios below are 1, 1 and 0.6.
  const double fine1 = (0.1 + 0.1 + 0 + 0.1) / 5, fine2 = (0.1 + 0 + 0.1 + 0.1 + 0) / 5;
  const double coarse1 = std::fabs(0.1 - 0.1 + 0 + 0.1), coarse2 = std::fabs(-0.1 + 0 + 0.1 - 0.1);
  // The stored volatilities share one power-of-two scale; their ratios are the plain ones.
  EXPECT_NEAR(analysis.Fine()[0] / analysis.Fine()[1], fine1 / fine2, 1e-12);
  EXPECT_NEAR(analysis.Coarse()[0] / analysis.Coarse()[1], coarse1 / coarse2, 1e-12);
  EXPECT_NEAR(analysis.Fine()[0] / analysis.Coarse()[0], fine1 / coarse1, 1e-12);
}

TEST(VolatilityAnalysis, GivesEmptyNumeratorsBeyondTheBlocks) {
  const VolatilityAnalysis analysis = Computed(RandomWalkQuotes(100, 2), 5);
  ASSERT_EQ(analysis.BlockCount(), 20);
  EXPECT_FALSE(analysis.Insufficient());
  // With 20 blocks, lag 20 would need t from 21 to 20, so its sum is empty and exactly 0. Lag 19
  // still has one product, at t = 20.
  EXPECT_EQ(analysis.CorrelationAtLag(-20), 0.0);
  EXPECT_EQ(analysis.CorrelationAtLag(20), 0.0);
  EXPECT_NE(analysis.CorrelationAtLag(19), 0.0);
  EXPECT_EQ(analysis.Difference(0), 0.0);
  EXPECT_DOUBLE_EQ(analysis.BandHalfWidth(), 1.96 / std::sqrt(20.0));
}

TEST(VolatilityAnalysis, IsInsufficientWithoutVariance) {
  struct Case {
    const char* name;
    std::vector<double> quotes;
    int blockSize;
    int blocks;
  };
  std::vector<double> periodic;  // every block of 4 returns is 0, +100 %, -50 %, 0
  // Each group ends on 1 and the next begins on 1, so later blocks also open with a zero return,
  // like the first. Every block then has fine 0.375 and coarse 0.5.
  for (int i = 0; i < 10; ++i)
    for (double q : {1.0, 2.0, 1.0, 1.0}) periodic.push_back(q);
  const Case cases[] = {{"one block", RandomWalkQuotes(20, 3), 20, 1},
                        {"one block and a rest", RandomWalkQuotes(39, 4), 20, 1},
                        {"equal quotes", ConstantQuotes(500, 7.5), 5, 100},
                        {"equal blocks", periodic, 4, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VolatilityAnalysis analysis = Computed(c.quotes, c.blockSize);
    EXPECT_EQ(analysis.BlockCount(), c.blocks);
    EXPECT_TRUE(analysis.Insufficient());
    for (double l : analysis.Correlations()) EXPECT_EQ(l, 0.0);
    EXPECT_TRUE(std::isfinite(analysis.BandHalfWidth()));
  }
}

TEST(VolatilityAnalysis, StaysFiniteOnEnormousJumps) {
  const VolatilityAnalysis analysis = Computed(JumpyQuotes(400, 5), 4);
  for (double l : analysis.Correlations()) {
    EXPECT_TRUE(std::isfinite(l));
    // By the Cauchy-Schwarz inequality a lagged sum cannot exceed the root of the product of both
    // sums of squares; the margin allows for rounding.
    EXPECT_LE(std::fabs(l), 1 + 1e-12);
  }
  for (double f : analysis.Fine()) EXPECT_TRUE(std::isfinite(f));
}

// Progress comes every 65 536 blocks and after each lagged sum, ending at its total; a stop
// leaves the previous result as it was.
TEST(VolatilityAnalysis, ReportsProgressAndAStopChangesNothing) {
  VolatilityAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(200000, 3)).ok());
  ASSERT_TRUE(analysis.ComputeVolatilityCorrelations(5).ok());
  const auto before = analysis.Correlations();
  std::vector<std::int64_t> reported;
  std::int64_t lastTotal = 0;
  const Progress record = [&](std::int64_t done, std::int64_t total) {
    reported.push_back(done);
    lastTotal = total;
    return true;
  };
  ASSERT_TRUE(analysis.ComputeVolatilityCorrelations(4, record).ok());
  // 200000 quotes in blocks of 4 make 50000 blocks, and the 42 are two sums for each of the lags 0
  // to 20.
  EXPECT_EQ(lastTotal, 50000 + 42);
  ASSERT_EQ(reported.size(), 1u + 42u);  // blocks 0, then the 42 sums
  EXPECT_EQ(reported.back(), lastTotal);
  const auto atFour = analysis.Correlations();
  EXPECT_NE(atFour, before);
  // The first call comes in the block pass and the tenth after the ninth lagged sum, so both
  // phases are interrupted.
  for (int stopAt : {1, 10}) {
    int calls = 0;
    EXPECT_TRUE(analysis
                    .ComputeVolatilityCorrelations(
                        7, [&](std::int64_t, std::int64_t) { return ++calls < stopAt; })
                    .cancelled());
    EXPECT_EQ(analysis.BlockSize(), 4);
    EXPECT_EQ(analysis.Correlations(), atFour);
  }
}

TEST(VolatilityAnalysis, RefusesBlockSizesOutsideThreeToTwenty) {
  VolatilityAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(100, 6)).ok());
  EXPECT_FALSE(analysis.ComputeVolatilityCorrelations(2).ok());
  EXPECT_FALSE(analysis.ComputeVolatilityCorrelations(21).ok());
  EXPECT_FALSE(analysis.Computed());
  EXPECT_TRUE(analysis.ComputeVolatilityCorrelations(3).ok());
  EXPECT_TRUE(analysis.Computed());
  EXPECT_FALSE(analysis.SetupData(std::vector<double>{1.0}).ok());
}

}  // namespace
}  // namespace krv::testing
