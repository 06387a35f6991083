/*
 * Checks the export and chart of the correlations between fine and coarse volatilities at lags -20
 * .. 20. SetupData must come before ComputeVolatilityCorrelations; the builders then read the
 * correlations and differences from the analysis. Too little data is not a failure of the
 * computation: it shows up later, as an error from the export and a message on the chart.
 */
#include "chart/volatility_chart_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/reference_comparison.h"
#include "core/extreme_series.h"

namespace krv::testing {
namespace {

VolatilityAnalysis Computed(const std::vector<double>& quotes, int blockSize) {
  VolatilityAnalysis analysis;
  EXPECT_TRUE(analysis.SetupData(quotes).ok());
  EXPECT_TRUE(analysis.ComputeVolatilityCorrelations(blockSize).ok());
  return analysis;
}

TEST(VolatilityChartData, ExportsFortyOneLagsWithDifferencesFromLagZeroOn) {
  const VolatilityAnalysis analysis = Computed(ExampleQuotes("dax.txt"), 5);
  const Result<ExportFile> file = BuildVolatilityExport(analysis);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->Name, "fine_coarse_volatilities.prn");
  const std::vector<std::string> lines = ExportLines(RenderExport(*file));
  ASSERT_EQ(lines.size(), 42u);
  EXPECT_EQ(lines[0], "lag  lower_ci upper_ci correlation difference");
  // The half width of the band, about 0.1016, is the same at each lag.
  const double h = 1.96 / std::sqrt(372.0);
  for (int k = -20; k <= 20; ++k) {
    SCOPED_TRACE(k);
    const std::vector<double> fields = ExportFields(lines[k + 21]);
    ASSERT_EQ(fields.size(), k < 0 ? 4u : 5u);
    EXPECT_EQ(fields[0], k);
    EXPECT_NEAR(fields[1], -h, 1e-14);
    EXPECT_NEAR(fields[2], h, 1e-14);
    EXPECT_NEAR(fields[3], analysis.CorrelationAtLag(k), 1e-14);
    if (k >= 0) {
      EXPECT_NEAR(fields[4], analysis.Difference(k), 1e-14);
    }
  }
  EXPECT_EQ(ExportFields(lines[21])[4], 0.0);  // D[0]
}

TEST(VolatilityChartData, WritesNoFileAndShowsTheMessageWhenInsufficient) {
  // One block of 20 quotes is too little to correlate. Computed still expects success from both
  // steps, so callers must look at the result of the export or at Insufficient. The chart stays
  // drawable, with zero correlations and a band of 1.96, which is 1.96 / sqrt(1).
  const VolatilityAnalysis analysis = Computed(RandomWalkQuotes(20, 1), 20);
  const Result<ExportFile> file = BuildVolatilityExport(analysis);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(), "Unfortunately, insufficient lenght of data...");
  const VolatilityChart chart = BuildVolatilityChart(analysis);
  EXPECT_TRUE(chart.Insufficient);
  EXPECT_EQ(chart.Message, "Unfortunately, insufficient lenght of data...");
  EXPECT_EQ(chart.Band, 1.96);
  EXPECT_EQ(chart.YMin, -1.96);
  EXPECT_EQ(chart.YMax, 1.96);
  for (const ChartPoint& p : chart.Correlations) EXPECT_EQ(p.Y, 0.0);
}

TEST(VolatilityChartData, RangesOverBandCorrelationsAndDifferences) {
  const VolatilityAnalysis analysis = Computed(RandomWalkQuotes(300, 2), 3);
  const VolatilityChart chart = BuildVolatilityChart(analysis);
  ASSERT_EQ(chart.Correlations.size(), 41u);
  ASSERT_EQ(chart.Differences.size(), 21u);
  EXPECT_FALSE(chart.Insufficient);
  EXPECT_TRUE(chart.Message.empty());
  // The band starts the range, so its lines stay visible even when all values are smaller.
  // Correlations are stored at lag + 20 and differences at the lag itself. Difference 0 can be
  // left out of the loop, since 0 lies inside the band.
  double low = -chart.Band, high = chart.Band;
  for (int k = -20; k <= 20; ++k) {
    EXPECT_EQ(chart.Correlations[k + 20].X, k);
    EXPECT_EQ(chart.Correlations[k + 20].Y, analysis.CorrelationAtLag(k));
    low = std::min(low, analysis.CorrelationAtLag(k));
    high = std::max(high, analysis.CorrelationAtLag(k));
  }
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(chart.Differences[k].Y, analysis.Difference(k));
    low = std::min(low, analysis.Difference(k));
    high = std::max(high, analysis.Difference(k));
  }
  EXPECT_EQ(chart.YMin, low);
  EXPECT_EQ(chart.YMax, high);
  EXPECT_EQ(chart.XMin, -20);
  EXPECT_EQ(chart.XMax, 20);
  EXPECT_EQ(chart.XGridStep, 10);
  EXPECT_EQ(chart.YGridStep, 0.2);
  EXPECT_EQ(chart.LabelDecimals, 1);
}

}  // namespace
}  // namespace krv::testing
