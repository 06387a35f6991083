/*
 * Runs one table of estimates, computed from seeded noise, through the chart builder, the export
 * builder and the painter, and checks that the three agree. Expected values are read from the
 * table itself, so no estimate is pinned to a number. The charts built for the range and slope
 * checks are the ones painted at the end, on a canvas that records its calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "chart/long_memory_chart_data.h"
#include "chart/long_memory_painter.h"
#include "recording_canvas.h"

namespace krv {
namespace {

// The fixed seed makes runs repeatable, but the standard leaves the algorithm of
// normal_distribution open, so the values can differ between standard libraries.
LongMemoryTable TableOfNoise() {
  std::mt19937_64 generator(11);
  std::normal_distribution<double> normal;
  std::vector<double> x(3000);
  for (double& v : x) v = normal(generator);
  return ComputeLongMemoryTableOfSeries(x, LongMemorySettings{}, {}).value();
}

// The chart holds the estimators' points and lines within its ranges, and the export lists
// them with the fitted line's value at each point.
TEST(LongMemoryChart, ShowsAndExportsTheFittedPoints) {
  const LongMemoryTable table = TableOfNoise();
  const LongMemoryChart fluctuation = BuildLongMemoryChart(table, LongMemoryChartKind::Fluctuation);
  // Stops the test here on a wrong count, because the lines below index both series.
  ASSERT_EQ(fluctuation.Series.size(), 2u);
  EXPECT_EQ(fluctuation.Series[0].Points.size(), table.Dfa1.BoxSizes.size());
  EXPECT_EQ(fluctuation.Series[1].Slope, table.Dfa2.Slope);
  for (const LongMemoryChartSeries& series : fluctuation.Series)
    for (const ChartPoint& p : series.Points) {
      // Strict comparisons: a point lying exactly on the border of the range fails.
      EXPECT_TRUE(fluctuation.XMin < p.X && p.X < fluctuation.XMax);
      EXPECT_TRUE(fluctuation.YMin < p.Y && p.Y < fluctuation.YMax);
    }
  const ExportFile dfa = BuildLongMemoryExport(table, LongMemoryChartKind::Fluctuation);
  EXPECT_EQ(dfa.Name, "long_memory.prn");
  EXPECT_EQ(dfa.Header, "order  log(s)  log(F)  fit");
  ASSERT_EQ(dfa.Rows.size(), table.Dfa1.BoxSizes.size() + table.Dfa2.BoxSizes.size());
  const std::vector<double>& last = dfa.Rows.back();
  // Rows of order 1 come first, so the last row belongs to order 2 and its last box size.
  EXPECT_EQ(last[0], 2);
  EXPECT_EQ(last[1], std::log(static_cast<double>(table.Dfa2.BoxSizes.back())));
  EXPECT_EQ(last[2], table.Dfa2.LogFluctuation.back());
  EXPECT_DOUBLE_EQ(last[3], table.Dfa2.Intercept + table.Dfa2.Slope * last[1]);

  const LongMemoryChart periodogram = BuildLongMemoryChart(table, LongMemoryChartKind::Periodogram);
  ASSERT_EQ(periodogram.Series.size(), 1u);
  EXPECT_EQ(periodogram.Series[0].Slope, -table.Gph.D);
  const ExportFile gph = BuildLongMemoryExport(table, LongMemoryChartKind::Periodogram);
  ASSERT_EQ(gph.Rows.size(), table.Gph.Regressor.size());
  // These rows have no order column, so the fit is at index 2, not 3 as above.
  EXPECT_DOUBLE_EQ(gph.Rows[0][2], table.Gph.Intercept - table.Gph.D * table.Gph.Regressor[0]);

  // One dot per point and a legend per series.
  for (const LongMemoryChart* chart : {&fluctuation, &periodogram}) {
    testing::RecordingCanvas canvas;
    PaintLongMemoryChart(canvas, *chart);
    std::size_t points = 0;
    for (const LongMemoryChartSeries& series : chart->Series) points += series.Points.size();
    // An exact count, so an ellipse drawn for anything but a point would fail.
    EXPECT_EQ(canvas.Of(testing::DrawCall::Kind::Ellipse).size(), points);
    const std::vector<std::string> texts = canvas.Texts();
    for (const LongMemoryChartSeries& series : chart->Series)
      EXPECT_NE(std::find(texts.begin(), texts.end(), series.Label), texts.end());
  }
}

}  // namespace
}  // namespace krv
