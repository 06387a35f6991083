/*
 * Checks the sums, mean, deviations, variances and extremes of a series against hand-computed
 * values, general relations and refused input. Derive turns quotes into a series, which
 * ComputeMainStatistics then describes or rejects with a message. The unbiased figures divide the
 * squared deviations by n - 1 and the biased ones by n, so at least two elements are needed.
 */
#include "core/analysis/main_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/analysis/interpretation.h"

namespace krv {
namespace {

// The result has one element fewer than the quotes, so expected sums count 19 elements for 20
// quotes.
std::vector<double> Derive(const std::vector<double>& quotes, Interpretation interpretation) {
  return DeriveSeries(quotes, ComputeReturns(quotes), interpretation);
}

TEST(MainStatistics, ComputesEveryNumberOfKnownSeries) {
  struct Case {
    const char* name;
    std::vector<double> series;
    MainStatistics expected;
  };
  // Were the first quote counted, the maximum would be 100 and the variances would not be 0.
  std::vector<double> firstQuoteDropped(20, 1.0);
  firstQuoteDropped[0] = 100;
  std::vector<double> doubling(12);
  // Multiplying 3 by powers of two is exact, so the returns are exactly 1 and their variance
  // exactly 0.
  for (std::size_t i = 0; i < doubling.size(); ++i) doubling[i] = std::ldexp(3.0, static_cast<int>(i));
  const double fiveThirds = 5.0 / 3.0;
  // The expected values follow the order of the comparisons below. For -1 and 3 the squared
  // deviations add up to 10 - 2 * 2 / 2 = 8, giving the variances 8 / 1 and 8 / 2.
  const Case cases[] = {
      // S = 10, Q = 30, m = 2.5, SS = 5.
      {"one to four", {1, 2, 3, 4},
       {10, 30, 2.5, std::sqrt(fiveThirds), std::sqrt(1.25), fiveThirds, 1.25, 1, 4}},
      {"first quote is not an element", Derive(firstQuoteDropped, Interpretation::Quote),
       {19, 19, 1, 0, 0, 0, 0, 1, 1}},
      {"returns of a doubling series are all 1", Derive(doubling, Interpretation::Return),
       {11, 11, 1, 0, 0, 0, 0, 1, 1}},
      {"returns of a constant series", Derive(std::vector<double>(20, 7.5), Interpretation::Return),
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"two elements", {-1, 3}, {2, 10, 1, std::sqrt(8.0), 2, 8, 4, -1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<MainStatistics> result = ComputeMainStatistics(c.series);
    ASSERT_TRUE(result.ok()) << result.error();
    const MainStatistics& s = *result;
    const MainStatistics& e = c.expected;
    // Against an expected 0 this comparison allows only a few subnormal steps, so a constant
    // series may leave no rounding residue in its variance.
    EXPECT_DOUBLE_EQ(s.Sum, e.Sum);
    EXPECT_DOUBLE_EQ(s.SquareSum, e.SquareSum);
    EXPECT_DOUBLE_EQ(s.Mean, e.Mean);
    EXPECT_DOUBLE_EQ(s.SdUnbiased, e.SdUnbiased);
    EXPECT_DOUBLE_EQ(s.SdBiased, e.SdBiased);
    EXPECT_DOUBLE_EQ(s.VarianceUnbiased, e.VarianceUnbiased);
    EXPECT_DOUBLE_EQ(s.VarianceBiased, e.VarianceBiased);
    EXPECT_EQ(s.Minimum, e.Minimum);
    EXPECT_EQ(s.Maximum, e.Maximum);
  }
}

TEST(MainStatistics, UnbiasedVarianceExceedsBiasedByNOverNMinusOne) {
  std::vector<double> quotes;
  for (int i = 0; i < 300; ++i) quotes.push_back(100 + 10 * std::sin(i * 0.7) + i * 0.01);
  for (Interpretation interpretation : {Interpretation::Quote, Interpretation::Return,
                                         Interpretation::SquaredReturn,
                                         Interpretation::AbsoluteReturn}) {
    const MainStatistics s = ComputeMainStatistics(Derive(quotes, interpretation)).value();
    // 300 quotes leave 299 elements under each interpretation.
    const double n = 299;
    EXPECT_NEAR(s.VarianceUnbiased, s.VarianceBiased * n / (n - 1), s.VarianceBiased * 1e-14);
    EXPECT_NEAR(s.SdUnbiased * s.SdUnbiased, s.VarianceUnbiased, s.VarianceUnbiased * 1e-14);
    EXPECT_LE(s.Minimum, s.Mean);
    EXPECT_GE(s.Maximum, s.Mean);
  }
}

TEST(MainStatistics, SumsInExtendedPrecision) {
  if (std::numeric_limits<long double>::digits <= std::numeric_limits<double>::digits)
    GTEST_SKIP() << "long double is no wider than double here";
  // 2^53 + 1 + 1: a double sum loses each 1, an 80-bit sum keeps both.
  const std::vector<double> series = {9007199254740992.0, 1.0, 1.0};
  // The expected 2^53 + 2 is itself a double, so rounding the extended sum back loses nothing.
  EXPECT_EQ(ComputeMainStatistics(series).value().Sum, 9007199254740994.0);
}

TEST(MainStatistics, RefusesSeriesItCannotDescribe) {
  using namespace statistics_messages;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { const char* name; std::vector<double> series; std::string_view message; };
  // In the last case the elements are finite but their squares are near 1e400. An 80-bit sum could
  // hold that, yet the result must fit a double.
  const Case cases[] = {
      {"empty", {}, kTooFewElements},
      {"one element", {5}, kTooFewElements},
      {"infinite element", {1, inf, 2}, kOutOfRange},
      {"not a number", {1, std::nan(""), 2}, kOutOfRange},
      {"square sum beyond double", {1e200, 2e200}, kOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<MainStatistics> result = ComputeMainStatistics(c.series);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.message);
  }
}

}  // namespace
}  // namespace krv
