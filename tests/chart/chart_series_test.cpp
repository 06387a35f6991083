/*
 * Checks the small numeric helpers behind the charts: smoothing a line of pixels, turning a slider
 * position into a weight, choosing label decimals and clamping a scroll position.
 */
#include "chart/chart_series.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace krv {
namespace {

TEST(SmoothPixelLine, JoinsThePointsAtZeroAndLagsBehindThemAtLargeWeights) {
  const std::vector<int> y{100, 50, 50, 50, 200};
  EXPECT_EQ(SmoothPixelLine(y, 0), y);
  // s = 100, 0.5 * 100 + 0.5 * 50 = 75, 62.5, 56.25, 128.125: each truncated when drawn.
  EXPECT_EQ(SmoothPixelLine(y, 0.5), (std::vector<int>{100, 75, 62, 56, 128}));
  const std::vector<int> slow = SmoothPixelLine(y, 0.95);
  EXPECT_EQ(slow.front(), 100);
  // The values are 100, 97.5, 95.125 and 92.87.
  EXPECT_GT(slow[3], 80);  // still far from 50 after three steps
  EXPECT_TRUE(SmoothPixelLine({}, 0.5).empty());
}

TEST(SmoothingWeight, IsTheDecimalFractionOfThePosition) {
  // The doubles the decimal texts read as: 7 * 0.01 would give 0.07000000000000001.
  const std::pair<int, double> cases[] = {{0, 0.0}, {7, 0.07}, {29, 0.29}, {50, 0.5},
                                          {57, 0.57}, {70, 0.7}, {95, 0.95}, {99, 0.99}};
  for (const auto& [position, weight] : cases) EXPECT_EQ(SmoothingWeight(position), weight);
}

TEST(LabelDecimals, KeepsAboutFourSignificantDigitsOfTheMaximum) {
  struct Case {
    double maximum;
    int decimals;
  };
  // The cases fit 3 minus log10 of the absolute maximum, cut toward zero and held in 0 .. 299: 250
  // gives 3 - 2 = 1 and 0.05 gives 3 + 1 = 4. Zero and infinity have no finite logarithm and give
  // 0.
  const Case cases[] = {{1.2, 3},    {0.05, 4}, {250, 1},   {12000, 0},  {0.5, 3},
                        {9.99, 3},   {0.1, 4},  {-0.5, 3},  {1e300, 0},  {0, 0},
                        {std::numeric_limits<double>::infinity(), 0},    {1e-320, 299}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maximum);
    EXPECT_EQ(LabelDecimals(c.maximum), c.decimals);
  }
  // Truncation goes toward zero; rounding down would give -0.124.
  EXPECT_DOUBLE_EQ(TruncateToDecimals(-0.12345, 3), -0.123);
  EXPECT_DOUBLE_EQ(TruncateToDecimals(0.98765, 0), 0);
}

TEST(HoldInRange, ClampsAPositionIntoTheBar) {
  const ScrollRange bar{10, 50, 0};
  EXPECT_EQ(HoldInRange(bar, 100), 50);
  EXPECT_EQ(HoldInRange(bar, 3), 10);
  EXPECT_EQ(HoldInRange(bar, 20), 20);
}

}  // namespace
}  // namespace krv
