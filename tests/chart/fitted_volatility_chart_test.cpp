#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart/fitted_volatility_chart_data.h"
#include "chart/fitted_volatility_painter.h"
#include "recording_canvas.h"

namespace krv::testing {
namespace {

ConditionalVolatility Fixture() {
  return {{0.01, -0.03, 0.002, -0.004}, {0.012, 0.011, 0.02, 0.016}};
}

VolatilityForecast ForecastFixture() { return {{0.015, 0.014}, true, 0.01}; }

TEST(FittedVolatilityChart, SpansTheSampleAndTheForecastFromZeroToTheLargestValue) {
  const FittedVolatilityChart chart = BuildFittedVolatilityChart(Fixture(), ForecastFixture());
  EXPECT_EQ(chart.XMin, 1);
  EXPECT_EQ(chart.XMax, 6);
  EXPECT_EQ(chart.YMin, 0);
  EXPECT_EQ(chart.YMax, 0.03);
  EXPECT_EQ(chart.LastReturn, 4);
  EXPECT_EQ(chart.RecentStart, 1);  // four times the two steps reach before the first return
  EXPECT_EQ(chart.XGridStep, 0.3);
  EXPECT_EQ(chart.RecentGridStep, 1.25);
  ASSERT_EQ(chart.AbsoluteReturns.size(), 4u);
  EXPECT_EQ(chart.AbsoluteReturns[1].Y, 0.03);
  EXPECT_EQ(chart.StandardDeviations[3].Y, 0.016);
  // The forecast continues the fitted line from its last point.
  ASSERT_EQ(chart.Forecast.size(), 3u);
  EXPECT_EQ(chart.Forecast[0].X, 4);
  EXPECT_EQ(chart.Forecast[0].Y, 0.016);
  EXPECT_EQ(chart.Forecast[2].X, 6);
  EXPECT_EQ(chart.Forecast[2].Y, 0.014);

  const FittedVolatilityChart flat =
      BuildFittedVolatilityChart({{0, 0}, {0, 0}}, VolatilityForecast{});
  EXPECT_EQ(flat.YMax, 0.1);
  EXPECT_TRUE(flat.Forecast.empty());
  EXPECT_EQ(flat.XMax, flat.LastReturn);

  // A long sample: the recent plot keeps the last 4K returns.
  ConditionalVolatility longer{std::vector<double>(1000, 0.01), std::vector<double>(1000, 0.01)};
  const FittedVolatilityChart recent = BuildFittedVolatilityChart(longer, ForecastFixture());
  EXPECT_EQ(recent.RecentStart, 993);
  EXPECT_EQ(recent.XMax, 1002);
}

TEST(FittedVolatilityChart, ExportsHoldTheNumbersTheChartDraws) {
  const ExportFile fit = BuildVolatilityFitExport(Fixture());
  EXPECT_EQ(fit.Name, "volatility_fit.prn");
  EXPECT_EQ(fit.Header, "t  abs_return  conditional_sd");
  ASSERT_EQ(fit.Rows.size(), 4u);
  EXPECT_EQ(fit.Rows[1], (std::vector<double>{2, 0.03, 0.011}));
  const ExportFile forecast = BuildVolatilityForecastExport(ForecastFixture());
  EXPECT_EQ(forecast.Name, "volatility_forecast.prn");
  EXPECT_EQ(forecast.Header, "k  forecast_sd");
  EXPECT_EQ(forecast.Rows, (std::vector<std::vector<double>>{{1, 0.015}, {2, 0.014}}));
}

TEST(FittedVolatilityPainter, DrawsTheForecastRightOfTheSampleWithALegend) {
  const FittedVolatilityChart chart = BuildFittedVolatilityChart(Fixture(), ForecastFixture());
  RecordingCanvas canvas;
  const Rect bevel{10, 10, 510, 310};
  PaintFittedVolatilityChart(canvas, chart, bevel);
  const auto fitted = canvas.Segments(kFittedDeviationColour);
  const auto forecast = canvas.Segments(kForecastColour);
  ASSERT_FALSE(fitted.empty());
  ASSERT_EQ(forecast.size(), 2u);
  EXPECT_FALSE(canvas.Segments(kAbsoluteReturnColour).empty());
  // The red line starts where the blue one of the recent plot ends and runs right.
  EXPECT_EQ(forecast.front().x0, fitted.back().x1);
  EXPECT_EQ(forecast.front().y0, fitted.back().y1);
  EXPECT_GT(forecast.back().x1, forecast.front().x0);
  for (const auto& segment : fitted) {
    EXPECT_GE(segment.x0, bevel.Left);
    EXPECT_LT(segment.x1, bevel.Right);
    EXPECT_GT(segment.y1, bevel.Top);
    EXPECT_LT(segment.y1, bevel.Bottom);
  }
  const std::vector<std::string> texts = canvas.Texts();
  for (const char* text : {"t", "volatility", "|r(t)|", "sqrt(h(t))", "forecast"}) {
    EXPECT_EQ(Count(texts, text), 1) << text;
  }
}

}  // namespace
}  // namespace krv::testing
