#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "chart/fitted_volatility_chart_data.h"
#include "chart/chart_frame.h"
#include "chart/fitted_volatility_painter.h"
#include "recording_canvas.h"

namespace krv::testing {
namespace {

ConditionalVolatility Fixture() {
  return {{0.01, -0.03, 0.002, -0.004}, {0.012, 0.011, 0.02, 0.016}};
}

VolatilityForecast ForecastFixture() { return {{0.015, 0.014}, true, 0.01}; }

// The forecast with its Value-at-Risk: quantiles of the return at 1 % and 5 %.
VolatilityForecast ValueAtRiskFixture() {
  VolatilityForecast forecast = ForecastFixture();
  forecast.Quantile1 = {-0.035, -0.032};
  forecast.Quantile5 = {-0.025, -0.023};
  return forecast;
}

TEST(FittedVolatilityChart, SpansTheSampleAndTheForecastFromZeroToTheLargestValue) {
  const FittedVolatilityChart chart = BuildFittedVolatilityChart(Fixture(), ForecastFixture());
  EXPECT_EQ(chart.XMin, 1);
  EXPECT_EQ(chart.XMax, 6);
  EXPECT_EQ(chart.YMin, 0);
  EXPECT_EQ(chart.YMax, 0.03);
  EXPECT_EQ(chart.LastReturn, 4);
  EXPECT_EQ(chart.RecentStart, 1);  // four times the two steps reach before the first return
  EXPECT_EQ(chart.XGridStep, 0.3);
  EXPECT_EQ(chart.RecentGridStep, 2);  // a quarter of the 5 steps, rounded up to a whole step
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
  EXPECT_EQ(recent.RecentGridStep, 3);
}

// The recent plot's grid lines and labels fall on whole steps; with the quotes' dates the x labels
// name the date a return ends at, and the forecast steps "+k".
TEST(FittedVolatilityPainter, LabelsTheRecentPlotOnWholeStepsAndWithDates) {
  ConditionalVolatility fitted{std::vector<double>(1000, 0.01), std::vector<double>(1000, 0.01)};
  VolatilityForecast forecast{std::vector<double>(20, 0.012), true, 0.01};
  std::vector<CalendarDate> dates;
  for (int i = 0; i <= 1000; ++i) dates.push_back({2000 + i / 336, 1 + i / 28 % 12, 1 + i % 28});
  const Rect bevel{16, 246, 16 + 1028, 246 + 310};
  const auto xLabels = [&bevel](const FittedVolatilityChart& chart) {
    RecordingCanvas canvas;
    PaintFittedVolatilityChart(canvas, chart, bevel);
    std::vector<DrawCall> labels;
    for (const DrawCall& call : canvas.Of(DrawCall::Kind::TextOut)) {
      if (call.font.Size == 8 && call.y > bevel.Bottom - 45 && call.y < bevel.Bottom - 17) {
        labels.push_back(call);
      }
    }
    return labels;
  };
  const FittedVolatilityChart plain = BuildFittedVolatilityChart(fitted, forecast);
  EXPECT_EQ(plain.RecentStart, 921);
  EXPECT_EQ(plain.RecentGridStep, 25);  // 99 steps in about quarters
  std::vector<std::string> recentLabels;
  for (const DrawCall& label : xLabels(plain)) {
    if (label.x > bevel.Right - kRecentPlotWidth - 40) recentLabels.push_back(label.text);
  }
  EXPECT_EQ(recentLabels, (std::vector<std::string>{"925", "950", "975", "1000"}));

  const FittedVolatilityChart dated = BuildFittedVolatilityChart(fitted, forecast, dates);
  ASSERT_EQ(dated.Dates.size(), 1001u);
  const LabelText label = FittedVolatilityXLabel(dated);
  EXPECT_EQ(label(99.95), FormatIsoDate(dates[99]));  // return 99 ends at quote 99
  EXPECT_EQ(label(1000), FormatIsoDate(dates[1000]));
  EXPECT_EQ(label(1020), "+20");
  EXPECT_EQ(FittedVolatilityXLabel(plain)(99.95), "99");
  // The painted labels are those texts.
  std::vector<std::string> texts;
  for (const DrawCall& call : xLabels(dated)) texts.push_back(call.text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), FormatIsoDate(dates[99]));
  EXPECT_NE(std::find(texts.begin(), texts.end(), FormatIsoDate(dates[925])), texts.end());
  // Dates for only part of the quotes are no dates.
  EXPECT_TRUE(BuildFittedVolatilityChart(fitted, forecast, std::span(dates).first(500))
                  .Dates.empty());
}

// The legend names each line in its colour on white, each readable at a contrast of 3:1 or more.
TEST(FittedVolatilityPainter, EveryLegendEntryStandsOutFromWhite) {
  const auto luminance = [](RgbColour colour) {
    const auto channel = [](int value) {
      const double c = value / 255.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.Red) + 0.7152 * channel(colour.Green) + 0.0722 * channel(colour.Blue);
  };
  RecordingCanvas canvas;
  PaintFittedVolatilityChart(canvas, BuildFittedVolatilityChart(Fixture(), ValueAtRiskFixture()),
                             Rect{10, 10, 510, 310});
  int entries = 0;
  for (const DrawCall& call : canvas.Of(DrawCall::Kind::TextOut)) {
    if (call.text != "|r(t)|" && call.text != "sqrt(h(t))" && call.text != "forecast" &&
        call.text != "VaR 1 %" && call.text != "VaR 5 %") {
      continue;
    }
    ++entries;
    EXPECT_EQ(call.brush.Colour, kWhite);
    EXPECT_GE(1.05 / (luminance(call.font.Colour) + 0.05), 3.0) << call.text;
  }
  EXPECT_EQ(entries, 5);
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
  // Without quantiles there is no Value-at-Risk to draw or name.
  EXPECT_TRUE(chart.ValueAtRisk1.empty());
  EXPECT_EQ(Count(texts, "VaR 1 %"), 0);
}

// The losses at 1 % and 5 % run over the forecast's steps in the recent plot, above the forecast
// volatility, and the y axis reaches the largest of them.
TEST(FittedVolatilityPainter, DrawsTheValueAtRiskOverTheForecastSteps) {
  const FittedVolatilityChart chart = BuildFittedVolatilityChart(Fixture(), ValueAtRiskFixture());
  ASSERT_EQ(chart.ValueAtRisk1.size(), 2u);
  EXPECT_EQ(chart.ValueAtRisk1[0].X, 5);
  EXPECT_EQ(chart.ValueAtRisk1[0].Y, 0.035);
  EXPECT_EQ(chart.ValueAtRisk5[1].X, 6);
  EXPECT_EQ(chart.ValueAtRisk5[1].Y, 0.023);
  EXPECT_EQ(chart.YMax, 0.035);
  RecordingCanvas canvas;
  PaintFittedVolatilityChart(canvas, chart, Rect{10, 10, 510, 310});
  const auto forecast = canvas.Segments(kForecastColour);
  const auto loss1 = canvas.Segments(kValueAtRisk1Colour);
  const auto loss5 = canvas.Segments(kValueAtRisk5Colour);
  ASSERT_EQ(loss1.size(), 1u);
  ASSERT_EQ(loss5.size(), 1u);
  // Screen y grows downwards: the 1 % loss lies above the 5 % one, both above the forecast.
  EXPECT_LT(loss1[0].y0, loss5[0].y0);
  EXPECT_LT(loss5[0].y1, forecast.back().y1);
  EXPECT_EQ(loss1[0].x1, forecast.back().x1);
  const std::vector<std::string> texts = canvas.Texts();
  EXPECT_EQ(Count(texts, "VaR 1 %"), 1);
  EXPECT_EQ(Count(texts, "VaR 5 %"), 1);
}

}  // namespace
}  // namespace krv::testing
