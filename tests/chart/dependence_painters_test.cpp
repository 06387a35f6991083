// The painters of the R/S analysis window and the variance plot, checked on small fixed charts
// through a recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chart/chart_frame.h"
#include "chart/recording_canvas.h"
#include "chart/rs_painter.h"
#include "chart/variance_plot_painter.h"

namespace krv {
namespace {

using testing::Count;
using testing::DrawCall;
using testing::RecordingCanvas;

// Lengths 10, 20 (not usable), 50 and 100 over x 1 .. 2 and y 0 .. 1, with boundaries at 10 and
// 100. The log plot spans x 255 .. 731 and y 44 .. 293 (249 pixels a unit).
RsLogPlotData SmallLogPlot(RsChartMode mode) {
  RsLogPlotData chart;
  chart.Mode = mode;
  // The flag follows the mode, so one fixture serves the tests with and without a reference line.
  chart.DrawReference = mode != RsChartMode::LogRatio;
  chart.YTitle = "log(R/S)";
  chart.XMin = 1;
  chart.XMax = 2;
  chart.YMin = 0;
  chart.YMax = 1;
  // The fourth value is the height of the main line: 0.5 at length 10 lands on row 168, 1 at
  // length 100 on row 44. Length 20 carries 0 there, so a line that took it in would dip to the
  // bottom.
  chart.Lengths = {{10, 1, 0.4, 0.5, true},
                   {20, std::log10(20.0), 0.5, 0, false},
                   {50, std::log10(50.0), 0.7, 0.8, true},
                   {100, 2, 0.9, 1, true}};
  chart.Boundaries = {{1, 0.5}, {2, 1}};
  return chart;
}

// Band +-0.1 in a y range of +-0.2; the H plot spans x 255 .. 733 and y 354 .. 395.
RsHPlotData SmallHPlot() {
  RsHPlotData chart;
  chart.XMin = 1;
  chart.XMax = 2;
  chart.YMin = -0.2;
  chart.YMax = 0.2;
  chart.Band = 0.1;
  chart.ZeroLineXStart = 1;
  chart.ZeroLineXEnd = 2;
  // The middle value lies below YMin, so it has to be clamped. Rows follow 395 - (value + 0.2) /
  // 0.4 * 41, cut to whole pixels: 0.05 gives 369.4, so row 369.
  chart.Steps = {{1, 0.05}, {std::log10(50.0), -0.3}, {2, 0}};
  return chart;
}

TEST(RsPainter, DrawsTheValidLengthsTheReferenceAndTheBoundaries) {
  RecordingCanvas canvas;
  PaintRsCharts(canvas, SmallLogPlot(RsChartMode::LogRs), SmallHPlot(), 0.5);
  const auto main = canvas.Segments(kRsMainColour);
  ASSERT_EQ(main.size(), 2u);  // 10 -> 50 -> 100; 20 is left out
  EXPECT_EQ(main[0].x0, 255);
  EXPECT_EQ(main[0].y0, 168);  // 0.5: 293 - 124.5
  EXPECT_EQ(main[1].x1, 731);
  EXPECT_EQ(main[1].y1, 44);
  EXPECT_EQ(canvas.Segments(kRsReferenceColour).size(), 3u);  // every length
  const std::vector<DrawCall> circles = canvas.Of(DrawCall::Kind::Ellipse);
  ASSERT_EQ(circles.size(), 2u);
  // The box reaches 3 pixels to each side of (255, 168), the pixel of the boundary at x 1, y 0.5.
  EXPECT_EQ(circles[0].rect, (Rect{252, 165, 258, 171}));
  EXPECT_EQ(circles[0].pen.Colour, kBlue);
  EXPECT_EQ(circles[0].brush.Style, BrushStyle::Clear);
  // The circle at 100 is drawn before the line reaches it.
  std::size_t lastCircle = 0, lastMainLine = 0;
  // Both indices end at the last match, so the check asks for a main segment after the last
  // circle. With no main line its index stays 0 and the check fails.
  for (std::size_t i = 0; i < canvas.calls.size(); ++i) {
    if (canvas.calls[i].kind == DrawCall::Kind::Ellipse) lastCircle = i;
    if (canvas.calls[i].kind == DrawCall::Kind::LineTo &&
        canvas.calls[i].pen.Colour == kRsMainColour) {
      lastMainLine = i;
    }
  }
  EXPECT_LT(lastCircle, lastMainLine);
  const std::vector<std::string> texts = canvas.Texts();
  EXPECT_EQ(texts[0], "log(n)");
  EXPECT_EQ(texts[1], "log(R/S)");
  // The x axis shows a logarithm and its length: 1.5 goes with 31, as 10^1.5 = 31.6 is cut, not
  // rounded.
  for (const char* label : {"1", "10", "1.5", "31", "0.2", "0.8"}) {
    EXPECT_EQ(Count(texts, label), 1) << label;
  }
}

TEST(RsPainter, LeavesOutTheReferenceInTheRatioMode) {
  RecordingCanvas canvas;
  // The lengths and their validity are the same as in LogRs mode, so the main line keeps its two
  // segments.
  PaintRsCharts(canvas, SmallLogPlot(RsChartMode::LogRatio), SmallHPlot(), 0.5);
  EXPECT_TRUE(canvas.Segments(kRsReferenceColour).empty());
  EXPECT_EQ(canvas.Segments(kRsMainColour).size(), 2u);
}

TEST(RsPainter, DrawsTheBandAndTheStepLineOfTheHPlot) {
  RecordingCanvas canvas;
  PaintRsCharts(canvas, SmallLogPlot(RsChartMode::LogRs), SmallHPlot(), 0.5);
  const std::vector<DrawCall> fills = canvas.Of(DrawCall::Kind::FillRect);
  // The background is found by its colour, so its place among the fills does not matter. The
  // ASSERT_NE has to precede the dereference, because find_if returns the end when nothing
  // matches.
  const auto rose = std::find_if(fills.begin(), fills.end(), [](const DrawCall& call) {
    return call.brush.Colour == Rgb(0xFFEEEE);
  });
  ASSERT_NE(rose, fills.end());
  EXPECT_EQ(rose->rect, (Rect{255, 352, 734, 398}));
  // One light green row per pixel from -u (row 384) up to just below +u (row 364).
  const auto band = canvas.Segments(Rgb(0xEEFFEE));
  ASSERT_EQ(band.size(), 20u);
  EXPECT_EQ(band.front().y0, 384);
  EXPECT_EQ(band.back().y0, 365);
  const auto steps = canvas.Segments(kRsDifferenceColour);
  // Three points make two stairs, each a horizontal and then a vertical segment; the last one
  // rises to 0 at x 2, pixel 733.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].pen.Width, 2);
  EXPECT_EQ(steps[0].y0, 369);  // 0.05
  EXPECT_EQ(steps[0].y1, 369);  // across at the old value
  EXPECT_EQ(steps[1].y1, 395);  // then down to -0.3, clamped onto the bottom
  EXPECT_EQ(steps[3].x1, 733);
}

TEST(RsPainter, DrawsOnlyTheFramesBeforeTheCalculation) {
  RecordingCanvas canvas;
  // Default-constructed data stands for the state before a calculation: no background or band may
  // be filled and no title or label written.
  PaintRsCharts(canvas, RsLogPlotData{}, RsHPlotData{}, 0.46);
  EXPECT_TRUE(canvas.Of(DrawCall::Kind::FillRect).empty());
  EXPECT_TRUE(canvas.Texts().empty());
}

TEST(VariancePlotPainter, DrawsTheDotsTheReferenceLineAndTheLabels) {
  VariancePlotChartData chart;
  chart.Range = 100;
  chart.XMin = std::log10(2.0);
  chart.XMax = 2;
  chart.YMin = -2;
  chart.YMax = 0;
  for (int m : {2, 5, 20, 100}) {
    // The height is minus the logarithm of the size, so the dots fall on a line of slope -1 and m
    // = 100 lands in the bottom right corner.
    chart.Dots.push_back({m, std::log10(double(m)), -std::log10(double(m))});
  }
  chart.HasReferenceLine = true;
  chart.LineStartX = std::log10(2.0);
  chart.LineStartY = -0.3;
  chart.LineEndX = 2;
  chart.LineEndY = -2;
  RecordingCanvas canvas;
  PaintVariancePlot(canvas, chart, 0.5, 1);
  // The plot spans x 232 .. 732 and y 45 .. 438.
  const auto reference = canvas.Segments(kVarianceReferenceColour);
  ASSERT_EQ(reference.size(), 1u);
  EXPECT_EQ(reference[0].x0, 232);
  EXPECT_EQ(reference[0].x1, 732);
  EXPECT_EQ(reference[0].y1, 438);
  const std::vector<DrawCall> dots = canvas.Of(DrawCall::Kind::Ellipse);
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_EQ(dots[0].rect.Width(), 2);
  // The last argument of the painter is the reach of a dot to each side of its centre, here (732,
  // 438): 1 gives a width of 2, and 2 gives 4 below.
  EXPECT_EQ(dots[3].rect, (Rect{731, 437, 733, 439}));
  EXPECT_EQ(dots[3].brush.Colour, kWindowColour);
  const std::vector<std::string> texts = canvas.Texts();
  EXPECT_EQ(texts[0], "sample size");
  EXPECT_EQ(texts[1], "log10(variance)");
  for (const char* label : {"3", "10", "31", "-2", "-1", "-0.2"}) {
    EXPECT_EQ(Count(texts, label), 1) << label;
  }
  // The end points of the line stay set, so the flag alone has to suppress it. A fresh canvas
  // keeps the first painting out of the counts.
  chart.HasReferenceLine = false;
  RecordingCanvas quotes;
  PaintVariancePlot(quotes, chart, 0.5, 2);
  EXPECT_TRUE(quotes.Segments(kVarianceReferenceColour).empty());
  EXPECT_EQ(quotes.Of(DrawCall::Kind::Ellipse)[0].rect.Width(), 4);
}

}  // namespace
}  // namespace krv
