/*
 * Checks that R/S analysis treats a ready-made return series like the quotes behind it, and puts
 * the shuffle tests and the corrected Hurst estimate to statistical trials. Most segment tests
 * follow one path: a seeded series goes through Analysed, the resulting Candidates supply the
 * segment boundaries, and AnalysedSeries, not the raw input, is passed to ComputeRsSegmentPValues.
 * EstimateCorrectedRsHurst takes the raw series directly. Seeds are fixed, so a statistical bound
 * gives the same verdict on each run of one build. The last test works on the program's shared
 * random stream.
 */
#include "core/analysis/rs_hurst_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/analysis/rs_analysis.h"
#include "core/analysis_series.h"
#include "core/fractional_noise.h"
#include "core/random_stream.h"

namespace krv {
namespace {

// The same seed repeats the series on one standard library. The engine's output is fixed by the
// C++ standard but the normal distribution's algorithm is not, so the bounds in the tests must
// hold for other draws too.
std::vector<double> NormalSeries(int count, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal(0.0, 0.01);
  std::vector<double> x(static_cast<std::size_t>(count));
  for (double& v : x) v = normal(engine);
  return x;
}

// The analysis of a derived series and its candidate lengths.
RsAnalysis Analysed(const std::vector<double>& series) {
  // EXPECT is needed here because gtest's ASSERT macros return void and cannot stand in a function
  // that returns a value. A failed step is therefore reported, but the caller still goes on with
  // the analysis.
  RsAnalysis analysis;
  EXPECT_TRUE(analysis.PrepareDerivedSeries(series).ok());
  EXPECT_TRUE(analysis.ComputeStatistics().ok());
  return analysis;
}

TEST(RsDerivedSeries, AnalysesTheReturnsAsTheQuotesDo) {
  const std::vector<double> quotes = testing::RandomWalkQuotes(3000, 5);
  RsAnalysis fromQuotes;
  ASSERT_TRUE(fromQuotes.PrepareSeries(quotes).ok());
  ASSERT_TRUE(fromQuotes.ComputeStatistics().ok());
  std::vector<double> returns;
  // Starts at 1 because a return needs the quote before it: 3000 quotes give 2999 returns. The
  // derived series must nevertheless report the same QuoteCount as the quotes.
  for (std::size_t i = 1; i < quotes.size(); ++i)
    returns.push_back((quotes[i] - quotes[i - 1]) / quotes[i - 1]);
  const RsAnalysis fromReturns = Analysed(returns);
  const RsResults& a = fromQuotes.Results();
  const RsResults& b = fromReturns.Results();
  EXPECT_EQ(a.AnalysedLength, b.AnalysedLength);
  EXPECT_EQ(a.QuoteCount, b.QuoteCount);
  EXPECT_EQ(a.Candidates, b.Candidates);
  EXPECT_NEAR(a.Segments[0].HEmpirical, b.Segments[0].HEmpirical, 1e-12);
  EXPECT_EQ(fromReturns.AnalysedSeries().size(), static_cast<std::size_t>(b.AnalysedLength));
  EXPECT_EQ(fromReturns.AnalysedSeries().back(), returns.back());
  // A series too long for the extended-precision copy is read back from its double one.
  const std::vector<double> longQuotes = testing::RandomWalkQuotes(60000, 7);
  RsAnalysis longOne;
  ASSERT_TRUE(longOne.PrepareSeries(longQuotes).ok());
  const std::vector<double> longSeries = longOne.AnalysedSeries();
  EXPECT_EQ(longSeries.size(), static_cast<std::size_t>(longOne.Results().AnalysedLength));
  EXPECT_EQ(longSeries.back(), (longQuotes.back() - longQuotes[longQuotes.size() - 2]) /
                                   longQuotes[longQuotes.size() - 2]);

  RsAnalysis shortOne;
  // Both inputs are constant, so the 40 values also show that the length is checked before the R/S
  // values. In 500 equal values no window has a range, which leaves no positive R/S.
  EXPECT_EQ(shortOne.PrepareDerivedSeries(std::vector<double>(40, 0.01)).error(),
            rs_messages::kTooShort);
  EXPECT_EQ(shortOne.PrepareDerivedSeries(std::vector<double>(500, 0.01)).error(),
            rs_messages::kNoPositiveRs);
}

TEST(RsSegmentPValues, HoldTheirSizeOnIndependentSeries) {
  // 200 series of 960 values, 99 shuffles each, one segment and three: the share of p-values
  // below 5 % is Binomial(trials, 0.05); the bounds lie 4 standard errors from 5 %.
  constexpr int kSeries = 200;
  int wholeRejections = 0, splitRejections = 0, splitTrials = 0;
  for (int k = 0; k < kSeries; ++k) {
    const std::vector<double> series = NormalSeries(960, 100 + k);
    const RsAnalysis analysis = Analysed(series);
    const std::vector<int>& c = analysis.Results().Candidates;
    const std::vector<int> whole{c.front(), c.back()};
    // Neighbouring segments share a boundary, so four boundaries make three segments and three
    // p-values. With 12 candidates the indexes would be 0, 4, 8 and 11.
    const std::vector<int> split{c.front(), c[c.size() / 3], c[2 * c.size() / 3], c.back()};
    const std::vector<double> w = analysis.AnalysedSeries();
    // The comparison adds 0 or 1. With 99 shuffles the p-values move in steps of 0.02, so only
    // 0.02 and 0.04 count as rejections.
    wholeRejections += ComputeRsSegmentPValues(w, whole, 99, k, {}).value()[0] < 0.05;
    const std::vector<double> splitP = ComputeRsSegmentPValues(w, split, 99, k, {}).value();
    for (double p : splitP) {
      ++splitTrials;
      splitRejections += p < 0.05;
    }
  }
  // For 200 trials this gives 10 plus or minus 12.3, so up to 22 rejections pass; for the 600
  // trials of the split case it gives 30 plus or minus 21.4, so 9 to 51 pass.
  const auto bounds = [](int trials) {
    const double sd = std::sqrt(trials * 0.05 * 0.95);
    return std::pair{trials * 0.05 - 4 * sd, trials * 0.05 + 4 * sd};
  };
  EXPECT_GE(wholeRejections, bounds(kSeries).first);
  EXPECT_LE(wholeRejections, bounds(kSeries).second);
  EXPECT_GE(splitRejections, bounds(splitTrials).first);
  EXPECT_LE(splitRejections, bounds(splitTrials).second);
}

TEST(RsSegmentPValues, RejectPersistentAndAntiPersistentNoise) {
  // One H on each side of 0.5: both must reach the smallest p-value, so the test has to be
  // two-sided.
  for (double h : {0.2, 0.85}) {
    SCOPED_TRACE(h);
    const std::vector<double> series = test::FractionalGaussianNoise(4999, h, 11);
    const RsAnalysis analysis = Analysed(series);
    const std::vector<int>& c = analysis.Results().Candidates;
    const std::vector<double> p = ComputeRsSegmentPValues(analysis.AnalysedSeries(),
                                                          std::vector<int>{c.front(), c.back()},
                                                          99, 3, {})
                                      .value();
    // The smallest p-value 99 shuffles can give: 2 / 100.
    EXPECT_DOUBLE_EQ(p[0], 0.02);
  }
}

TEST(RsSegmentPValues, ReproduceFromTheSeedAndReportProgress) {
  const RsAnalysis analysis = Analysed(NormalSeries(4999, 21));
  const std::vector<int>& c = analysis.Results().Candidates;
  const std::vector<int> boundaries{c.front(), c[c.size() / 2], c.back()};
  const std::vector<double> w = analysis.AnalysedSeries();
  std::vector<std::int64_t> done;
  const Progress record = [&](std::int64_t d, std::int64_t total) {
    EXPECT_EQ(total, 199);
    done.push_back(d);
    return true;
  };
  const std::vector<double> first = ComputeRsSegmentPValues(w, boundaries, 199, 9, record).value();
  const std::vector<double> again = ComputeRsSegmentPValues(w, boundaries, 199, 9, {}).value();
  EXPECT_EQ(first, again);
  ASSERT_EQ(first.size(), 2u);
  for (double p : first) {
    EXPECT_GT(p, 0);
    EXPECT_LE(p, 1);
    // A p-value of B shuffles is a multiple of 2 / (B + 1), or 1.
    EXPECT_NEAR(std::fmod(p * 200, 2.0) * (p < 1), 0, 1e-9);
  }
  ASSERT_FALSE(done.empty());
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_LE(done.back(), 199);
  // P-values lie on a coarse grid, so different seeds can agree by chance. This check depends on
  // seeds 9 and 10 giving different values for this series.
  EXPECT_NE(ComputeRsSegmentPValues(w, boundaries, 199, 10, {}).value(), first);

  // The progress is asked before the first shuffle and once after the last, whoever ran them:
  // a stop at either call stops the computation.
  for (const int stopAt : {1, 2}) {
    int calls = 0;
    const auto stopped = ComputeRsSegmentPValues(
        w, boundaries, 199, 9, [&](std::int64_t, std::int64_t) { return ++calls < stopAt; });
    EXPECT_TRUE(stopped.cancelled()) << stopAt;
  }
}

TEST(RsSegmentPValues, RefuseWrongSettingsWithTheirReason) {
  const RsAnalysis analysis = Analysed(NormalSeries(999, 4));
  const std::vector<int>& c = analysis.Results().Candidates;
  const std::vector<double> w = analysis.AnalysedSeries();
  const std::vector<int> whole{c.front(), c.back()};
  EXPECT_EQ(ComputeRsSegmentPValues(w, whole, 0, 1, {}).error(),
            "The permutation count must be between 1 and 1000000 (0 given).");
  EXPECT_EQ(ComputeRsSegmentPValues(w, std::vector<int>{c.front(), 11}, 9, 1, {}).error(),
            "Segment boundary 11 is not a rising candidate length of the R/S table.");
  // The falling pair is blamed on its second member: c.back() is accepted first, then c.front()
  // fails to rise above it.
  EXPECT_EQ(ComputeRsSegmentPValues(w, std::vector<int>{c.back(), c.front()}, 9, 1, {}).error(),
            "Segment boundary " + std::to_string(c.front()) +
                " is not a rising candidate length of the R/S table.");
  EXPECT_EQ(ComputeRsSegmentPValues(w, std::vector<int>{c.front()}, 9, 1, {}).error(),
            "At least two segment boundaries are needed.");
  std::vector<double> broken = w;
  broken[5] = std::nan("");
  EXPECT_EQ(ComputeRsSegmentPValues(broken, whole, 9, 1, {}).error(),
            "The series holds a value that is not a finite number.");
  // A segment of one candidate (a breakpoint repeated) has nothing to test.
  EXPECT_EQ(ComputeRsSegmentPValues(w, std::vector<int>{c.front(), c.front(), c.back()}, 9, 1, {})
                .value()[0],
            1.0);
}

TEST(CorrectedRsHurst, IsUnbiasedAndCoversOnFractionalNoise) {
  // 24 fGn series of 2 000 values per H. Bias: the mean lies within 4 standard errors (from the
  // sample spread) plus 0.01 of H. Coverage: Binomial(24, 0.95) falls below 20 with
  // probability 0.8 %. With 79 shuffles the smallest p-value is 2 / 80.
  constexpr int kSeries = 24;
  for (double h : {0.3, 0.5, 0.7, 0.9}) {
    SCOPED_TRACE(h);
    double sum = 0, squares = 0;
    int covered = 0, rejected = 0;
    for (int k = 0; k < kSeries; ++k) {
      const std::vector<double> x = test::FractionalGaussianNoise(1999, h, 500 + k);
      const CorrectedRsHurst e = EstimateCorrectedRsHurst(x, 79, k, {}).value();
      sum += e.H;
      squares += e.H * e.H;
      covered += e.Lower <= h && h <= e.Upper;
      // A rejection is within reach because 2 / 80 = 0.025 lies below 0.05; with 19 shuffles the
      // smallest value would be 2 / 20 = 0.1 and nothing could count.
      rejected += e.PValue < 0.05;
      EXPECT_LT(e.Lower, e.H);
      EXPECT_GT(e.Upper, e.H);
      EXPECT_DOUBLE_EQ(e.Statistic, e.H - 0.5);
    }
    const double mean = sum / kSeries;
    const double sd = std::sqrt(squares / kSeries - mean * mean);
    // A sample spread of 0.04, for example, allows 0.01 + 4 * 0.04 / 4.9, about 0.043, on either
    // side of h.
    EXPECT_NEAR(mean, h, 0.01 + 4 * sd / std::sqrt(kSeries));
    EXPECT_GE(covered, 20);
    // At 0.5 the tested hypothesis is true and rejections should be rare, so power is asked for
    // only at the other values.
    if (h != 0.5) {
      EXPECT_GE(rejected, 22);
    }
  }
}

TEST(CorrectedRsHurst, ReproducesAndStopsAndRefuses) {
  const std::vector<double> x = NormalSeries(2999, 8);
  const CorrectedRsHurst a = EstimateCorrectedRsHurst(x, 19, 5, {}).value();
  const CorrectedRsHurst b = EstimateCorrectedRsHurst(x, 19, 5, {}).value();
  EXPECT_EQ(a.H, b.H);
  EXPECT_EQ(a.Lower, b.Lower);
  EXPECT_EQ(a.PValue, b.PValue);
  std::int64_t last = 0, total = 0;
  ASSERT_TRUE(EstimateCorrectedRsHurst(x, 19, 5, [&](std::int64_t d, std::int64_t t) {
                last = d;
                total = t;
                return true;
              }).ok());
  // One total spans the calibration and the shuffles, so a caller sees a single run of progress.
  // The last report may stay below the total.
  EXPECT_EQ(total, kCalibrationReplicates / 2 + 19);
  EXPECT_LE(last, total);
  EXPECT_TRUE(EstimateCorrectedRsHurst(x, 19, 5, [](std::int64_t, std::int64_t) { return false; })
                  .cancelled());
  EXPECT_EQ(EstimateCorrectedRsHurst(std::vector<double>(30, 1.0), 19, 5, {}).error(),
            rs_messages::kTooShort);
  EXPECT_EQ(EstimateCorrectedRsHurst(std::vector<double>(300, 1.0), 19, 5, {}).error(),
            rs_messages::kNoPositiveRs);
  EXPECT_EQ(EstimateCorrectedRsHurst(x, -1, 5, {}).error(),
            "The permutation count must be between 1 and 1000000 (-1 given).");
}

TEST(TestSeed, ComesFromTheProgramStream) {
  RandomStream& stream = ProgramRandomStream();
  const std::uint64_t saved = stream.State();
  const std::uint64_t first = DrawTestSeed();
  EXPECT_NE(stream.State(), saved);
  // Putting the saved state back must repeat the draw, which makes a test seed reproducible from
  // the stream's state. The test leaves the stream advanced by one draw.
  stream.SetState(saved);
  EXPECT_EQ(DrawTestSeed(), first);
}

}  // namespace
}  // namespace krv
