/*
 * Checks the fast computation of the auto- and cross-correlations of two quote series against a
 * plain lag-by-lag reference, and the rules that hold around it. The numeric tests go through one
 * helper that sets up the data, picks an interpretation and then computes; the results are read
 * per choice of direction. The remaining tests drive the analysis object by hand to see its state:
 * pass and lag counts, the selected choice, the progress callback, and which results survive a
 * stopped run or a change of interpretation.
 */
#include "core/correlation_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "correlation_reference.h"
#include "reference_comparison.h"
#include "extreme_series.h"

namespace krv::testing {
namespace {

constexpr TInterpretation kInterpretations[] = {
    TInterpretation::Quote, TInterpretation::Return, TInterpretation::SquaredReturn,
    TInterpretation::AbsoluteReturn};

// Copies the values out of the span, so that a result can be compared as a whole and kept while
// the same analysis is computed again.
std::vector<double> Array(const TCorrelationAnalysis& analysis, TCorrelationChoice choice) {
  const std::span<const double> values = analysis.Correlations(choice);
  return {values.begin(), values.end()};
}

// Interpret comes before the computation because it makes earlier results count as not computed.
// The checks are EXPECT, not ASSERT, since ASSERT can only return from a function without a value;
// a failed step is recorded and the analysis is returned all the same.
TCorrelationAnalysis Computed(const std::vector<double>& q1, const std::vector<double>& q2,
                              TInterpretation interpretation) {
  TCorrelationAnalysis analysis;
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
  // The lengths make either series the shorter one: 701 and 500 quotes share 500, giving 250 cross
  // lags but 350 for the first autocorrelation. With one data set the reference fills only rho11,
  // so the other three comparisons expect empty arrays.
  const Case cases[] = {
      {"random, second shorter", RandomWalkQuotes(701, 11), RandomWalkQuotes(500, 12)},
      {"random, second longer", RandomWalkQuotes(256, 13), RandomWalkQuotes(611, 14)},
      {"random, one data set", RandomWalkQuotes(999, 15), {}},
      {"dax and cac", ExampleQuotes("dax.txt"), ExampleQuotes("cac.txt")}};
  for (const Case& c : cases)
    for (TInterpretation interpretation : kInterpretations) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(interpretation)));
      const TCorrelationAnalysis fast = Computed(c.q1, c.q2, interpretation);
      const reference::PlainCorrelations plain =
          reference::PlainCorrelationPasses(c.q1, c.q2, interpretation);
      ExpectCloseToReference(Array(fast, TCorrelationChoice::OneToOne), plain.rho11);
      ExpectCloseToReference(Array(fast, TCorrelationChoice::TwoToOne), plain.rho21);
      ExpectCloseToReference(Array(fast, TCorrelationChoice::OneToTwo), plain.rho12);
      ExpectCloseToReference(Array(fast, TCorrelationChoice::TwoToTwo), plain.rho22);
    }
}

// At lag 0 both cross passes sum the same products x[t] y[t], so the two directions must agree to
// the last bit, and an autocorrelation must be exactly 1, without a tolerance for rounding.
TEST(CorrelationAnalysis, GivesOneAtLagZeroAndOneValueForBothDirections) {
  const TCorrelationAnalysis analysis =
      Computed(RandomWalkQuotes(300, 21), RandomWalkQuotes(280, 22), TInterpretation::Return);
  EXPECT_EQ(analysis.Correlations(TCorrelationChoice::OneToOne)[0], 1.0);
  EXPECT_EQ(analysis.Correlations(TCorrelationChoice::TwoToTwo)[0], 1.0);
  EXPECT_EQ(analysis.Correlations(TCorrelationChoice::TwoToOne)[0],
            analysis.Correlations(TCorrelationChoice::OneToTwo)[0]);
}

TEST(CorrelationAnalysis, SizesItsArraysAndBandsByTheCounts) {
  TCorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(20, 31), RandomWalkQuotes(57, 32)).ok());
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  EXPECT_EQ(analysis.CommonLength(), 20);
  struct Case {
    TCorrelationChoice choice;
    int lags;
    double band;
  };
  // Lags are half the quote count, rounded down, and the band is 1.96 / sqrt(count): 20 quotes
  // give 10 lags and about 0.438, 57 give 28 lags and about 0.260. Cross passes take the shorter
  // length, and the count is of quotes, not of the returns, which are one fewer.
  const Case cases[] = {{TCorrelationChoice::OneToOne, 10, 1.96 / std::sqrt(20.0)},
                        {TCorrelationChoice::TwoToOne, 10, 1.96 / std::sqrt(20.0)},
                        {TCorrelationChoice::OneToTwo, 10, 1.96 / std::sqrt(20.0)},
                        {TCorrelationChoice::TwoToTwo, 28, 1.96 / std::sqrt(57.0)}};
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
  const TCorrelationAnalysis before = Computed(q1, q2, TInterpretation::Return);
  // Tripling every quote from index 200 on changes just one return, the one from quote 199 to
  // quote 200. It lies outside the 200 common quotes, so the cross passes must not notice it,
  // while the autocorrelation of data set 2 must.
  for (std::size_t i = 200; i < q2.size(); ++i) q2[i] *= 3;
  const TCorrelationAnalysis after = Computed(q1, q2, TInterpretation::Return);
  // Equal up to the rounding of the transforms, which see data set 2 at another scale.
  ExpectCloseToReference(Array(after, TCorrelationChoice::TwoToOne),
                         Array(before, TCorrelationChoice::TwoToOne));
  ExpectCloseToReference(Array(after, TCorrelationChoice::OneToTwo),
                         Array(before, TCorrelationChoice::OneToTwo));
  EXPECT_NE(Array(before, TCorrelationChoice::TwoToTwo), Array(after, TCorrelationChoice::TwoToTwo));
}

TEST(CorrelationAnalysis, TellsTheDirectionsApart) {
  // Data set 1's returns repeat data set 2's three steps later: x[t] = y[t-3]. "2 -> 1" pairs
  // x[t] with y[t-k] and peaks at k = 3; "1 -> 2" pairs y[t] with x[t-k] and does not.
  const std::vector<double> q2 = RandomWalkQuotes(400, 51);
  // Four equal quotes make the returns x[1] to x[3] zero; the first quote added, at t = 4, grows
  // by q2[1] / q2[0], so x[4] = y[1]. Both series end up with 400 quotes.
  std::vector<double> q1{100, 100, 100, 100};
  for (std::size_t t = 4; t < q2.size(); ++t) q1.push_back(q1.back() * q2[t - 3] / q2[t - 4]);
  const TCorrelationAnalysis analysis = Computed(q1, q2, TInterpretation::Return);
  // The peak stays a little below 1 because the last three returns of data set 2 have no partner
  // in data set 1, yet count in its variance.
  EXPECT_GT(analysis.Correlations(TCorrelationChoice::TwoToOne)[3], 0.98);
  EXPECT_LT(std::fabs(analysis.Correlations(TCorrelationChoice::OneToTwo)[3]), 0.3);
}

// Without variance the quotient would be 0 / 0, which is defined as 0 here. The level 0.1 has no
// exact binary form, so a mean of many copies may be rounded; the result must still be exactly 0,
// not a ratio of rounding errors.
TEST(CorrelationAnalysis, GivesZeroForASeriesWithoutVariance) {
  const std::vector<double> constant = ConstantQuotes(60, 0.1);
  const std::vector<double> varying = RandomWalkQuotes(60, 61);
  for (TInterpretation interpretation : kInterpretations) {
    SCOPED_TRACE(int(interpretation));
    const TCorrelationAnalysis analysis = Computed(varying, constant, interpretation);
    for (TCorrelationChoice choice : {TCorrelationChoice::TwoToOne, TCorrelationChoice::OneToTwo,
                                      TCorrelationChoice::TwoToTwo})
      for (double rho : analysis.Correlations(choice)) EXPECT_EQ(rho, 0.0);
    // The zero rule works per pass: the varying series keeps its own autocorrelation although its
    // partner is constant.
    EXPECT_EQ(analysis.Correlations(TCorrelationChoice::OneToOne)[0], 1.0);
  }
}

TEST(CorrelationAnalysis, StaysFiniteAndBoundedOnEnormousJumps) {
  for (TInterpretation interpretation : kInterpretations) {
    SCOPED_TRACE(int(interpretation));
    const TCorrelationAnalysis analysis =
        Computed(JumpyQuotes(400, 71), JumpyQuotes(350, 72, 5), interpretation);
    for (TCorrelationChoice choice :
         {TCorrelationChoice::OneToOne, TCorrelationChoice::TwoToOne,
          TCorrelationChoice::OneToTwo, TCorrelationChoice::TwoToTwo}) {
      const std::vector<double> rho = Array(analysis, choice);
      // An empty array would let the checks below pass without looking at a single value.
      ASSERT_FALSE(rho.empty());
      EXPECT_TRUE(AllFinite(rho));
      // A correlation cannot exceed 1 in size by the Cauchy-Schwarz inequality; the 1e-12 leaves
      // room for rounding only.
      for (double v : rho) EXPECT_LE(std::fabs(v), 1 + 1e-12);
    }
    EXPECT_EQ(analysis.Correlations(TCorrelationChoice::OneToOne)[0], 1.0);
  }
}

TEST(CorrelationAnalysis, FallsBackToTheFirstAutocorrelationWithoutDataSet2) {
  TCorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(100, 81), {}).ok());
  EXPECT_EQ(analysis.PassCount(), 1);
  EXPECT_EQ(analysis.PassMessage(1), "Autocorrelation is calculating...");
  for (TCorrelationChoice choice : {TCorrelationChoice::TwoToOne, TCorrelationChoice::OneToTwo,
                                    TCorrelationChoice::TwoToTwo}) {
    // A choice that needs data set 2 is refused and the selection stays on the first
    // autocorrelation, while the counts and bands of the refused choices read as zero instead of
    // failing.
    EXPECT_FALSE(analysis.SetChoice(choice));
    EXPECT_EQ(analysis.Choice(), TCorrelationChoice::OneToOne);
    EXPECT_EQ(analysis.LagCount(choice), 0);
    EXPECT_EQ(analysis.BandHalfWidth(choice), 0.0);
  }
  EXPECT_EQ(analysis.CommonLength(), 100);
  std::vector<std::int64_t> reported;
  // The callback is called before the first pass and after it, hence 0 and 1 of 1, and returning
  // true lets the computation go on.
  ASSERT_TRUE(analysis.ComputeCorrelations([&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, 1);
    reported.push_back(done);
    return true;
  }).ok());
  EXPECT_EQ(reported, (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(analysis.Correlations(TCorrelationChoice::OneToOne).size(), 50u);
  EXPECT_TRUE(analysis.Correlations(TCorrelationChoice::TwoToOne).empty());
}

TEST(CorrelationAnalysis, NamesItsFourPassesAndSwitchesChoiceWithDataSet2) {
  TCorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(100, 91), RandomWalkQuotes(90, 92)).ok());
  EXPECT_EQ(analysis.PassCount(), 4);
  EXPECT_EQ(analysis.PassMessage(3), "Pass 3/4...");
  EXPECT_TRUE(analysis.SetChoice(TCorrelationChoice::OneToTwo));
  // SetChoice tells whether the selection changed, so choosing the current one again gives false
  // although the choice is available.
  EXPECT_FALSE(analysis.SetChoice(TCorrelationChoice::OneToTwo));
  EXPECT_EQ(analysis.Choice(), TCorrelationChoice::OneToTwo);
}

TEST(CorrelationAnalysis, KeepsItsArraysWhenStoppedAndRecomputesAfterInterpret) {
  TCorrelationAnalysis analysis;
  ASSERT_TRUE(analysis.SetupData(RandomWalkQuotes(100, 101), RandomWalkQuotes(100, 102)).ok());
  EXPECT_FALSE(analysis.Computed());
  ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  const std::vector<double> before = Array(analysis, TCorrelationChoice::TwoToOne);
  // The callback lets the report of 0 passes through and stops at the report of 1, so the run ends
  // after work has been done. The arrays of the earlier complete run must still be there
  // unchanged.
  EXPECT_FALSE(analysis.ComputeCorrelations([](std::int64_t done, std::int64_t) {
    return done < 1;
  }).ok());
  EXPECT_EQ(Array(analysis, TCorrelationChoice::TwoToOne), before);
  analysis.Interpret(TInterpretation::Quote);
  EXPECT_FALSE(analysis.Computed());
  // Data set 2 may be empty, but not data set 1; a second set of a single quote is refused too, as
  // it is neither absent nor long enough to have a return.
  EXPECT_FALSE(analysis.SetupData({}, {}).ok());
  EXPECT_FALSE(analysis.SetupData(RandomWalkQuotes(30, 1), std::vector<double>{1.0}).ok());
}

}  // namespace
}  // namespace krv::testing
