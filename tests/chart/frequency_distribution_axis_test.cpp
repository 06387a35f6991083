/*
 * Checks how the horizontal axis of a frequency distribution is labelled and divided. A
 * distribution is given by its section count, minimum and spread, with the last field left empty,
 * as the axis depends on the range alone. The spread over the section count is the section width,
 * which turns a section coordinate into a value and zero into a coordinate.
 */
#include "chart/frequency_distribution_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace krv {
namespace {

TEST(SectionLabelDecimals, KeepAboutFourDigitsOfTheLargestElement) {
  struct Case { double minimum, spread; int decimals; };
  const Case cases[] = {
      {-0.05, 0.1, 4},       // largest 0.05: log10 -1.3 truncates to -1
      {-0.0917, 0.1438, 4},  // largest 0.0521
      {-0.5, 1, 3},          // largest 0.5
      {0, 1, 3},             // largest 1
      {0, 0.001, 6},         // largest 0.001: log10 exactly -3
      {1402.34, 4783.75, 0}, // largest 6186.09
      {5, 99995, 0},         // 3 - 5 is below 0: held at 0
      {-0.05, 0.04, 4},      // largest -0.01: |Minimum| 0.05 decides
      {0, 0, 0},             // only zeros
      {1e-310, 0, 299},      // held inside the double range
  };
  // The expected count is 3 minus the truncated logarithm: 0.05 gives 3 + 1 = 4, 0.5 gives 3 - 0 =
  // 3.
  for (const Case& c : cases) {
    const FrequencyDistribution h{10, c.minimum, c.spread, {}};
    EXPECT_EQ(SectionLabelDecimals(h), c.decimals) << c.minimum << " " << c.spread;
  }
}

TEST(SectionLabel, TruncatesTowardZeroAtThePrecision) {
  // Width 0.125, precision 1000.
  const FrequencyDistribution h{8, -0.5, 1, {}};
  // Coordinate 0.5 is -0.5 + 0.5 * 0.125 = -0.4375, cut to -0.437; rounding down would give
  // -0.438.
  const std::pair<double, double> cases[] = {{0, -0.5},     {1, -0.375},    {0.5, -0.437},
                                             {4, 0},        {7.5, 0.437},   {8, 0.5}};
  for (const auto& [v, label] : cases) EXPECT_DOUBLE_EQ(SectionLabel(h, v), label) << v;

  const FrequencyDistribution quotes{12, 1402.34, 4783.75, {}};  // precision 1
  EXPECT_EQ(SectionLabel(quotes, 0), 1402);
  EXPECT_EQ(SectionLabel(quotes, 12), 6186);

  const FrequencyDistribution constant{5, 0.25, 0, {}};
  for (double v : {0.0, 2.0, 5.0}) EXPECT_EQ(SectionLabel(constant, v), 0.25);

  const FrequencyDistribution wide{10, -1e300, 1e300, {}};  // tiny largest: huge precision
  // The value is -1e300 + 3 * 1e299 = -7e299, which a large precision factor would push out of the
  // double range.
  EXPECT_TRUE(std::isfinite(SectionLabel(wide, 3)));
}

TEST(ZeroLineSection, IsTheSectionCoordinateOfZeroWithinThePlot) {
  struct Case { const char* name; FrequencyDistribution h; double section; };
  const Case cases[] = {
      {"inside", {8, -0.5, 1, {}}, 4},
      {"positive elements: left edge", {8, 1402.34, 4783.75, {}}, 0},
      {"negative elements: right edge", {8, -2, 1, {}}, 8},
      {"constant positive", {8, 3, 0, {}}, 0},
      {"constant negative", {8, -3, 0, {}}, 8},
      {"constant zero", {8, 0, 0, {}}, 0},
      {"underflowed width at zero", {8, 0, 5e-324, {}}, 0},
  };
  // Inside the range the result is -minimum / width: 0.5 / 0.125 = 4. For minimum -2 it would be
  // 16, so it is held at 8. A width of zero allows no division, so the sign of the constant picks
  // the edge.
  for (const Case& c : cases) EXPECT_EQ(ZeroLineSection(c.h), c.section) << c.name;
}

TEST(SectionGridDivisions, HalvesWhileAbove20) {
  const std::pair<int, int> cases[] = {{5, 5}, {12, 12}, {20, 20}, {21, 10}, {30, 15},
                                       {41, 20}, {175, 10}};
  // Halving drops the remainder: 175 goes to 87, 43, 21 and 10.
  for (const auto& [sections, divisions] : cases)
    EXPECT_EQ(SectionGridDivisions(sections), divisions) << sections;
  // A division may therefore span a fractional number of sections.
  EXPECT_DOUBLE_EQ(175.0 / SectionGridDivisions(175), 17.5);
}

}  // namespace
}  // namespace krv
