/*
 * Checks what the correlation window shows and exports: scroll bar limits, default settings, chart
 * ranges, titles and rows. The Computed helper takes quotes through the whole analysis, after
 * which SetChoice picks one of the four correlations without a new computation. The chart and
 * export builders then read the chosen one. The last test compares the exported values with a
 * separate lag-by-lag reference.
 */
#include "chart/correlation_chart_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/correlation_reference.h"
#include "core/number_format.h"
#include "core/reference_comparison.h"
#include "export_compare.h"
#include "core/extreme_series.h"

namespace krv::testing {
namespace {

// The order must match the `arrays` list in the last test, which is indexed with the same i.
constexpr CorrelationChoice kChoices[] = {CorrelationChoice::OneToOne,
                                           CorrelationChoice::TwoToOne,
                                           CorrelationChoice::OneToTwo,
                                           CorrelationChoice::TwoToTwo};

// Interpret has to come between SetupData and ComputeCorrelations, as the correlations are taken
// over the interpreted quotes. An empty q2 leaves a single data set. EXPECT is used because the
// function returns a value.
CorrelationAnalysis Computed(const std::vector<double>& q1, const std::vector<double>& q2,
                              Interpretation interpretation = Interpretation::SquaredReturn) {
  CorrelationAnalysis analysis;
  EXPECT_TRUE(analysis.SetupData(q1, q2).ok());
  analysis.Interpret(interpretation);
  EXPECT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
  return analysis;
}

TEST(CorrelationChartData, ShowsTenLagsOfTwentyQuotes) {
  const CorrelationAnalysis analysis = Computed(RandomWalkQuotes(20, 1), {});
  const CorrelationScrollBars bars = CorrelationScrollBarsFor(analysis);
  // 20 quotes give 20 / 2 = 10 lags, which is also the minimum, so the range bar has a single
  // position.
  EXPECT_EQ(bars.Range.Min, 10);
  EXPECT_EQ(bars.Range.Max, 10);
  EXPECT_EQ(bars.Grid.Max, 20);
  EXPECT_EQ(bars.Grid.Position, 20);
  const CorrelationSettings settings = DefaultCorrelationSettings(analysis);
  EXPECT_EQ(settings.Range, 10);
  EXPECT_EQ(settings.GridStep, 20);
  EXPECT_EQ(settings.GraphType, GraphKind::Line);
  EXPECT_EQ(settings.DotRadius, 1);
  EXPECT_EQ(settings.SmoothingPosition, 0);

  const std::vector<std::string> lines =
      ExportLines(RenderExport(BuildCorrelationExport(analysis, settings.Range)));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "lag  autocorrelation  lower_ci  upper_ci");
  // The band is 1.96 / sqrt(N), here about 0.438. The lower limit is the same text with a minus
  // sign, so both must be formatted alike.
  const std::string h = FormatGeneral(1.96 / std::sqrt(20.0));
  EXPECT_EQ(lines[1], "0  1  -" + h + "  " + h);
}

TEST(CorrelationChartData, StartsWithAllLagsAndTheGridAtAHundred) {
  // The lengths differ on purpose. The first set on its own has 500 / 2 = 250 lags, while every
  // choice that involves the second is limited to 300 / 2 = 150.
  CorrelationAnalysis analysis = Computed(RandomWalkQuotes(500, 2), RandomWalkQuotes(300, 3));
  struct Case {
    CorrelationChoice choice;
    int lags;
    const char* title;
    int lowerBar, upperBar;
    const char* header;
  };
  const Case cases[] = {
      {CorrelationChoice::OneToOne, 250, "Autocorrelation", 1, 1,
       "lag  autocorrelation  lower_ci  upper_ci"},
      {CorrelationChoice::TwoToOne, 150, "Lagged Correlation", 1, 2,
       "lag  lagged_correlation  lower_ci  upper_ci"},
      {CorrelationChoice::OneToTwo, 150, "Lagged Correlation", 2, 1,
       "lag  lagged_correlation  lower_ci  upper_ci"},
      {CorrelationChoice::TwoToTwo, 150, "Autocorrelation", 2, 2,
       "lag  autocorrelation  lower_ci  upper_ci"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    analysis.SetChoice(c.choice);
    const CorrelationSettings settings = DefaultCorrelationSettings(analysis);
    EXPECT_EQ(settings.Range, c.lags);
    // The grid starts at 100 here, but at 20 in the test above, where the bar ends at 20.
    EXPECT_EQ(settings.GridStep, 100);
    const CorrelationChart chart = BuildCorrelationChart(analysis, settings.Range, 100);
    EXPECT_EQ(chart.Title, c.title);
    EXPECT_EQ(chart.LowerBarDataSet, c.lowerBar);
    EXPECT_EQ(chart.UpperBarDataSet, c.upperBar);
    EXPECT_EQ(chart.Points.size(), static_cast<std::size_t>(c.lags));
    EXPECT_EQ(BuildCorrelationExport(analysis, settings.Range).Header, c.header);
    EXPECT_EQ(BuildCorrelationExport(analysis, settings.Range).Rows.size(),
              static_cast<std::size_t>(c.lags));
  }
}

TEST(CorrelationChartData, RangesOverTheBandAndTheShownValues) {
  CorrelationAnalysis analysis = Computed(RandomWalkQuotes(400, 4), RandomWalkQuotes(400, 5),
                                           Interpretation::Return);
  analysis.SetChoice(CorrelationChoice::TwoToOne);
  const CorrelationChart chart = BuildCorrelationChart(analysis, 30, 7);
  // A span is only a view of values held by `analysis`, so `analysis` must outlive it.
  const std::span<const double> rho = analysis.Correlations(CorrelationChoice::TwoToOne);
  const double h = 1.96 / std::sqrt(400.0);
  // Starting from the band keeps both of its lines, at about +-0.098, inside the plot even when
  // all shown values are smaller. Only the 30 shown lags count, not the later ones.
  double low = -h, high = h;
  for (int k = 0; k < 30; ++k) low = std::min(low, rho[k]), high = std::max(high, rho[k]);
  EXPECT_EQ(chart.Band, h);
  EXPECT_EQ(chart.YMin, low);
  EXPECT_EQ(chart.YMax, high);
  EXPECT_DOUBLE_EQ(chart.YGridStep, (high - low) / 10);
  EXPECT_EQ(chart.XMin, 0);
  EXPECT_EQ(chart.XMax, 30);
  EXPECT_EQ(chart.XGridStep, 7);
  // A lagged correlation is not 1 at lag 0 in general, so the value is compared with the computed
  // one.
  EXPECT_EQ(chart.LagZeroValue, rho[0]);
  EXPECT_EQ(chart.LabelDecimals, LabelDecimals(high));

  // An autocorrelation tops out at 1 (lag 0): three decimals.
  analysis.SetChoice(CorrelationChoice::OneToOne);
  EXPECT_EQ(BuildCorrelationChart(analysis, 30, 7).YMax, 1);
  EXPECT_EQ(BuildCorrelationChart(analysis, 30, 7).LabelDecimals, 3);
}

TEST(CorrelationChartData, ExportMatchesTheLagByLagComputation) {
  const std::vector<double> dax = ExampleQuotes("dax.txt"), cac = ExampleQuotes("cac.txt");
  for (Interpretation interpretation :
       {Interpretation::Quote, Interpretation::Return, Interpretation::SquaredReturn,
        Interpretation::AbsoluteReturn}) {
    CorrelationAnalysis analysis = Computed(dax, cac, interpretation);
    const reference::PlainCorrelations plain =
        reference::PlainCorrelationPasses(dax, cac, interpretation);
    // Pointers into `plain`, in the order of kChoices.
    const std::vector<double>* arrays[] = {&plain.rho11, &plain.rho21, &plain.rho12, &plain.rho22};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::to_string(int(interpretation)) + " " + std::to_string(i));
      analysis.SetChoice(kChoices[i]);
      const ExportFile fast = BuildCorrelationExport(analysis, 930);
      // Name and header are taken from the export under test, so only the rows are really compared
      // here. Their number comes from the reference array, which for 1860 quotes should match the
      // 930 lags asked for.
      ExportFile expected{fast.Name, fast.Header, {}};
      const double h = 1.96 / std::sqrt(1860.0);
      for (std::size_t k = 0; k < arrays[i]->size(); ++k)
        expected.Rows.push_back({double(k), (*arrays[i])[k], -h, h});
      ExpectSameExport(RenderExport(fast), RenderExport(expected));
    }
  }
}

}  // namespace
}  // namespace krv::testing
