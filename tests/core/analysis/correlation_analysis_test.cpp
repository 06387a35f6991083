/*
 * Checks auto- and cross-correlations of one or two quote series against slower computations,
 * hand-built series and exact edge values. Each test runs SetupData, Interpret and
 * ComputeCorrelations, then reads one array for each CorrelationChoice; Interpret may come before
 * or after SetupData, but the arrays are current only after a computation that follows both. "2 ->
 * 1" pairs set 1 now with set 2 k steps earlier, "1 -> 2" the reverse. Sets are paired by
 * position, or by date when dates are given.
 */
#include "core/analysis/correlation_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/correlation_reference.h"
#include "core/reference_comparison.h"
#include "core/extreme_series.h"

namespace krv::testing {
namespace {

constexpr Interpretation kInterpretations[] = {
    Interpretation::Quote, Interpretation::Return, Interpretation::SquaredReturn,
    Interpretation::AbsoluteReturn};

// Copies the values out of the span: vectors can be compared with ==, which spans cannot, and a
// copy taken before a further computation still holds the earlier values.
std::vector<double> Array(const CorrelationAnalysis& analysis, CorrelationChoice choice) {
  const std::span<const double> values = analysis.Correlations(choice);
  return {values.begin(), values.end()};
}

// Uses EXPECT since a function that returns a value cannot use ASSERT. The nullptr stands for no
// progress callback.
CorrelationAnalysis Computed(const std::vector<double>& q1, const std::vector<double>& q2,
                              Interpretation interpretation) {
  CorrelationAnalysis analysis;
  EXPECT_TRUE(analysis.SetupData(q1, q2).ok());
  analysis.Interpret(interpretation);
  EXPECT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  return analysis;
}

TEST(CorrelationAnalysis, MatchesTheLagByLagComputation) {
  struct Case {
    const char* name;
    std::vector<double> q1, q2;
  };
  // The lengths put the shorter series on either side, and the third case has no second set at
  // all, so its three other arrays are compared with those the plain passes give for an empty set.
  const Case cases[] = {
      {"random, second shorter", RandomWalkQuotes(701, 11), RandomWalkQuotes(500, 12)},
      {"random, second longer", RandomWalkQuotes(256, 13), RandomWalkQuotes(611, 14)},
      {"random, one data set", RandomWalkQuotes(999, 15), {}},
      {"dax and cac", ExampleQuotes("dax.txt"), ExampleQuotes("cac.txt")}};
  for (const Case& c : cases)
    for (Interpretation interpretation : kInterpretations) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(interpretation)));
      const CorrelationAnalysis fast = Computed(c.q1, c.q2, interpretation);
      const reference::PlainCorrelations plain =
          reference::PlainCorrelationPasses(c.q1, c.q2, interpretation);
      ExpectCloseToReference(Array(fast, CorrelationChoice::OneToOne), plain.rho11);
      ExpectCloseToReference(Array(fast, CorrelationChoice::TwoToOne), plain.rho21);
      ExpectCloseToReference(Array(fast, CorrelationChoice::OneToTwo), plain.rho12);
      ExpectCloseToReference(Array(fast, CorrelationChoice::TwoToTwo), plain.rho22);
    }
}

// Two long data sets of equal length share one transform for all four arrays: sampled lags of
// each against their sums written out.
TEST(CorrelationAnalysis, LongDataSetsOfEqualLengthMatchTheirSums) {
  // 60000 quotes give 59999 returns and 30000 lags, half the quote count, so 29999 below is the
  // last lag there is.
  const std::vector<double> q1 = RandomWalkQuotes(60000, 71), q2 = RandomWalkQuotes(60000, 72);
  const CorrelationAnalysis fast = Computed(q1, q2, Interpretation::Return);
  // Returns less their mean, built in long double so that, where that type is wider than double,
  // the rounding of the expected sums stays well below the tolerance of 1e-13.
  const auto deviations = [](const std::vector<double>& quotes) {
    std::vector<long double> r;
    long double mean = 0;
    for (std::size_t t = 1; t < quotes.size(); ++t) {
      r.push_back((static_cast<long double>(quotes[t]) - quotes[t - 1]) / quotes[t - 1]);
      mean += r.back();
    }
    mean /= static_cast<long double>(r.size());
    for (long double& v : r) v -= mean;
    return r;
  };
  const std::vector<long double> x = deviations(q1), y = deviations(q2);
  // The sum at lag k has n - k terms, 30000 of them at k = 29999, and is not scaled up for the
  // missing ones: the divisor stays the lag-zero sum, so coefficients shrink towards the far lags.
  const auto lagged = [](const std::vector<long double>& now, const std::vector<long double>& before,
                         std::size_t k) {
    long double sum = 0;
    for (std::size_t t = k; t < now.size(); ++t) sum += now[t] * before[t - k];
    return sum;
  };
  const long double sx = lagged(x, x, 0), sy = lagged(y, y, 0);
  // Each direct sum runs over tens of thousands of terms, so only a few lags are taken: the first
  // three, one further in and the last two.
  for (std::size_t k : {0u, 1u, 2u, 1000u, 29998u, 29999u}) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(fast.Correlations(CorrelationChoice::OneToOne)[k],
                static_cast<double>(lagged(x, x, k) / sx), 1e-13);
    EXPECT_NEAR(fast.Correlations(CorrelationChoice::TwoToTwo)[k],
                static_cast<double>(lagged(y, y, k) / sy), 1e-13);
    // x is read at t and y at t - k for "2 -> 1"; swapping the two arguments gives "1 -> 2". Both
    // share the divisor sqrt(sx * sy).
    EXPECT_NEAR(fast.Correlations(CorrelationChoice::TwoToOne)[k],
                static_cast<double>(lagged(x, y, k) / std::sqrt(sx * sy)), 1e-13);
    EXPECT_NEAR(fast.Correlations(CorrelationChoice::OneToTwo)[k],
                static_cast<double>(lagged(y, x, k) / std::sqrt(sx * sy)), 1e-13);
  }
  // Exactly 1, with no tolerance: lag zero must not show the rounding of the transform.
  EXPECT_EQ(fast.Correlations(CorrelationChoice::OneToOne)[0], 1.0);
}

// Back at an interpretation computed before, the arrays are the ones computed then, reported
// with the same progress; new data forgets them.
TEST(CorrelationAnalysis, KeepsTheArraysOfAnInterpretationComputedBefore) {
  CorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(3000, 61), RandomWalkQuotes(2900, 62)).ok());
  // Relies on the four choices being numbered 0 to 3. Without a second set the last three arrays
  // come back empty.
  const auto arrays = [&] {
    std::vector<std::vector<double>> all;
    for (int c = 0; c < 4; ++c) {
      const std::span<const double> rho = analysis.Correlations(static_cast<CorrelationChoice>(c));
      all.emplace_back(rho.begin(), rho.end());
    }
    return all;
  };
  // Interpret must clear Computed() even when arrays for that interpretation are kept, and the
  // progress must still count every pass from 0, so a caller sees no difference between a fresh
  // and a repeated computation.
  const auto compute = [&](Interpretation interpretation) {
    analysis.Interpret(interpretation);
    EXPECT_FALSE(analysis.Computed());
    std::vector<std::int64_t> reported;
    EXPECT_TRUE(analysis.ComputeCorrelations([&](std::int64_t done, std::int64_t) {
      reported.push_back(done);
      return true;
    }).ok());
    const std::vector<std::int64_t> passes =
        analysis.HasSecond() ? std::vector<std::int64_t>{0, 1, 2, 3, 4}
                             : std::vector<std::int64_t>{0, 1};
    EXPECT_EQ(reported, passes);
    return arrays();
  };
  const auto squared = compute(Interpretation::SquaredReturn);
  const auto absolute = compute(Interpretation::AbsoluteReturn);
  // Without this the equalities that follow would prove nothing, since arrays left unchanged would
  // pass them as well.
  EXPECT_NE(squared, absolute);
  EXPECT_EQ(compute(Interpretation::SquaredReturn), squared);
  EXPECT_EQ(compute(Interpretation::AbsoluteReturn), absolute);
  // A stop leaves the arrays shown as they were.
  analysis.Interpret(Interpretation::SquaredReturn);
  // The callback stops the work by returning false, here when two passes are reported done. This
  // holds although the squared returns were computed earlier, and the arrays on show remain those
  // of the absolute returns.
  const Progress stopAtPassTwo = [](std::int64_t done, std::int64_t) { return done < 2; };
  EXPECT_FALSE(analysis.ComputeCorrelations(stopAtPassTwo).ok());
  EXPECT_EQ(arrays(), absolute);
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(3000, 63), {}).ok());
  // Both first sets have 3000 quotes and so equally many lags; the arrays can differ only in their
  // values, which shows that the kept ones were dropped. This run also takes the single-pass
  // branch of compute.
  EXPECT_NE(compute(Interpretation::AbsoluteReturn)[0], absolute[0]);
}

TEST(CorrelationAnalysis, GivesOneAtLagZeroAndOneValueForBothDirections) {
  const CorrelationAnalysis analysis =
      Computed(RandomWalkQuotes(300, 21), RandomWalkQuotes(280, 22), Interpretation::Return);
  EXPECT_EQ(analysis.Correlations(CorrelationChoice::OneToOne)[0], 1.0);
  EXPECT_EQ(analysis.Correlations(CorrelationChoice::TwoToTwo)[0], 1.0);
  // At lag zero both directions sum the same products x[t] * y[t], so they must agree to the last
  // bit and not just closely.
  EXPECT_EQ(analysis.Correlations(CorrelationChoice::TwoToOne)[0],
            analysis.Correlations(CorrelationChoice::OneToTwo)[0]);
}

TEST(CorrelationAnalysis, SizesItsArraysAndBandsByTheCounts) {
  CorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(20, 31), RandomWalkQuotes(57, 32)).ok());
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  EXPECT_EQ(analysis.CommonLength(), 20);
  struct Case {
    CorrelationChoice choice;
    int lags;
    double band;
  };
  // Lags are half the count, rounded down (57 gives 28), and the band is 1.96/sqrt(count), about
  // 0.44 for 20 and 0.26 for 57. The count is that of the quotes, not of the returns, which are
  // one fewer. Set 2's own array uses its full 57, the cross arrays the common 20.
  const Case cases[] = {{CorrelationChoice::OneToOne, 10, 1.96 / std::sqrt(20.0)},
                        {CorrelationChoice::TwoToOne, 10, 1.96 / std::sqrt(20.0)},
                        {CorrelationChoice::OneToTwo, 10, 1.96 / std::sqrt(20.0)},
                        {CorrelationChoice::TwoToTwo, 28, 1.96 / std::sqrt(57.0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.choice));
    EXPECT_EQ(analysis.LagCount(c.choice), c.lags);
    EXPECT_EQ(analysis.Correlations(c.choice).size(), static_cast<std::size_t>(c.lags));
    EXPECT_DOUBLE_EQ(analysis.BandHalfWidth(c.choice), c.band);
  }
}

TEST(CorrelationAnalysis, CrossPassesUseOnlyTheCommonLength) {
  const std::vector<double> q1 = RandomWalkQuotes(200, 41);
  std::vector<double> q2 = RandomWalkQuotes(400, 42);
  const CorrelationAnalysis before = Computed(q1, q2, Interpretation::Return);
  // Scaling everything from index 200 on changes a single return, the one from quote 199 to 200,
  // apart from rounding. Set 1 ends at quote 199, so the cross arrays must not see it, while set
  // 2's autocorrelation must.
  for (std::size_t i = 200; i < q2.size(); ++i) q2[i] *= 3;
  const CorrelationAnalysis after = Computed(q1, q2, Interpretation::Return);
  // Equal up to the rounding of the transforms, which see data set 2 at another scale.
  ExpectCloseToReference(Array(after, CorrelationChoice::TwoToOne),
                         Array(before, CorrelationChoice::TwoToOne));
  ExpectCloseToReference(Array(after, CorrelationChoice::OneToTwo),
                         Array(before, CorrelationChoice::OneToTwo));
  EXPECT_NE(Array(before, CorrelationChoice::TwoToTwo), Array(after, CorrelationChoice::TwoToTwo));
}

TEST(CorrelationAnalysis, TellsTheDirectionsApart) {
  // Data set 1's returns repeat data set 2's three steps later: x[t] = y[t-3]. "2 -> 1" pairs
  // x[t] with y[t-k] and peaks at k = 3; "1 -> 2" pairs y[t] with x[t-k] and does not.
  const std::vector<double> q2 = RandomWalkQuotes(400, 51);
  std::vector<double> q1{100, 100, 100, 100};
  // Quote t of set 1 moves by the ratio q2[t-3] / q2[t-4]; at t = 4 that is q2[1] / q2[0], set 2's
  // first return. The four equal quotes before it supply three zero returns, which make the shift.
  for (std::size_t t = 4; t < q2.size(); ++t) q1.push_back(q1.back() * q2[t - 3] / q2[t - 4]);
  const CorrelationAnalysis analysis = Computed(q1, q2, Interpretation::Return);
  // The peak stays a little under 1: set 2's last three returns find no partner at lag 3 but still
  // count in the divisor.
  EXPECT_GT(analysis.Correlations(CorrelationChoice::TwoToOne)[3], 0.98);
  EXPECT_LT(std::fabs(analysis.Correlations(CorrelationChoice::OneToTwo)[3]), 0.3);
}

TEST(CorrelationAnalysis, GivesZeroForASeriesWithoutVariance) {
  // 0.1 has no exact binary form, so the mean of the sixty quotes may miss it by a rounding error
  // and leave tiny deviations. The result must still be exactly 0, not one rounding error divided
  // by another.
  const std::vector<double> constant = ConstantQuotes(60, 0.1);
  const std::vector<double> varying = RandomWalkQuotes(60, 61);
  for (Interpretation interpretation : kInterpretations) {
    SCOPED_TRACE(int(interpretation));
    const CorrelationAnalysis analysis = Computed(varying, constant, interpretation);
    for (CorrelationChoice choice : {CorrelationChoice::TwoToOne, CorrelationChoice::OneToTwo,
                                      CorrelationChoice::TwoToTwo})
      for (double rho : analysis.Correlations(choice)) EXPECT_EQ(rho, 0.0);
    // A flat second set must not disturb the first one's autocorrelation.
    EXPECT_EQ(analysis.Correlations(CorrelationChoice::OneToOne)[0], 1.0);
  }
}

TEST(CorrelationAnalysis, StaysFiniteAndBoundedOnEnormousJumps) {
  for (Interpretation interpretation : kInterpretations) {
    SCOPED_TRACE(int(interpretation));
    const CorrelationAnalysis analysis =
        Computed(JumpyQuotes(400, 71), JumpyQuotes(350, 72, 5), interpretation);
    for (CorrelationChoice choice :
         {CorrelationChoice::OneToOne, CorrelationChoice::TwoToOne,
          CorrelationChoice::OneToTwo, CorrelationChoice::TwoToTwo}) {
      const std::vector<double> rho = Array(analysis, choice);
      // An empty array would pass both checks below without testing anything.
      ASSERT_FALSE(rho.empty());
      EXPECT_TRUE(AllFinite(rho));
      // A sum of products cannot exceed the root of the product of the two sums of squares, so 1
      // is the bound; the 1e-12 leaves room for rounding.
      for (double v : rho) EXPECT_LE(std::fabs(v), 1 + 1e-12);
    }
    EXPECT_EQ(analysis.Correlations(CorrelationChoice::OneToOne)[0], 1.0);
  }
}

TEST(CorrelationAnalysis, FallsBackToTheFirstAutocorrelationWithoutDataSet2) {
  CorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(100, 81), {}).ok());
  EXPECT_EQ(analysis.PassCount(), 1);
  EXPECT_EQ(analysis.PassMessage(1), "Autocorrelation is calculating...");
  for (CorrelationChoice choice : {CorrelationChoice::TwoToOne, CorrelationChoice::OneToTwo,
                                    CorrelationChoice::TwoToTwo}) {
    // A choice that needs set 2 is refused and the current one stays. Its lag count and band read
    // as 0, so such a choice can be queried without a check beforehand.
    EXPECT_FALSE(analysis.SetChoice(choice));
    EXPECT_EQ(analysis.Choice(), CorrelationChoice::OneToOne);
    EXPECT_EQ(analysis.LagCount(choice), 0);
    EXPECT_EQ(analysis.BandHalfWidth(choice), 0.0);
  }
  // With no second set the common length is simply set 1's own count.
  EXPECT_EQ(analysis.CommonLength(), 100);
  std::vector<std::int64_t> reported;
  ASSERT_TRUE(analysis.ComputeCorrelations([&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, 1);
    reported.push_back(done);
    return true;
  }).ok());
  // Progress is reported once before the first pass and once after each, so a single pass gives 0
  // and 1.
  EXPECT_EQ(reported, (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(analysis.Correlations(CorrelationChoice::OneToOne).size(), 50u);
  EXPECT_TRUE(analysis.Correlations(CorrelationChoice::TwoToOne).empty());
}

TEST(CorrelationAnalysis, NamesItsFourPassesAndSwitchesChoiceWithDataSet2) {
  CorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(100, 91), RandomWalkQuotes(90, 92)).ok());
  EXPECT_EQ(analysis.PassCount(), 4);
  EXPECT_EQ(analysis.PassMessage(3), "Pass 3/4...");
  EXPECT_TRUE(analysis.SetChoice(CorrelationChoice::OneToTwo));
  // The result tells whether the choice changed: picking the current one again gives false, though
  // the choice is valid.
  EXPECT_FALSE(analysis.SetChoice(CorrelationChoice::OneToTwo));
  EXPECT_EQ(analysis.Choice(), CorrelationChoice::OneToTwo);
}

TEST(CorrelationAnalysis, KeepsItsArraysWhenStoppedAndRecomputesAfterInterpret) {
  CorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(100, 101), RandomWalkQuotes(100, 102)).ok());
  EXPECT_FALSE(analysis.Computed());
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  const std::vector<double> before = Array(analysis, CorrelationChoice::TwoToOne);
  EXPECT_FALSE(analysis.ComputeCorrelations([](std::int64_t done, std::int64_t) {
    // Stops when the first pass is reported done. The full computation before it must remain
    // readable, with no array half replaced.
    return done < 1;
  }).ok());
  EXPECT_EQ(Array(analysis, CorrelationChoice::TwoToOne), before);
  analysis.Interpret(Interpretation::Quote);
  EXPECT_FALSE(analysis.Computed());
  EXPECT_FALSE(analysis.SetupData({}, {}).ok());
  // A second set of one quote is refused, whereas an empty one is accepted elsewhere as having no
  // second set. An empty first set is refused.
  EXPECT_FALSE(analysis.SetupData(RandomWalkQuotes(30, 1), std::vector<double>{1.0}).ok());
}

// Consecutive days from 2020-01-01 (a calendar day for each quote; the pairing needs no weekdays).
std::vector<CalendarDate> Days(int count) {
  std::vector<CalendarDate> dates;
  for (int d = 0; d < count; ++d) {
    const int month = 1 + d / 28, day = 1 + d % 28;  // 28 days a month keeps every date valid
    // Dates ascend without repeats but skip the days after the 28th: d = 28 is 2020-02-01 and d =
    // 299 is 2020-11-20. From d = 336 on the year moves to 2021.
    dates.push_back({2020 + (month - 1) / 12, 1 + (month - 1) % 12, day});
  }
  return dates;
}

// The Pearson correlation of two equally long series, summed directly.
double Pearson(const std::vector<double>& a, const std::vector<double>& b) {
  // Both means are taken over exactly the paired elements. b is read up to a's length, so it must
  // not be shorter, and a series without variance would divide zero by zero.
  double meanA = 0, meanB = 0;
  for (std::size_t i = 0; i < a.size(); ++i) meanA += a[i] / a.size(), meanB += b[i] / b.size();
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - meanA) * (b[i] - meanB);
    aa += (a[i] - meanA) * (a[i] - meanA);
    bb += (b[i] - meanB) * (b[i] - meanB);
  }
  return ab / std::sqrt(aa * bb);
}

// Set 2 is set 1 without its first seven days: by position it is set 1 shifted by seven steps,
// by date the same series.
TEST(CorrelationAnalysis, TwoDateShiftedCopiesCorrelateFullyAtLagZeroWhenPairedByDate) {
  const std::vector<double> quotes = RandomWalkQuotes(300, 71);
  const std::vector<CalendarDate> dates = Days(300);
  const std::vector<double> later(quotes.begin() + 7, quotes.end());
  const std::vector<CalendarDate> laterDates(dates.begin() + 7, dates.end());
  for (Interpretation interpretation : kInterpretations) {
    SCOPED_TRACE(int(interpretation));
    CorrelationAnalysis byDate;
    // The interpretation is set before any data here; SetupData must keep it.
    byDate.Interpret(interpretation);
    ASSERT_TRUE(byDate.SetupData(quotes, later, {dates, {}}, {laterDates, {}}).ok());
    EXPECT_EQ(byDate.Pairing().Description, "293 common dates; 7 only in set 1, 0 only in set 2");
    // 293 common dates, the first of set 2 without an element: 292 pairs.
    EXPECT_EQ(byDate.CommonLength(), 293);
    ASSERT_TRUE(byDate.ComputeCorrelations(nullptr).ok());
    EXPECT_NEAR(byDate.Correlations(CorrelationChoice::TwoToOne)[0], 1.0, 1e-12);
    EXPECT_NEAR(byDate.Correlations(CorrelationChoice::OneToTwo)[0], 1.0, 1e-12);

    CorrelationAnalysis byPosition;
    byPosition.Interpret(interpretation);
    ASSERT_TRUE(byPosition.SetupData(quotes, later).ok());
    ASSERT_TRUE(byPosition.ComputeCorrelations(nullptr).ok());
    // Quote levels are left out because a random walk is still close to where it was seven steps
    // ago, so a shifted copy can correlate strongly at lag zero too.
    if (interpretation != Interpretation::Quote) {
      EXPECT_LT(byPosition.Correlations(CorrelationChoice::TwoToOne)[0], 0.5);
      // x[t] meets its own value at lag 7, y[t - 7] = x[t]: (m - 8) of m - 1 terms.
      EXPECT_GT(byPosition.Correlations(CorrelationChoice::TwoToOne)[7], 0.95);
    }
  }
}

// A day missing from set 2 loses one pair; the return after it is set 2's own, from its
// previous quote, over two days.
TEST(CorrelationAnalysis, ADayMissingFromOneSetLosesOnePairAndShiftsNothing) {
  const std::vector<double> quotes = RandomWalkQuotes(300, 72);
  const std::vector<CalendarDate> dates = Days(300);
  std::vector<double> gapped = quotes;
  std::vector<CalendarDate> gappedDates = dates;
  gapped.erase(gapped.begin() + 150);
  gappedDates.erase(gappedDates.begin() + 150);

  std::vector<double> x, y;  // the expected pairs, dates 1 .. 299 without 150
  for (int t = 1; t < 300; ++t) {
    if (t == 150) continue;
    x.push_back((quotes[t] - quotes[t - 1]) / quotes[t - 1]);
    // Set 2 has no quote on day 150, so its return on day 151 runs from day 149, while set 1's
    // runs from day 150. That one unequal pair is why the correlation below is high but not 1.
    const int previous = t == 151 ? 149 : t - 1;
    y.push_back((quotes[t] - quotes[previous]) / quotes[previous]);
  }
  CorrelationAnalysis analysis;
  analysis.Interpret(Interpretation::Return);
  ASSERT_TRUE(analysis.SetupData(quotes, gapped, {dates, {}}, {gappedDates, {}}).ok());
  EXPECT_EQ(analysis.Pairing().Description, "299 common dates; 1 only in set 1, 0 only in set 2");
  // The common length counts quotes, one more than the pairs: days 1 to 299 without 150 make 298
  // pairs from 299 common dates.
  EXPECT_EQ(analysis.CommonLength(), static_cast<int>(x.size()) + 1);
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  EXPECT_NEAR(analysis.Correlations(CorrelationChoice::TwoToOne)[0], Pearson(x, y), 1e-12);
  EXPECT_GT(analysis.Correlations(CorrelationChoice::TwoToOne)[0], 0.8);

  // The quotes themselves are equal on every common date.
  analysis.Interpret(Interpretation::Quote);
  // A new interpretation needs a new computation but no second SetupData; the pairing by date
  // carries over.
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  EXPECT_NEAR(analysis.Correlations(CorrelationChoice::TwoToOne)[0], 1.0, 1e-12);
}

TEST(CorrelationAnalysis, RefusesDataSetsWithoutTwoCommonDates) {
  const std::vector<CalendarDate> dates = Days(60);
  const std::vector<CalendarDate> first(dates.begin(), dates.begin() + 30);
  // Starts on the last day of the first set, so the two share only day 29. One common date gives
  // one pair of quotes and no pair of returns.
  const std::vector<CalendarDate> touching(dates.begin() + 29, dates.end());
  CorrelationAnalysis analysis;
  const Status status = analysis.SetupData(RandomWalkQuotes(30, 1), RandomWalkQuotes(31, 2),
                                           {first, {}}, {touching, {}});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(),
            "Too few common dates to pair the data sets: 1 common date; 29 only in set 1, 30 "
            "only in set 2");
  // After the refusal the analysis holds no data, not even the first set, which would have been
  // acceptable alone.
  EXPECT_EQ(analysis.N1(), 0);
}

}  // namespace
}  // namespace krv::testing
