/*
 * Checks the scroll bars, chart data and export of the variance plot, which shows log10 of the
 * variance against log10 of the block size m. Quotes pass through ComputeVariancePlot, then
 * BuildVariancePlotChart with a largest block size, then BuildVariancePlotExport, which reads the
 * finished chart. Plain quotes get two columns; the three return interpretations also get a
 * reference line of slope -1 and a third column for it.
 */
#include "chart/variance_plot_chart_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/export_compare.h"
#include "core/analysis_series.h"
#include "core/variance_reference.h"

namespace krv {
namespace {

// Takes the value without checking for an error, so callers must pass quotes that
// ComputeVariancePlot accepts.
VariancePlot Plot(const std::vector<double>& quotes, Interpretation interpretation) {
  return ComputeVariancePlot(quotes, interpretation).value();
}

TEST(VariancePlotChartData, ScrollBarsAsSetUp) {
  struct Case {
    int quotes, gridMaximum, gridPosition, rangeMaximum, rangePosition, range;
  };
  // The grid maximum is 100 log10(Q / 2) rounded down: for 150 quotes log10 75 = 1.875 gives 187.
  // The range bar is reversed, so a position stands for minimum + maximum - position: for 1000
  // quotes 10 + 500 - 310 = 200.
  const Case cases[] = {
      {1000, 269, 200, 500, 310, 200},  // R about 0.2 Q
      {20, 100, 100, 10, 10, 10},       // Q/2 = 10: the grid position is clamped to its maximum
      {150, 187, 187, 75, 55, 30},
      {0, 12, 12, 10, 10, 10},  // no quotes: both bars stay at their minimums
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quotes);
    const VarianceScrollBars bars = VarianceScrollBarsFor(c.quotes);
    EXPECT_EQ(bars.GridMinimum, 12);
    EXPECT_EQ(bars.GridMaximum, c.gridMaximum);
    EXPECT_EQ(bars.GridPosition, c.gridPosition);
    EXPECT_EQ(bars.RangeMinimum, 10);
    EXPECT_EQ(bars.RangeMaximum, c.rangeMaximum);
    EXPECT_EQ(bars.RangePosition, c.rangePosition);
    EXPECT_EQ(bars.RangeAt(bars.RangePosition), c.range);
    EXPECT_EQ(bars.RangeAt(bars.RangeMaximum), 10);  // thumb fully right: block sizes 2 .. 10
  }
}

TEST(VariancePlotChartData, QuotesHaveNoReferenceLineAndTwoColumns) {
  const VariancePlotChartData chart = BuildVariancePlotChart(
      Plot(testing::RandomWalkQuotes(1000, 30), Interpretation::Quote), 200);
  EXPECT_FALSE(chart.HasReferenceLine);
  // Block sizes start at 2, because a logarithm of 1 would put a point at x = 0 with no averaging;
  // sizes 2 .. 200 make 199 dots.
  ASSERT_EQ(chart.Dots.size(), 199u);
  EXPECT_DOUBLE_EQ(chart.XMin, std::log10(2.0));
  EXPECT_DOUBLE_EQ(chart.XMax, std::log10(200.0));
  EXPECT_GE(chart.Dots.back().Y, chart.YMin);  // the point at m = R lies inside the y range
  EXPECT_LE(chart.Dots.back().Y, chart.YMax);
  const ExportFile file = BuildVariancePlotExport(chart);
  EXPECT_EQ(file.Name, "variance_plot.prn");
  EXPECT_EQ(file.Header, "log10(sample_size)  log10(variance)");
  ASSERT_EQ(file.Rows.size(), 199u);
  EXPECT_EQ(file.Rows[0], (std::vector<double>{std::log10(2.0), chart.Dots[0].Y}));
}

TEST(VariancePlotChartData, ReferenceLineEndsAreFoundInHundredthSteps) {
  for (Interpretation interpretation :
       {Interpretation::Return, Interpretation::SquaredReturn, Interpretation::AbsoluteReturn}) {
    const VariancePlot plot = Plot(testing::RandomWalkQuotes(1000, 31), interpretation);
    const VariancePlotChartData chart = BuildVariancePlotChart(plot, 200);
    ASSERT_TRUE(chart.HasReferenceLine);
    const double c = ReferenceIntercept(plot);
    // The x range is log10 200 - log10 2 = 2, so a step is 0.02. The line starts at the first step
    // where c - x no longer exceeds YMax. With c = 0 and YMax = -0.5 the start moves from 0.301 by
    // ten steps to 0.501, where y = -0.501; one step earlier, y = -0.481 is still too high.
    const double step = (chart.XMax - chart.XMin) / 100;
    EXPECT_EQ(chart.Intercept, c);
    EXPECT_LE(chart.LineStartY, chart.YMax);
    EXPECT_EQ(chart.LineStartY, c - chart.LineStartX);
    if (chart.LineStartX > chart.XMin) {
      EXPECT_GT(c - (chart.LineStartX - step), chart.YMax - 1e-12);
    }
    EXPECT_GE(chart.LineEndY, chart.YMin);
    // The right end works the same way towards the left: unless it stayed at XMax, one more step
    // would drop the line below YMin. The 1e-12 allows for rounding in the repeated steps.
    if (chart.LineEndX < chart.XMax) {
      EXPECT_LT(c - (chart.LineEndX + step), chart.YMin + 1e-12);
    }
    const ExportFile file = BuildVariancePlotExport(chart);
    EXPECT_EQ(file.Header, "log10(sample_size)  log10(variance)  reference_line");
    ASSERT_EQ(file.Rows.size(), 199u);
    for (const std::vector<double>& row : file.Rows) {
      ASSERT_EQ(row.size(), 3u);
      EXPECT_NEAR(row[2], c - row[0], 1e-12);  // L(m) lies on the line of slope -1
    }
  }
}

TEST(VariancePlotChartData, ConstantSeriesGiveATenthAroundZeroAndAFiniteLine) {
  // Equal quotes have zero returns and zero variance, whose logarithm is minus infinity. The range
  // and the 29 line values for m = 2 .. 30 must still be finite.
  const VariancePlotChartData chart =
      BuildVariancePlotChart(Plot(std::vector<double>(60, 3.0), Interpretation::Return), 30);
  EXPECT_EQ(chart.YMin, -0.1);
  EXPECT_EQ(chart.YMax, 0.1);
  ASSERT_EQ(chart.ReferenceValues.size(), 29u);
  for (double value : chart.ReferenceValues) EXPECT_TRUE(std::isfinite(value));
}

TEST(VariancePlotChartData, ExportsMatchThoseOfThePlainTranscription) {
  for (const std::vector<double>& quotes :
       {testing::RandomWalkQuotes(1500, 32, 2e14, 0.02), testing::ExampleQuotes("dax.txt")}) {
    // The range is the one the bar shows at its initial thumb position, and both sides must use
    // the same one or their rows would not line up.
    const int range =
        VarianceScrollBarsFor(static_cast<int>(quotes.size()))
            .RangeAt(VarianceScrollBarsFor(static_cast<int>(quotes.size())).RangePosition);
    for (Interpretation interpretation :
         {Interpretation::Quote, Interpretation::Return, Interpretation::SquaredReturn,
          Interpretation::AbsoluteReturn}) {
      const ExportFile fast =
          BuildVariancePlotExport(BuildVariancePlotChart(Plot(quotes, interpretation), range));
      const ExportFile plain = BuildVariancePlotExport(
          BuildVariancePlotChart(reference::PlainVariancePlot(quotes, interpretation), range));
      testing::ExpectSameExport(RenderExport(fast), RenderExport(plain));
    }
  }
}

}  // namespace
}  // namespace krv
