/*
 * Checks the numeric groundwork under the analyses: the derived series scaled by one power of two,
 * its centring on the mean, and the check that rejects unusable quotes. Scaling has to keep the
 * bits of ordinary values and still represent returns past the double range, so exact comparison
 * is used where no rounding is allowed. The last test follows bad quotes into the analyses that
 * must refuse them.
 */
#include "core/analysis/scaled_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/analysis/correlation_analysis.h"
#include "core/analysis/variogram.h"
#include "core/analysis/volatility_analysis.h"
#include "core/extreme_series.h"

namespace krv::testing {
namespace {

constexpr Interpretation kInterpretations[] = {
    Interpretation::Quote, Interpretation::Return, Interpretation::SquaredReturn,
    Interpretation::AbsoluteReturn};

TEST(ScaledSeries, IsTheDerivedSeriesTimesOnePowerOfTwo) {
  const std::vector<double> quotes = RandomWalkQuotes(20, 1);
  for (Interpretation interpretation : kInterpretations) {
    SCOPED_TRACE(int(interpretation));
    const std::vector<double> plain = DeriveSeries(quotes, ComputeReturns(quotes), interpretation);
    const std::vector<double> scaled = DeriveScaledSeries(quotes, interpretation);
    ASSERT_EQ(scaled.size(), 19u);
    double largest = 0;
    for (double v : scaled) largest = std::max(largest, std::fabs(v));
    EXPECT_GE(largest, 0.5);
    EXPECT_LT(largest, 1.0);
    int exponent = 0;
    // The ratio is a power of two and frexp returns a mantissa in [0.5, 1), so the exponent is one
    // more than the shift: a ratio of 8 comes back as 0.5 * 2^4, and ldexp needs 3.
    std::frexp(scaled[0] / plain[0], &exponent);
    for (std::size_t i = 0; i < plain.size(); ++i)
      EXPECT_EQ(scaled[i], std::ldexp(plain[i], exponent - 1));
  }
}

TEST(ScaledSeries, FormsOverflowingReturnsInExtendedPrecision) {
  // 1e-300 -> 1e15 is a return of about 1e315, past the double range; 1e15 -> 1e-300 is -1.
  const std::vector<double> quotes{1e-300, 1e15, 1e-300, 1e15};
  const std::vector<double> returns = DeriveScaledSeries(quotes, Interpretation::Return);
  ASSERT_EQ(returns.size(), 3u);
  EXPECT_GE(returns[0], 0.5);
  EXPECT_LT(returns[0], 1.0);
  EXPECT_EQ(returns[0], returns[2]);
  EXPECT_LT(returns[1], 0);
  EXPECT_NEAR(returns[1] / returns[0], -1e-315, 1e-320);
  const std::vector<double> squared = DeriveScaledSeries(quotes, Interpretation::SquaredReturn);
  EXPECT_GE(squared[0], 0.5);
  EXPECT_EQ(squared[1], 0.0);  // 1 next to 1e630 vanishes, as it should at this scale
}

TEST(ScaledSeries, CentresEqualValuesToExactZeros) {
  // Adding 0.1 up 37 times and dividing can round away from 0.1, which would leave tiny deviations
  // and a false variance in a constant series.
  const CentredSeries constant = CentreSeries(std::vector<double>(37, 0.1));
  EXPECT_EQ(constant.Mean, 0.1);
  EXPECT_EQ(constant.SumOfSquares, 0.0);
  for (double d : constant.Deviations) EXPECT_EQ(d, 0.0);
  const CentredSeries varying = CentreSeries(std::vector<double>{1, 2, 3, 6});
  EXPECT_EQ(varying.Mean, 3);
  EXPECT_EQ(varying.Deviations, (std::vector<double>{-2, -1, 0, 3}));
  EXPECT_EQ(varying.SumOfSquares, 14);
  EXPECT_TRUE(CentreSeries({}).Deviations.empty());
}

TEST(ScaledSeries, RefusesQuotesNoAnalysisCanRead) {
  // The copy is taken before the zero is written, so each series holds exactly one bad quote.
  std::vector<double> zero = RandomWalkQuotes(30, 2), infinite = zero;
  zero[7] = 0;
  infinite[3] = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(CheckQuotes(RandomWalkQuotes(30, 2)).ok());
  EXPECT_EQ(CheckQuotes(zero).error(), "One of data is ZERO...");
  EXPECT_EQ(CheckQuotes(infinite).error(), "One of data is too large (>1e+15)...");
  EXPECT_FALSE(ComputeVariogram(zero, Interpretation::Return, nullptr).ok());
  EXPECT_FALSE(CorrelationAnalysis().SetupData(RandomWalkQuotes(30, 3), zero).ok());
  EXPECT_FALSE(VolatilityAnalysis().SetupData(infinite).ok());
}

}  // namespace
}  // namespace krv::testing
