/*
 * Checks how a simulated series becomes two charts, returns above and quotes below, and how the
 * reversed range bar picks the last step shown. A series needs its returns in Z and then
 * BuildPricePath before BuildSimulationCharts has anything to show; without that the charts stay
 * invisible. The Failed flag keeps the charts but adds a message to both.
 */
#include "chart/simulation_chart_data.h"

#include <gtest/gtest.h>

namespace krv {
namespace {

// A generated series of length 8 with known returns and quotes.
SimulatedSeries SmallSeries() {
  SimulatedSeries series(16);
  // The large first return lifts the quote from 100 to 150 at t = 1. The charts start at t = 2, so
  // a range that wrongly took in step 1 would show 0.5 or 150. The literals are doubles, so they
  // survive the trip through long double exactly.
  const long double z[] = {0, 0.5, -0.01, 0.02, 0.03, -0.04, 0.01, 0, 0.02};
  for (int t = 0; t <= 8; ++t) series.Z[t] = z[t];
  BuildPricePath(series, 8);
  return series;
}

TEST(SimulationCharts, ShowTheSeriesFromTheSecondStepToTheRangeEnd) {
  const SimulatedSeries series = SmallSeries();
  const SimulationCharts charts = BuildSimulationCharts(series, 5, 500);
  ASSERT_TRUE(charts.Visible);
  EXPECT_EQ(charts.Returns.Values, (std::vector<double>{-0.01, 0.02, 0.03, -0.04}));
  EXPECT_EQ(charts.Returns.XMin, 2);
  EXPECT_EQ(charts.Returns.XMax, 5);
  EXPECT_EQ(charts.Returns.YMin, -0.04);
  EXPECT_EQ(charts.Returns.YMax, 0.03);
  ASSERT_EQ(charts.Quotes.Values.size(), 4u);
  EXPECT_DOUBLE_EQ(charts.Quotes.Values[0], 150 * 0.99);
  // The quotes run 148.5, 151.47, 156.01 and then 149.77 after the fall of 4 %, so the first one
  // shown is also the lowest.
  EXPECT_DOUBLE_EQ(charts.Quotes.YMax, 150 * 0.99 * 1.02 * 1.03);
  EXPECT_DOUBLE_EQ(charts.Quotes.YMin, 150 * 0.99);
  EXPECT_EQ(charts.Returns.GridXRequest, 500);
  EXPECT_EQ(charts.Returns.GridYRequest, -10);
  EXPECT_FALSE(charts.Returns.ShowMessage);
}

TEST(SimulationCharts, PlaceTheirAreasInsideTheFrames) {
  const SimulationCharts charts = BuildSimulationCharts(SmallSeries(), 8, 200);
  const Rect upper = charts.Returns.PlotArea, lower = charts.Quotes.PlotArea;
  EXPECT_EQ(upper.Left, 232);
  EXPECT_EQ(upper.Top, 45);
  EXPECT_EQ(upper.Right, 732);
  EXPECT_EQ(upper.Bottom, 192);
  EXPECT_EQ(lower.Top, 284);
  EXPECT_EQ(lower.Bottom, 436);
  EXPECT_EQ(charts.Returns.AxisCaptionTop, 216);
  EXPECT_EQ(charts.Returns.Curve.Blue, 68);
  EXPECT_EQ(charts.Quotes.Curve.Red, 68);
}

TEST(SimulationCharts, HandleFlatSeriesRangeEndsAndFailures) {
  SimulatedSeries flat(16);
  BuildPricePath(flat, 8);  // all returns 0, every quote 100
  const SimulationCharts flatCharts = BuildSimulationCharts(flat, 8, 500);
  // The substitute range is centred on zero, not on the flat quote of 100.
  EXPECT_EQ(flatCharts.Quotes.YMin, -0.1);
  EXPECT_EQ(flatCharts.Quotes.YMax, 0.1);

  SimulatedSeries series = SmallSeries();
  // A range end past the series is cut to its length of 8, which leaves t = 2 .. 8.
  EXPECT_EQ(BuildSimulationCharts(series, 1000, 500).Returns.Values.size(), 7u);
  series.Failed = true;
  const SimulationCharts failed = BuildSimulationCharts(series, 8, 500);
  for (const SimulationChartData* chart : {&failed.Returns, &failed.Quotes}) {
    EXPECT_TRUE(chart->ShowMessage);
    EXPECT_EQ(chart->Message, "Bad parameters... (try decrease)");
    EXPECT_EQ(chart->MessageLeft, chart->PlotArea.Left + 10);
    EXPECT_EQ(chart->MessageTop, chart->PlotArea.Top + 30);
  }

  EXPECT_FALSE(BuildSimulationCharts(SimulatedSeries(16), 8, 500).Visible);
}

TEST(SimulationRangeBar, ShowsTheWholeSeriesUntilTheThumbMoves) {
  SimulationRangeBar bar;
  EXPECT_EQ(bar.RangeEnd(), 1000);
  bar.FitToLength(4000);
  EXPECT_EQ(bar.RangeEnd(), 4000);
  // The bar runs backwards: the thumb at its maximum gives the shortest range, 10. Fitting to 50
  // then pulls the thumb from 4000 back to the new maximum, so the range stays 10.
  bar.Position = bar.Maximum;
  EXPECT_EQ(bar.RangeEnd(), 10);
  bar.FitToLength(50);
  EXPECT_EQ(bar.Position, 50);
  EXPECT_EQ(bar.RangeEnd(), 10);
}

}  // namespace
}  // namespace krv
