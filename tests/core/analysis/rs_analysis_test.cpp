#include "core/analysis/rs_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "core/analysis_series.h"
#include "core/rs_reference.h"

namespace krv {
namespace {

using testing::QuotesWithReturns;
using testing::RandomWalkQuotes;

// Relative agreement to 1e-9, or 1e-12 absolute near zero.
void ExpectClose(double actual, double expected) {
  // The two bounds meet at an expected value of 0.001; an expected 50 is allowed an error of 5e-8.
  EXPECT_NEAR(actual, expected, std::max(1e-12, 1e-9 * std::fabs(expected)));
}

// Runs the two steps in their required order. A failure here is non-fatal, so the analysis is
// returned even then.
RsAnalysis Calculated(const std::vector<double>& quotes) {
  RsAnalysis analysis;
  EXPECT_TRUE(analysis.PrepareSeries(quotes).ok());
  EXPECT_TRUE(analysis.ComputeStatistics().ok());
  return analysis;
}

TEST(RsOptimalLength, ThousandQuotesGiveNineHundredSixty) {
  // The scan 999 .. 960 replaces its best at 999 (4 divisors in [10, 499]), 992 (7), 990 (17)
  // and 960 (20); every other length gains at most two divisors on the best before it.
  const int bests[] = {999, 992, 990, 960};
  const int counts[] = {4, 7, 17, 20};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(RsAnalysis::DivisorCount(bests[k]), counts[k]);
  int best = 0;
  std::vector<int> replaced;
  for (int i = 999; i >= 960; --i) {
    // A length replaces the best only with at least three more divisors: 992 wins with 7 against
    // 4, and 960 with 20 against 17.
    if (RsAnalysis::DivisorCount(i) > best + 2) {
      best = RsAnalysis::DivisorCount(i);
      replaced.push_back(i);
    }
  }
  EXPECT_EQ(replaced, std::vector<int>(std::begin(bests), std::end(bests)));
  EXPECT_EQ(RsAnalysis::FindOptimalLength(1000), 960);
  // The best count starts at 0, so even the first choice needs three usable divisors. 48 just has
  // them; for fewer quotes no length does, and the result is 0.
  EXPECT_EQ(RsAnalysis::FindOptimalLength(49), 48);  // divisors 12, 16, 24
  for (int q = 20; q <= 48; ++q) EXPECT_EQ(RsAnalysis::FindOptimalLength(q), 0) << q;
}

TEST(RsOptimalLength, AgreesWithTheDivisorByDivisorScan) {
  // Covers the rule that a gain of exactly two divisors keeps the longer length, and the
  // inclusion of a whole-number lower bound (every multiple of 50).
  for (int q = 20; q <= 2000; ++q)
    ASSERT_EQ(RsAnalysis::FindOptimalLength(q), reference::PlainFindOptimalLength(q)) << q;
  for (int q : {10000, 40050, 49999})
    EXPECT_EQ(RsAnalysis::FindOptimalLength(q), reference::PlainFindOptimalLength(q)) << q;
}

TEST(RsExpectedRange, MatchesKnownValuesAndTheDirectSum) {
  EXPECT_NEAR(RsAnalysis::ExpectedRescaledRange(10), 2.94475245303126, 1e-14);
  EXPECT_NEAR(std::log10(RsAnalysis::ExpectedRescaledRange(10)), 0.469048792229679, 1e-14);
  EXPECT_NEAR(RsAnalysis::ExpectedRescaledRange(100), 11.4245266323991, 1e-12);
  double worst = 0;
  // All lengths up to 3000 are compared, then a sample. The step 211 is odd, so the sample
  // alternates between even and odd lengths.
  for (int n = 2; n <= 3000; ++n) {
    const double expected = reference::PlainExpectedRescaledRange(n);
    worst = std::max(worst, std::fabs(RsAnalysis::ExpectedRescaledRange(n) / expected - 1));
  }
  for (int n = 3001; n <= 49999; n += 211) {
    const double expected = reference::PlainExpectedRescaledRange(n);
    worst = std::max(worst, std::fabs(RsAnalysis::ExpectedRescaledRange(n) / expected - 1));
  }
  EXPECT_LT(worst, 1e-13);
  // Length 1 has the value 0 and is checked on its own, as the relative error above would divide
  // by it.
  EXPECT_EQ(RsAnalysis::ExpectedRescaledRange(1), 0);
}

// Against the sum of square roots accumulated with Kahan's compensation in extended precision
// (relative error near 1e-19), E(R/S)_n is the correctly rounded double or its neighbour: within
// one unit in the last place. An expansion that started from pi rounded to double would be off
// by 1.2e-16 relative, over half a unit, at most lengths.
TEST(RsExpectedRange, LiesWithinOneUnitOfTheCompensatedSum) {
  for (int n = 32; n <= 49999; n += n < 2000 ? 1 : 397) {
    const long double exact = reference::CompensatedExpectedRescaledRange(n);
    const double value = RsAnalysis::ExpectedRescaledRange(n);
    const long double ulp = std::nextafter(value, 1e300) - value;
    ASSERT_LE(std::fabs(value - exact), 0.55L * ulp) << n;
  }
}

TEST(RsRescaledRange, FollowsTheSubperiodRules) {
  // Returns 0.001 t - 0.0055, t = 1 .. 10, repeated: R/S is unchanged by the affine map, so every
  // subperiod of length 10 gives that of 1, 2, ..., 10: R = 12.5, S = sqrt(82.5/9).
  std::vector<double> returns;
  for (int k = 0; k < 96; ++k)
    for (int t = 1; t <= 10; ++t) returns.push_back(0.001 * t - 0.0055);
  // 39 more returns in front of the last 960 (Q = 1000), which the analysis does not use.
  returns.insert(returns.begin(), 39, 0.5);
  RsAnalysis analysis;
  // The 39 leading returns and 96 * 10 periodic ones make 999 returns, hence 1000 quotes and the
  // analysed length 960.
  ASSERT_EQ(analysis.PrepareSeries(QuotesWithReturns(returns)).value(), 960);
  // Around the mean 5.5 the running sums of 1 .. 10 fall from -4.5 to -12.5 and climb back to 0,
  // hence R = 12.5. With S = 3.0277 the quotient is 4.1286.
  EXPECT_NEAR(analysis.RescaledRange(10), 4.12861411922385, 1e-11);
  EXPECT_GT(analysis.RescaledRange(480), 0);  // N/2: two subperiods
  // -1 marks a length without a rescaled range: one that does not divide N, leaves fewer than two
  // subperiods, or is 1. It differs from 0, which flat subperiods give.
  EXPECT_EQ(analysis.RescaledRange(481), -1);
  EXPECT_EQ(analysis.RescaledRange(960), -1);  // one subperiod
  EXPECT_EQ(analysis.RescaledRange(11), -1);   // not a divisor
  EXPECT_EQ(analysis.RescaledRange(1), -1);
}

TEST(RsRescaledRange, UsesOnlyTheFirstHundredSubperiodsAndZeroForFlatOnes) {
  // N = 960, n = 8: 120 subperiods. The first 100 (800 returns) are flat, so R/S is 0 although
  // the last 160 returns vary.
  std::vector<double> returns(39 + 800, 0.0);
  // These complete the 999 returns, so the analysed 960 consist of 800 flat and 160 varying ones.
  for (int i = 0; i < 160; ++i) returns.push_back(i % 3 == 0 ? 0.02 : -0.01);
  RsAnalysis analysis;
  ASSERT_TRUE(analysis.PrepareSeries(QuotesWithReturns(returns)).ok());
  EXPECT_EQ(analysis.RescaledRange(8), 0);
  EXPECT_GT(analysis.RescaledRange(10), 0);  // 96 subperiods: the varying tail enters
  // The first of the two subperiods is flat and counts as 0; the second contains the varying tail
  // and keeps the mean positive.
  EXPECT_GT(analysis.RescaledRange(480), 0);
}

TEST(RsAnalysis, RefusesDataItCannotAnalyseAndStaysAsItWas) {
  struct Case {
    const char* name;
    std::vector<double> quotes;
    std::string_view message;
  };
  // 48 quotes are the longest series refused for its length. The constant series is long enough,
  // but without any variation no length gets a positive R/S.
  const Case cases[] = {
      {"20 quotes", RandomWalkQuotes(20, 1), rs_messages::kTooShort},
      {"48 quotes", RandomWalkQuotes(48, 2), rs_messages::kTooShort},
      {"constant quotes", std::vector<double>(500, 7.5), rs_messages::kNoPositiveRs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RsAnalysis analysis;
    const Result<int> prepared = analysis.PrepareSeries(c.quotes);
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error(), c.message);
    // A refused series leaves the length at 0, and the later steps then refuse to run as well.
    EXPECT_EQ(analysis.Results().AnalysedLength, 0);
    EXPECT_FALSE(analysis.ComputeStatistics().ok());
    EXPECT_FALSE(analysis.AddPoint());
  }
}

TEST(RsAnalysis, ReportsProgressToTheEnd) {
  std::int64_t calls = 0, lastDone = -1, lastTotal = 0;
  // Returning true lets the calculation continue; false asks it to stop.
  const Progress count = [&](std::int64_t done, std::int64_t total) {
    ++calls;
    lastDone = done;
    lastTotal = total;
    return true;
  };
  RsAnalysis analysis;
  ASSERT_EQ(analysis.PrepareSeries(RandomWalkQuotes(1000, 8), count).value(), 960);
  EXPECT_EQ(calls, 40);  // i = 999 .. 960
  EXPECT_EQ(lastDone, lastTotal);
  calls = 0;
  ASSERT_TRUE(analysis.ComputeStatistics(count).ok());
  EXPECT_EQ(calls, 950);  // n = 10 .. 959
  EXPECT_EQ(lastDone, lastTotal);
  EXPECT_TRUE(analysis.Results().Calculated);
}

// Above 49 998 analysed returns the progress comes while the tables are computed, rising with
// the work to its total; a stop asked for then leaves the analysis uncalculated.
TEST(RsAnalysis, LongSeriesReportWhileTheTablesAreComputed) {
  const std::vector<double> quotes = RandomWalkQuotes(80000, 4);
  RsAnalysis analysis;
  const int length = analysis.PrepareSeries(quotes).value();
  ASSERT_GT(length, 49998);
  const RsAnalysis prepared = analysis;
  std::vector<std::int64_t> reported;
  ASSERT_TRUE(analysis
                  .ComputeStatistics([&](std::int64_t done, std::int64_t total) {
                    EXPECT_EQ(total, length - 10);
                    reported.push_back(done);
                    return true;
                  })
                  .ok());
  ASSERT_GE(reported.size(), 3u);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  EXPECT_EQ(reported.back(), length - 10);
  // The subperiods of a long series are summed in double precision: within rounding of the
  // extended-precision transcription, for every divisor (odd and even numbers of subperiods).
  std::vector<long double> w(length);
  for (int j = 0; j < length; ++j) {
    const int i = 80000 - 1 - length + j;
    w[j] = (static_cast<long double>(quotes[i + 1]) - quotes[i]) / quotes[i];
  }
  for (int n = 10; n <= length / 2; ++n) {
    if (length % n != 0) continue;
    SCOPED_TRACE(n);
    ASSERT_EQ(analysis.Results().RescaledRanges[n], analysis.RescaledRange(n));
    EXPECT_NEAR(analysis.RescaledRange(n), reference::PlainRescaledRange(w, n),
                1e-13 * reference::PlainRescaledRange(w, n));
  }

  RsAnalysis stopped = prepared;
  int calls = 0;
  EXPECT_TRUE(stopped.ComputeStatistics([&](std::int64_t, std::int64_t) { return ++calls < 2; })
                  .cancelled());
  EXPECT_FALSE(stopped.Results().Calculated);
  EXPECT_TRUE(stopped.Results().RescaledRanges.empty());
}

// A length long enough for the tables to be split over the cores: every entry has the bits of
// the value computed on its own, and a second "Calculate" keeps the tables, reports the same
// progress and refits over the breakpoints placed meanwhile.
TEST(RsAnalysis, SplitTablesMatchEachLengthAndARepeatedCalculateKeepsThem) {
  RsAnalysis analysis;
  ASSERT_TRUE(analysis.PrepareSeries(RandomWalkQuotes(5000, 12)).ok());
  ASSERT_TRUE(analysis.ComputeStatistics().ok());
  const RsResults first = analysis.Results();
  ASSERT_GE(first.AnalysedLength, 2000);
  for (int n = RsAnalysis::kFirstLength; n < first.AnalysedLength; ++n) {
    ASSERT_EQ(first.RescaledRanges[n], analysis.RescaledRange(n)) << n;
    ASSERT_EQ(first.ExpectedRescaledRanges[n], RsAnalysis::ExpectedRescaledRange(n)) << n;
  }
  ASSERT_TRUE(analysis.AddPoint());
  std::int64_t calls = 0;
  const Progress count = [&](std::int64_t, std::int64_t) { return ++calls > 0; };
  ASSERT_TRUE(analysis.ComputeStatistics(count).ok());
  EXPECT_EQ(calls, first.AnalysedLength - RsAnalysis::kFirstLength);
  const RsResults& again = analysis.Results();
  EXPECT_EQ(again.RescaledRanges, first.RescaledRanges);
  EXPECT_EQ(again.ExpectedRescaledRanges, first.ExpectedRescaledRanges);
  EXPECT_EQ(again.V, first.V);
  EXPECT_EQ(again.Segments.size(), 2u);
  // Stopped part-way, a repeated "Calculate" leaves the fit as it was.
  ASSERT_TRUE(analysis.RemovePoint());
  const Progress stopEarly = [](std::int64_t done, std::int64_t) { return done < 5; };
  EXPECT_FALSE(analysis.ComputeStatistics(stopEarly).ok());
  EXPECT_EQ(analysis.Results().Segments.size(), 1u);
  EXPECT_EQ(analysis.Results().RescaledRanges, first.RescaledRanges);
}

TEST(RsAnalysis, OneSegmentOverAllCandidatesAfterCalculate) {
  const RsAnalysis analysis = Calculated(RandomWalkQuotes(1000, 3));
  const RsResults& r = analysis.Results();
  EXPECT_EQ(r.QuoteCount, 1000);
  EXPECT_EQ(r.AnalysedLength, 960);
  // The points are the first candidate, the breakpoints in between and the last candidate; here
  // there are no breakpoints yet.
  EXPECT_EQ(analysis.Points(), (std::vector<int>{10, 480}));
  ASSERT_EQ(r.Segments.size(), 1u);
  EXPECT_EQ(r.Segments[0].Range, "10..480");
  EXPECT_EQ(r.Candidates.size(), 20u);  // the divisors 10 .. 480 of 960
  EXPECT_EQ(r.Boundaries, (std::vector<int>{10, 480}));
  // A segment is flagged when its difference exceeds sqrt(1/N) in size, about 0.0323 for N = 960.
  EXPECT_EQ(r.Segments[0].Flag,
            std::fabs(r.Segments[0].Difference) > std::sqrt(1.0 / 960) ? "!" : "");
  EXPECT_DOUBLE_EQ(r.SqrtInverseLength(), std::sqrt(1.0 / 960));
}

TEST(RsAnalysis, PointEditingMovesTheLastAddedBreakpoint) {
  RsAnalysis fresh;
  ASSERT_TRUE(fresh.PrepareSeries(RandomWalkQuotes(1000, 4)).ok());
  EXPECT_FALSE(fresh.AddPoint());  // nothing calculated yet
  EXPECT_FALSE(fresh.RemovePoint());
  EXPECT_FALSE(fresh.MoveBreakpoint(3));
  // Before the calculation there are no candidates, so only the first length is listed.
  EXPECT_EQ(fresh.Points(), std::vector<int>{10});

  RsAnalysis analysis = Calculated(RandomWalkQuotes(1000, 4));
  const std::vector<int>& c = analysis.Results().Candidates;
  const int last = static_cast<int>(c.size()) - 1;
  EXPECT_FALSE(analysis.RemovePoint());  // no breakpoint yet
  ASSERT_TRUE(analysis.AddPoint());
  // A new breakpoint goes to the candidate right after the previous point. The candidates of 960
  // begin 10, 12, 15, 16, 20, 24, 30, so this one is 12.
  EXPECT_EQ(analysis.Points(), (std::vector<int>{10, c[1], c[last]}));
  // The range and the argument of MoveBreakpoint are indices into the candidates, not lengths.
  // Both end points are excluded.
  EXPECT_EQ(analysis.MoveRange().Minimum, 1);
  EXPECT_EQ(analysis.MoveRange().Maximum, last - 1);
  ASSERT_TRUE(analysis.MoveBreakpoint(5));
  EXPECT_EQ(analysis.Points()[1], c[5]);
  ASSERT_TRUE(analysis.MoveBreakpoint(1000));  // the up-down stops at its maximum
  // Index 1000 is cut to 18, the last but one of 20 candidates, which is the length 320.
  EXPECT_EQ(analysis.Points()[1], c[last - 1]);
  EXPECT_FALSE(analysis.AddPoint());  // no candidate left between c_{M-1} and c_M
  ASSERT_TRUE(analysis.MoveBreakpoint(5));
  ASSERT_TRUE(analysis.AddPoint());
  EXPECT_EQ(analysis.Points(), (std::vector<int>{10, c[5], c[6], c[last]}));
  // The earlier breakpoint at index 5 bounds the newer one from below, so the two can neither meet
  // nor swap.
  EXPECT_EQ(analysis.MoveRange().Minimum, 6);
  ASSERT_TRUE(analysis.RemovePoint());
  EXPECT_EQ(analysis.Points(), (std::vector<int>{10, c[5], c[last]}));
  // After the removal the remaining breakpoint is the movable one again, with its full range and
  // its old position.
  EXPECT_EQ(analysis.MoveRange().Minimum, 1);
  EXPECT_EQ(analysis.MoveRange().Maximum, last - 1);
  EXPECT_EQ(analysis.MoveRange().Position, 5);
  EXPECT_EQ(analysis.Results().Segments.size(), 2u);
  EXPECT_EQ(analysis.Results().Boundaries, (std::vector<int>{c[0], c[5], c[last]}));
}

TEST(RsAnalysis, ABreakpointAtTheSecondCandidateSplitsTheFit) {
  RsAnalysis analysis = Calculated(RandomWalkQuotes(1000, 5));
  ASSERT_TRUE(analysis.AddPoint());
  const RsResults& r = analysis.Results();
  const int c0 = r.Candidates[0], c1 = r.Candidates[1];
  ASSERT_EQ(r.Segments.size(), 2u);
  const double slope = (std::log10(r.RescaledRanges[c1]) - std::log10(r.RescaledRanges[c0])) /
                       (std::log10(double(c1)) - std::log10(double(c0)));
  EXPECT_NEAR(r.Segments[0].HEmpirical, slope, 1e-12);
  EXPECT_EQ(r.Segments[0].Range, std::to_string(c0) + ".." + std::to_string(c1));
  EXPECT_DOUBLE_EQ(r.HDifferences[c0], r.Segments[0].Difference);
  EXPECT_DOUBLE_EQ(r.HDifferences[c1], r.Segments[1].Difference);
  EXPECT_DOUBLE_EQ(r.HE[10], r.Segments[0].HEmpirical);
}

TEST(RsAnalysis, MatchesThePlainTranscription) {
  struct Case {
    const char* name;
    std::vector<double> quotes;
  };
  const Case cases[] = {
      {"random walk", RandomWalkQuotes(3000, 6)},
      {"random walk of large quotes", RandomWalkQuotes(2500, 7, 4e14, 0.03)},
      {"DAX", testing::ExampleQuotes("dax.txt")},
      {"CAC", testing::ExampleQuotes("cac.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RsAnalysis analysis = Calculated(c.quotes);
    // Two breakpoints, set through the window's operations.
    ASSERT_TRUE(analysis.AddPoint());
    ASSERT_TRUE(analysis.MoveBreakpoint(4));
    ASSERT_TRUE(analysis.AddPoint());
    const RsResults& fast = analysis.Results();
    const RsResults plain =
        reference::PlainRsAnalysis(c.quotes, {analysis.Points()[1], analysis.Points()[2]});
    ASSERT_EQ(fast.AnalysedLength, plain.AnalysedLength);
    EXPECT_EQ(fast.Candidates, plain.Candidates);
    EXPECT_EQ(fast.Boundaries, plain.Boundaries);
    for (int n = 10; n < fast.AnalysedLength; ++n) {
      SCOPED_TRACE(n);
      ExpectClose(fast.RescaledRanges[n], plain.RescaledRanges[n]);
      ExpectClose(fast.ExpectedRescaledRanges[n], plain.ExpectedRescaledRanges[n]);
      ExpectClose(fast.V[n], plain.V[n]);
      ExpectClose(fast.RatiosToExpected[n], plain.RatiosToExpected[n]);
      if (n <= fast.Candidates.back()) ExpectClose(fast.HDifferences[n], plain.HDifferences[n]);
    }
    ASSERT_EQ(fast.Segments.size(), plain.Segments.size());
    for (std::size_t i = 0; i < fast.Segments.size(); ++i) {
      EXPECT_EQ(fast.Segments[i].Range, plain.Segments[i].Range);
      EXPECT_EQ(fast.Segments[i].Flag, plain.Segments[i].Flag);
      ExpectClose(fast.Segments[i].HEmpirical, plain.Segments[i].HEmpirical);
      ExpectClose(fast.Segments[i].HTheoretical, plain.Segments[i].HTheoretical);
    }
  }
}

bool AllFinite(const std::vector<double>& values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

TEST(RsAnalysis, ExtremeQuotesGiveFiniteTables) {
  std::vector<double> jumps;
  for (int i = 0; i < 600; ++i) jumps.push_back(i % 7 == 3 ? 1e-300 : (i % 5 == 0 ? 1e15 : 2.5));
  std::vector<double> growing{1};
  while (growing.size() < 700) growing.push_back(growing.back() * 1.01);  // nearly constant returns
  std::vector<double> smallest(400, 4.9e-324);
  for (int i = 0; i < 400; i += 3) smallest[i] = 1e15;
  for (const std::vector<double>* quotes : {&jumps, &growing, &smallest}) {
    RsAnalysis analysis;
    ASSERT_TRUE(analysis.PrepareSeries(*quotes).ok());
    ASSERT_TRUE(analysis.ComputeStatistics().ok());
    while (analysis.AddPoint()) {
    }
    const RsResults& r = analysis.Results();
    for (const std::vector<double>* table : {&r.RescaledRanges, &r.ExpectedRescaledRanges, &r.V,
                                             &r.RatiosToExpected, &r.HE, &r.HT, &r.HDifferences})
      EXPECT_TRUE(AllFinite(*table));
    for (const RsSegmentRow& row : r.Segments)
      EXPECT_TRUE(std::isfinite(row.HEmpirical) && std::isfinite(row.HTheoretical));
  }
}

}  // namespace
}  // namespace krv
