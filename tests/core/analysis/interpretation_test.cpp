/*
 * Checks how quotes are turned into the series that is analysed: ComputeReturns gives the relative
 * changes, and DeriveSeries reads quotes and returns under one of four interpretations.
 * LogReturnSeries and the parsing of interpretation names are tested on their own.
 */
#include "core/analysis/interpretation.h"

#include <gtest/gtest.h>

namespace krv {
namespace {

TEST(DeriveSeries, ReadsQuotesUnderEachInterpretation) {
  const std::vector<double> quotes = {100, 110, 99};
  const std::vector<double> returns = ComputeReturns(quotes);
  ASSERT_EQ(returns.size(), 2u);
  EXPECT_DOUBLE_EQ(returns[0], 0.1);
  EXPECT_DOUBLE_EQ(returns[1], -0.1);

  struct Case { Interpretation interpretation; std::vector<double> series; };
  // The quote series starts at 110, not 100: the first quote has no return, so it is dropped to
  // keep all four series equally long and aligned. From 110 to 99 the return is -11/110 = -0.1.
  const Case cases[] = {
      {Interpretation::Quote, {110, 99}},
      {Interpretation::Return, {0.1, -0.1}},
      {Interpretation::SquaredReturn, {0.01, 0.01}},
      {Interpretation::AbsoluteReturn, {0.1, 0.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.interpretation));
    const std::vector<double> series = DeriveSeries(quotes, returns, c.interpretation);
    ASSERT_EQ(series.size(), c.series.size());
    for (std::size_t i = 0; i < series.size(); ++i) EXPECT_DOUBLE_EQ(series[i], c.series[i]);
    // Built in one array, to the last bit the same; no quotes or one give nothing.
    EXPECT_EQ(DeriveSeries(quotes, c.interpretation), series);
    EXPECT_TRUE(DeriveSeries(std::vector<double>{}, c.interpretation).empty());
    EXPECT_TRUE(DeriveSeries(std::vector<double>{5}, c.interpretation).empty());
  }
}

TEST(DeriveSeries, TwentyQuotesGiveNineteenElementsEverywhere) {
  std::vector<double> quotes(20);
  // The quotes cycle through 50, 51 and 52, so they stay positive and no return divides by zero.
  for (int i = 0; i < 20; ++i) quotes[i] = 50 + i % 3;
  const std::vector<double> returns = ComputeReturns(quotes);
  for (Interpretation interpretation :
       {Interpretation::Quote, Interpretation::Return, Interpretation::SquaredReturn,
        Interpretation::AbsoluteReturn})
    EXPECT_EQ(DeriveSeries(quotes, returns, interpretation).size(), 19u);
  EXPECT_TRUE(ComputeReturns(std::vector<double>{5}).empty());
}

TEST(LogReturnSeries, StaysFiniteForQuotesAtBothEndsOfTheRange) {
  // ln(1e15 / 1e-300) = 315 ln 10; the ratio itself overflows a double, its inverse underflows.
  const double span = 315 * std::log(10.0);
  // There is one point for each quote, 0 for the first and then the log of the quote over its
  // predecessor. Dividing before taking the log would give infinity at the second point.
  const std::vector<double> points = LogReturnSeries(std::vector<double>{1e-300, 1e15, 1e-300, 2e-300});
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0], 0.0);
  // The span is about 725, so the tolerance is taken relative to it.
  EXPECT_NEAR(points[1], span, 1e-12 * span);
  EXPECT_NEAR(points[2], -span, 1e-12 * span);
  EXPECT_DOUBLE_EQ(points[3], std::log(2.0));
}

TEST(ParseInterpretation, KnowsTheCommandLineNames) {
  EXPECT_EQ(ParseInterpretation("quote"), Interpretation::Quote);
  EXPECT_EQ(ParseInterpretation("return"), Interpretation::Return);
  EXPECT_EQ(ParseInterpretation("squared"), Interpretation::SquaredReturn);
  EXPECT_EQ(ParseInterpretation("absolute"), Interpretation::AbsoluteReturn);
  // Names are matched with their case, and an unknown or empty one gives no value instead of
  // falling back to a default.
  EXPECT_FALSE(ParseInterpretation("Return").has_value());
  EXPECT_FALSE(ParseInterpretation("").has_value());
}

}  // namespace
}  // namespace krv
