/*
 * Checks how typed model settings become usable parameters: HARCH range tables are repaired or
 * resized, GARCH weights lose their signs, and TARCH delays and weight lists are brought into
 * shape. It also pins the default settings, the series titles built from the parameters and the
 * text shown again after a number is typed. The functions are called directly on small values,
 * with no random stream involved.
 */
#include "core/models/simulation/simulation_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace krv {
namespace {

using Ranges = std::vector<HarchRange>;

// The size is asserted first because the loop indexes both tables by the expected length. Values
// are compared exactly, without tolerance.
void ExpectRanges(const Ranges& actual, const Ranges& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].From, expected[i].From);
    EXPECT_EQ(actual[i].To, expected[i].To);
    EXPECT_EQ(actual[i].C, expected[i].C);
  }
}

TEST(NormaliseHarchRanges, RepairsTheTableIntoAContiguousCover) {
  struct Case { const char* name; Ranges typed, expected; };
  // In these cases each From becomes the previous To plus 1, starting at 1, and a To below its
  // From is raised to it. After {1, 10}, the row {2, 2} becomes {11, 11}, while {2, 40} keeps its
  // end and becomes {11, 40}. The step of 1 also holds for fractions: an end of 2.5 is followed by
  // 3.5.
  const Case cases[] = {
      {"empty rows become one lag each", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
       {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}}},
      {"first From goes back to 1", {{5, 5, 0}, {6, 6, 0}}, {{1, 5, 0}, {6, 6, 0}}},
      {"a wider first range shifts the rows below",
       {{1, 10, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}},
       {{1, 10, 0}, {11, 11, 0}, {12, 12, 0}, {13, 13, 0}}},
      {"a To beyond the shift is kept", {{1, 10, 0}, {2, 40, 0.1}, {3, 3, 0}},
       {{1, 10, 0}, {11, 40, 0.1}, {41, 41, 0}}},
      {"negative entries become absolute values", {{-1, -3, -0.2}, {-4, -9, 0.05}},
       {{1, 3, 0.2}, {4, 9, 0.05}}},
      {"fractional ends are kept", {{1, 2.5, 0.1}, {0, 7, 0}}, {{1, 2.5, 0.1}, {3.5, 7, 0}}},
      {"values keep 15 significant digits", {{1, 1, 0.12345678901234567}, {2, 2, 0}},
       {{1, 1, 0.123456789012346}, {2, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRanges(NormaliseHarchRanges(c.typed), c.expected);
  }
}

TEST(ResizeHarchRanges, AddsOneLagRowsAndDropsTheLastRows) {
  // Growing from 4 to 6 rows continues after the last end, giving {5, 5} and {6, 6} with zero
  // weight.
  const Ranges six = ResizeHarchRanges(DefaultHarchParams().Ranges, 6);
  ExpectRanges(six, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {6, 6, 0}});
  const Ranges three = ResizeHarchRanges({{1, 5, 0.1}, {6, 8, 0.2}, {9, 12, 0}, {13, 20, 0}}, 3);
  ExpectRanges(three, {{1, 5, 0.1}, {6, 8, 0.2}, {9, 12, 0}});
  HarchParams params;
  params.Ranges = three;
  // The title shows the end of the last range, 12, and not the number of rows, 3.
  EXPECT_EQ(HarchSeriesTitle(params), "HARCH(12)");
}

TEST(SimulationDefaults, MatchTheWindowsInitialSettings) {
  const HarchParams harch = DefaultHarchParams();
  EXPECT_EQ(harch.c0, 0.0001);
  ExpectRanges(harch.Ranges, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}});
  EXPECT_EQ(HarchSeriesTitle(harch), "HARCH(4)");

  const GarchParams garch;
  EXPECT_EQ(garch.Order, 1);
  EXPECT_EQ(garch.c[0], 0.0001);
  EXPECT_EQ(garch.c[1], 0.4);
  EXPECT_EQ(garch.b[0], 0.4);
  // Weights beyond the default order of 1 are preset as well, so raising only Order brings in lags
  // weighted 0.1.
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(garch.c[i], 0.1);
  for (int j = 1; j < 4; ++j) EXPECT_EQ(garch.b[j], 0.1);

  const TarchParams tarch;
  for (const std::vector<double>* weights : {&tarch.a, &tarch.aPrime, &tarch.c}) {
    // Three entries mean a constant and two lags, which is why these defaults go with the title
    // TARCH(2,2,2).
    EXPECT_EQ(*weights, (std::vector<double>{0.001, 0.01, 0.01}));
  }
  EXPECT_EQ(tarch.Threshold, 0.0);
  EXPECT_EQ(tarch.Delay, 0);
  EXPECT_EQ(TarchSeriesTitle(2, 2, 2), "TARCH(2,2,2)");
}

TEST(NormaliseGarchParams, TakesAbsoluteValuesAndClearsBForArch) {
  GarchParams typed;
  typed.Order = 2;
  typed.c[1] = -0.3;
  typed.b[0] = -0.25;
  const GarchParams garch = NormaliseGarchParams(typed, GarchModelType::Garch);
  EXPECT_EQ(garch.c[1], 0.3);
  EXPECT_EQ(garch.b[0], 0.25);
  EXPECT_EQ(garch.Order, 2);
  const GarchParams arch = NormaliseGarchParams(typed, GarchModelType::Arch);
  EXPECT_EQ(arch.c[1], 0.3);
  // Runs over the whole array, not just the first Order entries: the unused ones start at 0.1 and
  // have to be cleared too.
  for (double b : arch.b) EXPECT_EQ(b, 0.0);
  EXPECT_EQ(GarchSeriesTitle(GarchModelType::Garch, 2), "GARCH(2,2)");
  EXPECT_EQ(GarchSeriesTitle(GarchModelType::Arch, 3), "ARCH(3)");
}

TEST(EditTexts, ShowTheNumberTheyHoldInTheGeneralFormat) {
  struct Case { const char* typed; const char* absolute; const char* signedText; };
  // Only the leading number counts, so the x after -2.5e-5 is dropped and text without a number
  // reads as 0. A single comma is taken as the decimal mark, and the result is written with a
  // point.
  const Case cases[] = {{"-0.3", "0.3", "-0.3"},
                        {"abc", "0", "0"},
                        {"0.50000", "0.5", "0.5"},
                        {"-2.5e-5x", "2.5E-5", "-2.5E-5"},
                        {"", "0", "0"},
                        {"0,2", "0.2", "0.2"},
                        {"-0,05", "0.05", "-0.05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(AbsoluteNumberText(c.typed), c.absolute);
    EXPECT_EQ(SignedNumberText(c.typed), c.signedText);
  }
}

TEST(TarchDelay, IsTheIntegerPartOfTheAbsoluteValue) {
  struct Case { double typed; int delay; };
  // The sign is dropped before the fraction, so -3 gives 3 and -0.9 gives 0. NaN and 1e20 need
  // rules of their own, because converting them to int directly is undefined in C++; they become 0
  // and the largest int.
  const Case cases[] = {{0, 0},
                        {2.7, 2},
                        {-3, 3},
                        {-0.9, 0},
                        {std::nan(""), 0},
                        {1e20, std::numeric_limits<int>::max()}};
  for (const Case& c : cases) EXPECT_EQ(TarchDelay(c.typed), c.delay) << c.typed;
  // The second argument is the order, so the list gets one entry more for the constant: order 5
  // gives six weights, the new ones 0, and order 1 keeps two.
  EXPECT_EQ(ResizeTarchWeights({0.1, 0.2, 0.3}, 5),
            (std::vector<double>{0.1, 0.2, 0.3, 0, 0, 0}));
  EXPECT_EQ(ResizeTarchWeights({0.1, 0.2, 0.3}, 1), (std::vector<double>{0.1, 0.2}));
}

}  // namespace
}  // namespace krv
