#include "chart/grid_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/chart_frame.h"
#include "chart/recording_canvas.h"

namespace krv {
namespace {

using testing::DrawCall;
using testing::RecordingCanvas;

TEST(GridSpacing, TurnsRequestsIntoSpacings) {
  EXPECT_DOUBLE_EQ(GridSpacing(-10, 999), 99.9);
  EXPECT_DOUBLE_EQ(GridSpacing(0.2, 999), 0.2);
  EXPECT_EQ(GridSpacing(0, 999), 0);
  EXPECT_EQ(GridSpacing(-10, 0), 0);
  EXPECT_EQ(GridSpacing(-10, std::numeric_limits<double>::infinity()), 0);
}

TEST(GridSweep, RequestOfMinusTenOverAThousandGivesLinesEvery99Point9) {
  const std::vector<double> lines = GridLineValues({0, 999, GridSpacing(-10, 999), 1e-4});
  // The running sum overshoots 999, so the last line is the one near 899.1.
  ASSERT_EQ(lines.size(), 10u);
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(lines[i], 99.9 * static_cast<double>(i), 0.1);
    labels.push_back(IntegerPartLabel(lines[i]));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "99", "199", "299", "399", "499", "599", "699",
                                              "799", "899"}));
}

TEST(GridSweep, FindsTheMultiplesOfTheSpacing) {
  struct Case {
    const char* name;
    GridSweep sweep;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // The running sum passes just below 0 and just above it, and overshoots the high end.
      {"signed test finds negative multiples", {-20, 20, 10, 1e-4}, {-20, -10, 0, 0, 10}},
      {"absolute test finds only zero below it",
       {-20, 20, 10, 1e-4, QuotientRule::Absolute},
       {0, 0, 10}},
      {"lines not aligned with the low end", {-0.35, 0.35, 0.2, 1e-4}, {-0.2, 0, 0, 0.2}},
      {"empty range", {5, 5, 1, 1e-4}, {}},
      {"reversed range", {5, 1, 1, 1e-4}, {}},
      {"zero spacing", {0, 10, 0, 1e-4}, {}},
      {"not-a-number range", {std::nan(""), 1, 1, 1e-4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> lines = GridLineValues(c.sweep);
    ASSERT_EQ(lines.size(), c.expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i], c.expected[i], 1e-2);
  }
}

TEST(GridSweep, EndsWhenTheStepIsLostInRounding) {
  // Quotes that differ only in the 14th digit: 1e-4 of the range is far below the spacing of
  // doubles near the values, so the running value stops growing at once.
  const double low = 1234.5678901234;
  const double high = low + 4 * std::nextafter(low, 2e3) - 4 * low;
  const std::vector<double> lines = GridLineValues({low, high, (high - low) / 10, 1e-4});
  EXPECT_LE(lines.size(), 1u);
  // A step that survives but is shrunk by rounding still runs to the end of the range.
  const std::vector<double> shrunk = GridLineValues({1e6, 1e6 + 3e-6, 1e-6, 1e-4});
  EXPECT_FALSE(shrunk.empty());
  EXPECT_LE(shrunk.size(), 20002u);
}

TEST(GridSweep, RepeatedSweepsGiveTheLinesOfTheirOwnSettings) {
  // Settings that differ only in the rule, the step or the sign of a zero end, and more of them
  // than a paint uses, swept again in another order.
  std::vector<GridSweep> sweeps = {{-20, 20, 10, 1e-4},
                                   {-20, 20, 10, 1e-4, QuotientRule::Absolute},
                                   {-20, 20, 10, 1e-3},
                                   {0.0, 10, 5, 1e-4},
                                   {-0.0, 10, 5, 1e-4}};
  for (int i = 0; i < 10; ++i) sweeps.push_back({0, 100.0 + i, 7, 1e-4});
  std::vector<std::vector<double>> first;
  for (const GridSweep& sweep : sweeps) first.push_back(GridLineValues(sweep));
  EXPECT_EQ(first[0].size(), 5u);
  EXPECT_EQ(first[1].size(), 3u);
  EXPECT_FALSE(std::signbit(first[3].front()));
  EXPECT_TRUE(std::signbit(first[4].front()));
  for (int round = 0; round < 2; ++round) {
    for (std::size_t k = sweeps.size(); k-- > 0;) {
      SCOPED_TRACE(k);
      const std::vector<double> again = GridLineValues(sweeps[k]);
      ASSERT_EQ(again, first[k]);
      EXPECT_EQ(std::signbit(again.front()), std::signbit(first[k].front()));
    }
  }
}

TEST(LabelText, CutsValuesTowardZero) {
  EXPECT_EQ(IntegerPartLabel(199.8), "199");
  EXPECT_EQ(IntegerPartLabel(-0.4), "0");
  EXPECT_EQ(IntegerPartLabel(-10.9), "-10");
  EXPECT_EQ(HundredthsLabel(1.239), "1.23");
  EXPECT_EQ(HundredthsLabel(-0.004), "0");
}

// Labels cut to two decimals stay where they tell their lines apart; lines that would read the
// same get the fewest decimals that name every line differently from its neighbours.
TEST(LabelText, DistinctLabelsTellNeighbouringLinesApart) {
  struct Case {
    const char* name;
    GridSweep sweep;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"the cut labels differ", {0, 1, 0.1, 1e-4},
       {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}},
      {"lines 0.005 apart", {-0.0125, 0.0125, 0.005, 1e-4},
       {"-0.01", "-0.005", "0", "0.005", "0.01"}},
      {"a tenth of a small range", {-0.0117, 0.0117, 0.00234, 1e-4},
       {"-0.01", "-0.009", "-0.007", "-0.005", "-0.002", "0", "0.002", "0.005", "0.007",
        "0.009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sweep can meet one grid line twice (here the line at 0); it counts once.
    std::vector<double> lines;
    for (const double v : GridLineValues(c.sweep)) {
      if (lines.empty() || v - lines.back() > c.sweep.Spacing / 2) lines.push_back(v);
    }
    const LabelText label = DistinctLabels(c.sweep, HundredthsLabel);
    std::vector<std::string> labels;
    for (const double v : lines) labels.push_back(label(v));
    EXPECT_EQ(labels, c.labels);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A label that named its line apart already is kept.
      const bool clashed = (i > 0 && HundredthsLabel(lines[i]) == HundredthsLabel(lines[i - 1])) ||
                           (i + 1 < lines.size() &&
                            HundredthsLabel(lines[i]) == HundredthsLabel(lines[i + 1]));
      if (!clashed) EXPECT_EQ(labels[i], HundredthsLabel(lines[i])) << i;
    }
  }
  // A value that is no line of the sweep reads as the rule gives it.
  EXPECT_EQ(DistinctLabels({-0.0125, 0.0125, 0.005, 1e-4}, HundredthsLabel)(0.4567), "0.45");
}

TEST(XGrid, SkipsOverlappingLabelsButDrawsEveryLine) {
  RecordingCanvas canvas;
  canvas.SetFont(LabelFont());  // 6 pixels a character
  // 0 .. 10 over 100 pixels: lines every 10 pixels; labels "1000000" are 42 pixels wide.
  const PlotMapping m = InitMapping(100, 0, 200, 100, 0, 0, 10, 1);
  DrawXGrid(canvas, m, {0, 10, 1, 1e-4}, 0, 1,
            {{[](double v) { return IntegerPartLabel(v + 1000000); }, 6}});
  const auto lines = canvas.Segments(kGridColour);
  EXPECT_EQ(lines.size(), 10u);  // the running sum overshoots 10
  const std::vector<DrawCall> labels = canvas.Of(DrawCall::Kind::TextOut);
  // The first at 100 - 21 = 79 (right end 121); the next left end beyond 125 is the label at
  // 150 - 21 = 129 (x = 5, right end 171); the label at x = 9 starts at 169 and is skipped.
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].x, 79);
  EXPECT_EQ(labels[0].text, "1000000");
  EXPECT_EQ(labels[1].x, 129);
  EXPECT_EQ(labels[1].text, "1000005");
  EXPECT_EQ(labels[0].y, 106);
}

TEST(YGrid, PlacesLabelsLeftOfThePlotAndMeasuresTheWidest) {
  RecordingCanvas canvas;
  canvas.SetFont(LabelFont());
  const PlotMapping m = InitMapping(100, 0, 200, 100, 0, 0, 1, 10);
  const GridSweep sweep{0, 12, 5, 1e-4};
  DrawYGrid(canvas, m, sweep, 0, 1, IntegerPartLabel, 3);
  const std::vector<DrawCall> labels = canvas.Of(DrawCall::Kind::TextOut);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "0");
  EXPECT_EQ(labels[0].x, 100 - 3 - 6);
  EXPECT_EQ(labels[0].y, 100 - 6);
  EXPECT_EQ(labels[2].text, "10");
  EXPECT_EQ(labels[2].x, 100 - 3 - 12);
  EXPECT_EQ(labels[2].y, 0 - 6);  // the line is clamped onto the top pixel
  EXPECT_EQ(canvas.Segments(kGridColour).size(), 3u);
  canvas.SetFont(MeasuringFont());  // 9 pixels a character
  EXPECT_EQ(WidestLabel(canvas, {0, 12, 5, 1e-5}, IntegerPartLabel), 18);
}

}  // namespace
}  // namespace krv
