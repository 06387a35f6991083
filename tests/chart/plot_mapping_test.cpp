#include "chart/plot_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace krv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PlotMapping, MapsTheDataCornersOntoThePixelCorners) {
  const PlotMapping m = InitMapping(10, 20, 110, 70, -1, 0, 1, 5);
  EXPECT_DOUBLE_EQ(MapX(m, -1), 10);
  EXPECT_DOUBLE_EQ(MapX(m, 1), 110);
  EXPECT_DOUBLE_EQ(MapX(m, 0), 60);
  EXPECT_DOUBLE_EQ(MapY(m, 0), 70);  // the y minimum sits at the bottom
  EXPECT_DOUBLE_EQ(MapY(m, 5), 20);
  EXPECT_LT(m.YInvScale, 0);
  EXPECT_LT(m.YScale, 0);
  EXPECT_DOUBLE_EQ(m.XInvScale, 50);
  EXPECT_DOUBLE_EQ(m.XScale * 60 + m.XOffset, 0);  // the forward coefficients invert MapX
  EXPECT_DOUBLE_EQ(m.YScale * 20 + m.YOffset, 5);
}

TEST(PlotMapping, ClampsValuesOutsideTheRangesOntoTheBorder) {
  const PlotMapping m = InitMapping(10, 20, 110, 70, 0, 0, 10, 1);
  struct Case {
    const char* name;
    double x, y, pixelX, pixelY;
  };
  const Case cases[] = {{"above the y maximum: the top pixel", 5, 7, 60, 20},
                        {"below the x minimum: the left pixel", -3, 0, 10, 70},
                        {"beyond both maxima", 11, 2, 110, 20},
                        {"infinities", -kInf, kInf, 10, 20},
                        {"not-a-number: the minimum", kNaN, kNaN, 10, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(MapX(m, c.x), c.pixelX);
    EXPECT_DOUBLE_EQ(MapY(m, c.y), c.pixelY);
  }
}

TEST(PlotMapping, WidensDegenerateSpansButKeepsTheBounds) {
  const PlotMapping m = InitMapping(10, 20, 10, 20, 3, 4, 3, 4);
  EXPECT_EQ(m.XMin, 3);
  EXPECT_EQ(m.XMax, 3);
  EXPECT_EQ(m.YMin, 4);
  EXPECT_EQ(m.YMax, 4);
  // Equal x bounds: the minimum at the left pixel, the minimum plus one at the right pixel,
  // which is one further than the left.
  EXPECT_DOUBLE_EQ(m.XInvScale * 3 + m.XInvOffset, 10);
  EXPECT_DOUBLE_EQ(m.XInvScale * 4 + m.XInvOffset, 11);
  // Equal y bounds: the minimum plus one at the bottom pixel, the maximum at the top.
  EXPECT_DOUBLE_EQ(m.YInvScale * 5 + m.YInvOffset, 21);
  EXPECT_DOUBLE_EQ(m.YInvScale * 4 + m.YInvOffset, 20);
  EXPECT_DOUBLE_EQ(MapX(m, 100), 10);  // clamped to the one value of the range
}

TEST(PlotMapping, KeepsEveryCoefficientFiniteOnExtremeRanges) {
  struct Case {
    const char* name;
    double xMin, xMax, yMin, yMax;
  };
  const Case cases[] = {{"span beyond the double range", -1.7e308, 1.7e308, -1e308, 1e308},
                        {"equal huge bounds where +1 is lost", 1e300, 1e300, 1e20, 1e20},
                        {"span in the last digits", 1.0, 1.0 + 2e-16, 1e15, 1e15 + 0.125},
                        {"tiny span", 0, 1e-320, 0, 5e-324},
                        {"infinite and missing bounds", -kInf, kNaN, kNaN, kInf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlotMapping m = InitMapping(0, 0, 500, 300, c.xMin, c.yMin, c.xMax, c.yMax);
    for (const double v : {c.xMin, c.xMax, c.yMin, c.yMax, 0.0, kNaN, kInf, -kInf}) {
      const double x = MapX(m, v), y = MapY(m, v);
      EXPECT_TRUE(std::isfinite(x)) << v;
      EXPECT_TRUE(std::isfinite(y)) << v;
      EXPECT_GE(ToPixel(x), -1);
      EXPECT_LE(ToPixel(x), 501);
      EXPECT_GE(ToPixel(y), -1);
      EXPECT_LE(ToPixel(y), 301);
    }
  }
}

TEST(PlotMapping, ToPixelTruncatesTowardZeroAndNeverOverflows) {
  EXPECT_EQ(ToPixel(12.9), 12);
  EXPECT_EQ(ToPixel(-12.9), -12);
  EXPECT_EQ(ToPixel(kNaN), 0);
  EXPECT_EQ(ToPixel(1e300), 1000000);
  EXPECT_EQ(ToPixel(-kInf), -1000000);
}

}  // namespace
}  // namespace krv

namespace krv {
namespace {

// The quick pixel of a long series equals the pixel of the exact mapping, also for values that
// map onto or next to a pixel boundary and for values outside the range.
TEST(PlotMapping, QuickPixelsEqualTheExactOnes) {
  const PlotMapping mappings[] = {
      InitMapping(88, 28, 562, 133, 0, 1402.34, 1859, 6186.09),
      InitMapping(0, 0, 99, 99, -0.1, -0.1, 0.1, 0.1),
      InitMapping(10, 5, 700, 400, 1e12, 1e12 - 3, 1e12 + 7, 1e12 + 1),
  };
  for (const PlotMapping& mapping : mappings) {
    const double xSpan = mapping.XMax - mapping.XMin;
    const double ySpan = mapping.YMax - mapping.YMin;
    for (int i = -50; i <= 2050; ++i) {
      const double x = mapping.XMin + xSpan * i / 2000.0;
      const double y = mapping.YMin + ySpan * i / 2000.0;
      ASSERT_EQ(MapXToPixel(mapping, x), ToPixel(MapX(mapping, x))) << x;
      ASSERT_EQ(MapYToPixel(mapping, y), ToPixel(MapY(mapping, y))) << y;
    }
  }
}

}  // namespace
}  // namespace krv
