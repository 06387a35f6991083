/*
 * Checks the scroll bars, default settings, chart ranges and export of the variogram, where V is
 * indexed by lag and the first usable entry is V[1]. ComputeVariogram supplies V, and the chart
 * and the export each read it directly for as many lags as are asked for. The expected values are
 * recomputed from V by simple loops, and a pair-by-pair computation confirms V itself through the
 * export.
 */
#include "chart/variogram_chart_data.h"

#include <gtest/gtest.h>

#include "core/reference_comparison.h"
#include "export_compare.h"
#include "core/extreme_series.h"
#include "core/variogram_reference.h"

namespace krv::testing {
namespace {

Variogram Compute(const std::vector<double>& quotes, Interpretation interpretation) {
  return ComputeVariogram(quotes, interpretation, nullptr).value();
}

TEST(VariogramChartData, SetsUpTheScrollBarsFromTheQuoteCount) {
  struct Case {
    int quotes;
    ScrollRange grid, range;
    int r;
  };
  // Each maximum is a tenth of the quote count, rounded down. The range bar is reversed, so the
  // lags shown are minimum + maximum - position: 33 + 100 - 83 = 50 for 1000 quotes and 62 + 186 -
  // 155 = 93 for 1860. With 49 quotes the maximum is 4, so the usual grid minimum of 5 has to drop
  // to 4.
  const Case cases[] = {{1000, {5, 100, 33}, {33, 100, 83}, 50},
                        {1860, {5, 186, 62}, {62, 186, 155}, 93},
                        {49999, {5, 4999, 1666}, {1666, 4999, 4165}, 2500},
                        // Fewer than 50 quotes: the bars shrink instead of inverting.
                        {49, {4, 4, 4}, {1, 4, 2}, 3},
                        {20, {2, 2, 2}, {1, 2, 2}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quotes);
    const VariogramScrollBars bars = VariogramScrollBarsFor(c.quotes);
    EXPECT_EQ(bars.Grid.Min, c.grid.Min);
    EXPECT_EQ(bars.Grid.Max, c.grid.Max);
    EXPECT_EQ(bars.Grid.Position, c.grid.Position);
    EXPECT_EQ(bars.Range.Min, c.range.Min);
    EXPECT_EQ(bars.Range.Max, c.range.Max);
    EXPECT_EQ(bars.Range.Position, c.range.Position);
    const VariogramSettings settings = DefaultVariogramSettings(c.quotes);
    EXPECT_EQ(settings.Range, c.r);
    EXPECT_EQ(settings.GridStep, c.grid.Position);
    // The reversed bar: its left end shows the most lags, its right end the fewest.
    EXPECT_EQ(ReversedValue(bars.Range, bars.Range.Min), bars.Range.Max);
    EXPECT_EQ(ReversedValue(bars.Range, bars.Range.Max), bars.Range.Min);
  }
  const VariogramSettings settings = DefaultVariogramSettings(1000);
  EXPECT_EQ(settings.DataInterpretation, Interpretation::AbsoluteReturn);
  EXPECT_EQ(settings.GraphType, GraphKind::PointsAndLine);
  EXPECT_EQ(settings.DotRadius, 2);
  EXPECT_TRUE(settings.ReferenceLine);
  EXPECT_EQ(settings.SmoothingPosition, 50);
}

TEST(VariogramChartData, RangesOverTheShownLags) {
  const Variogram variogram = Compute(RandomWalkQuotes(1000, 1), Interpretation::Return);
  const VariogramChart chart = BuildVariogramChart(variogram, 50, 33);
  ASSERT_EQ(chart.Points.size(), 50u);
  EXPECT_EQ(chart.XMin, 1);
  EXPECT_EQ(chart.XMax, 50);
  EXPECT_EQ(chart.XGridStep, 33);
  // The range starts from lag 1 because V[0] is not part of the chart, so point k - 1 holds lag k.
  double low = variogram.V[1], high = variogram.V[1];
  for (int k = 1; k <= 50; ++k) {
    EXPECT_EQ(chart.Points[k - 1].X, k);
    EXPECT_EQ(chart.Points[k - 1].Y, variogram.V[k]);
    low = std::min(low, variogram.V[k]);
    high = std::max(high, variogram.V[k]);
  }
  EXPECT_EQ(chart.YMin, low);
  EXPECT_EQ(chart.YMax, high);
  EXPECT_DOUBLE_EQ(chart.YGridStep, (high - low) / 10);
  EXPECT_EQ(chart.LabelDecimals, LabelDecimals(high));
  EXPECT_EQ(chart.ReferenceLevel, 1);
  // Asking for more lags than exist is not an error: 1000 quotes give 100 lags, so the request for
  // 1000 is cut to 100.
  EXPECT_EQ(BuildVariogramChart(variogram, 1000, 0).Points.size(), 100u);
}

TEST(VariogramChartData, DrawsAFlatSeriesOnATenthAroundZero) {
  const VariogramChart chart =
      BuildVariogramChart(Compute(ConstantQuotes(100), Interpretation::Quote), 5, 5);
  // Constant quotes leave no spread between the lowest and highest V, so the y range is replaced
  // and the grid step, a tenth of the range, does not become zero.
  EXPECT_EQ(chart.YMin, -0.1);
  EXPECT_EQ(chart.YMax, 0.1);
  EXPECT_EQ(chart.LabelDecimals, 4);
}

TEST(VariogramChartData, ExportsOneLinePerLagWithTheReferenceValue) {
  const Variogram variogram = Compute(RandomWalkQuotes(400, 2), Interpretation::AbsoluteReturn);
  const ExportFile file = BuildVariogramExport(variogram, 17);
  EXPECT_EQ(file.Name, "variogram.prn");
  EXPECT_EQ(file.Header, "lag  V  reference_line");
  // The 17 lags asked for lie below the limit of 40 that 400 quotes allow, so no cut applies here.
  ASSERT_EQ(file.Rows.size(), 17u);
  for (std::size_t i = 0; i < file.Rows.size(); ++i) {
    ASSERT_EQ(file.Rows[i].size(), 3u);
    EXPECT_EQ(file.Rows[i][0], i + 1.0);
    EXPECT_EQ(file.Rows[i][1], variogram.V[i + 1]);
    EXPECT_EQ(file.Rows[i][2], 1.0);
  }
  // One line for the header and one for each of the 17 lags.
  EXPECT_EQ(ExportLines(RenderExport(file)).size(), 18u);
}

TEST(VariogramChartData, ExportMatchesThePairByPairComputation) {
  for (const char* name : {"dax.txt", "cac.txt"})
    for (Interpretation interpretation :
         {Interpretation::Quote, Interpretation::Return, Interpretation::SquaredReturn,
          Interpretation::AbsoluteReturn}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(int(interpretation)));
      const std::vector<double> quotes = ExampleQuotes(name);
      const Variogram fast = Compute(quotes, interpretation);
      // The copy keeps each other field of the fast result, and V alone is replaced, so a
      // difference in the export can come from V and nothing else. The plain V must use the same
      // indexing, with lag 1 at V[1], because the export reads it that way.
      Variogram plain = fast;
      plain.V = reference::PlainVariogram(quotes, interpretation);
      // The comparison covers the largest lag allowed and not just the default range.
      const int range = VariogramMaxLag(static_cast<int>(quotes.size()));
      ExpectSameExport(RenderExport(BuildVariogramExport(fast, range)),
                         RenderExport(BuildVariogramExport(plain, range)));
    }
}

}  // namespace
}  // namespace krv::testing
