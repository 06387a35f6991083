// Every analysis of this folder, on data at the limits of what the loader accepts, gives finite
// numbers in its chart and its export file, never NAN or INF.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/correlation_chart_data.h"
#include "chart/variogram_chart_data.h"
#include "chart/volatility_chart_data.h"
#include "core/extreme_series.h"

namespace krv::testing {
namespace {

constexpr Interpretation kInterpretations[] = {
    Interpretation::Quote, Interpretation::Return, Interpretation::SquaredReturn,
    Interpretation::AbsoluteReturn};

// Checks the export twice: the text for the spellings of non-finite numbers, and the values
// against a bound on their magnitude.
void ExpectFiniteExport(const ExportFile& file, double bound) {
  const std::string text = RenderExport(file);
  EXPECT_EQ(text.find("NAN"), std::string::npos) << text;
  EXPECT_EQ(text.find("INF"), std::string::npos) << text;
  // Column 0 is skipped because it holds the row's position, such as the lag, which may exceed the
  // bound. A NaN fails here too, since a comparison with it is false.
  for (const std::vector<double>& row : file.Rows)
    for (std::size_t i = 1; i < row.size(); ++i) EXPECT_LE(std::fabs(row[i]), bound) << text;
}

TEST(ExtremeData, GivesFiniteChartsAndExports) {
  for (const NamedQuotes& series : ExtremeQuotes()) {
    SCOPED_TRACE(series.name);
    const int count = static_cast<int>(series.quotes.size());
    for (Interpretation interpretation : kInterpretations) {
      SCOPED_TRACE(int(interpretation));
      const Variogram variogram =
          ComputeVariogram(series.quotes, interpretation, nullptr).value();
      // A standardised variogram is at most 2 M / (M - 1) times... bounded by the pairs' spread;
      // 1e3 is far above anything but a fault.
      ExpectFiniteExport(BuildVariogramExport(variogram, VariogramMaxLag(count)), 1e3);
      const VariogramChart chart = BuildVariogramChart(variogram, VariogramMaxLag(count), 5);
      EXPECT_TRUE(std::isfinite(chart.YMin) && std::isfinite(chart.YMax));
      // The comparison is strict because an axis whose ends coincide has no height to scale by.
      EXPECT_LT(chart.YMin, chart.YMax);

      CorrelationAnalysis analysis;
      // The partner is a random walk of equal length, so the mixed choices pair extreme quotes
      // with ordinary ones. The quotes are set first, then interpreted, then correlated.
      ASSERT_TRUE(analysis.SetupData(series.quotes, RandomWalkQuotes(count, 1)).ok());
      analysis.Interpret(interpretation);
      ASSERT_TRUE(analysis.ComputeCorrelations(nullptr).ok());
      // One computation serves all four choices; SetChoice selects which result the chart shows,
      // so it comes before the chart is built.
      for (CorrelationChoice choice :
           {CorrelationChoice::OneToOne, CorrelationChoice::TwoToOne,
            CorrelationChoice::OneToTwo, CorrelationChoice::TwoToTwo}) {
        analysis.SetChoice(choice);
        // A correlation is at most 1 in magnitude; the extra 1e-12 leaves room for rounding.
        ExpectFiniteExport(BuildCorrelationExport(analysis, analysis.LagCount(choice)), 1 + 1e-12);
        const CorrelationChart correlationChart = BuildCorrelationChart(analysis, 10, 100);
        EXPECT_TRUE(std::isfinite(correlationChart.YMin) && std::isfinite(correlationChart.YMax));
      }
    }
    for (int blockSize = MinBlockSize; blockSize <= MaxBlockSize; ++blockSize) {
      // Each block size starts from a new analysis, so no result of the previous size can carry
      // over.
      VolatilityAnalysis analysis;
      ASSERT_TRUE(analysis.SetupData(series.quotes).ok());
      ASSERT_TRUE(analysis.ComputeVolatilityCorrelations(blockSize).ok());
      const Result<ExportFile> file = BuildVolatilityExport(analysis);
      // An export that cannot be built is accepted and its check skipped, but the chart limits
      // below have to be finite in either case.
      if (file.ok()) ExpectFiniteExport(*file, 4);
      const VolatilityChart chart = BuildVolatilityChart(analysis);
      EXPECT_TRUE(std::isfinite(chart.YMin) && std::isfinite(chart.YMax));
    }
  }
}

}  // namespace
}  // namespace krv::testing
