/*
 * Paints two small charts on a canvas that records each drawing call, then reads the calls back by
 * colour or kind to check positions, texts and fonts. SmallCharts sets the plot areas, ranges and
 * values directly, so the expected pixels follow from simple arithmetic and do not depend on a
 * simulation. The remaining tests cover charts that are not yet visible and values that are not
 * finite.
 */
#include "chart/simulation_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/chart_frame.h"
#include "chart/recording_canvas.h"

namespace krv {
namespace {

using testing::DrawCall;
using testing::RecordingCanvas;

// The two curves need different colours, because the tests pick out the segments of a curve by its
// colour.
constexpr RgbColour kReturnsColour = Rgb(0x000044);
constexpr RgbColour kQuotesColour = Rgb(0x440000);

// Five points t = 2 .. 6 in each chart; the returns have a gap at t = 5, the quotes failed.
SimulationCharts SmallCharts() {
  SimulationCharts charts;
  charts.Visible = true;
  const auto chart = [](const Rect& frame, RgbColour colour) {
    SimulationChartData data;
    data.Frame = frame;
    data.PlotArea = {frame.Left + 40, frame.Top + 20, frame.Right - 21, frame.Bottom - 41};
    data.AxisCaptionTop = frame.Bottom - 17;
    data.XMin = 2;
    data.XMax = 6;
    data.YMin = 1;
    data.YMax = 5;
    data.GridXRequest = 2;
    data.Curve = colour;
    data.MessageLeft = data.PlotArea.Left + 10;
    data.MessageTop = data.PlotArea.Top + 30;
    return data;
  };
  charts.Returns = chart(kReturnsChartFrame, kReturnsColour);
  charts.Returns.Values = {1, 3, 2, std::numeric_limits<double>::quiet_NaN(), 5};
  charts.Quotes = chart(kQuotesChartFrame, kQuotesColour);
  charts.Quotes.Values = {1, 2, 3, 4, 5};
  // The message does not replace the curve: the quotes are still expected to give their four
  // segments.
  charts.Quotes.ShowMessage = true;
  charts.Quotes.Message = "Bad parameters... (try decrease)";
  return charts;
}

TEST(SimulationPainter, DrawsBothCurvesInTheirPlotAreas) {
  RecordingCanvas canvas;
  PaintSimulationCharts(canvas, SmallCharts());
  // Returns: x 232 .. 732 (125 pixels a step), y 45 .. 192.
  const auto returns = canvas.Segments(kReturnsColour);
  ASSERT_EQ(returns.size(), 2u);  // 1 -> 3 -> 2, then the gap; 5 stands alone
  EXPECT_EQ(returns[0].x0, 232);
  // The value 1 equals YMin and lands on the bottom edge, 192, since pixel rows grow downwards.
  // Two steps of 125 pixels bring the second segment to 232 + 250 = 482.
  EXPECT_EQ(returns[0].y0, 192);
  EXPECT_EQ(returns[1].x1, 482);
  const auto quotes = canvas.Segments(kQuotesColour);
  ASSERT_EQ(quotes.size(), 4u);
  EXPECT_EQ(quotes[0].y0, 264 + 213 - 41);
  EXPECT_EQ(quotes[3].x1, 732);
  EXPECT_EQ(quotes[3].y1, 264 + 20);
  // x labels at the multiples of 2 only; the y lines carry none.
  const std::vector<std::string> texts = canvas.Texts();
  // The captions of both frames come first, then the labels of each chart, and the message last.
  // The multiple 6 lies on the right edge and gets no label.
  EXPECT_EQ(texts, (std::vector<std::string>{"Z", "t", "X", "t", "n", "2", "4", "n", "2", "4",
                                             "Bad parameters... (try decrease)"}));
  EXPECT_GT(canvas.Segments(kGridColour).size(), 8u);
}

TEST(SimulationPainter, WritesTheFailureMessageInRedOnWhite) {
  RecordingCanvas canvas;
  PaintSimulationCharts(canvas, SmallCharts());
  // The message is the last text written, so back() finds it. Its place is the corner of the lower
  // plot area, 232 and 284, plus the offsets 10 and 30.
  const DrawCall message = canvas.Of(DrawCall::Kind::TextOut).back();
  EXPECT_EQ(message.x, 242);
  EXPECT_EQ(message.y, 314);
  EXPECT_EQ(message.font.Colour, kRed);
  EXPECT_EQ(message.font.Size, 16);
  EXPECT_EQ(message.font.Name, "Courier");
  EXPECT_EQ(message.brush.Colour, kWhite);
  EXPECT_EQ(canvas.CurrentFont(), LabelFont());  // restored afterwards
}

TEST(SimulationPainter, DrawsOnlyTheFramesBeforeTheFirstGeneration) {
  RecordingCanvas canvas;
  // A default SimulationCharts is not visible, so the captions appear but no plot area is filled.
  PaintSimulationCharts(canvas, SimulationCharts{});
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"Z", "t", "X", "t"}));
  EXPECT_TRUE(canvas.Of(DrawCall::Kind::FillRect).empty());
}

TEST(SimulationPainter, KeepsCoordinatesFiniteForValuesBeyondAnyRange) {
  SimulationCharts charts = SmallCharts();
  const double inf = std::numeric_limits<double>::infinity();
  charts.Quotes.Values = {1, inf, -inf, 1e308, std::nan("")};
  // The range itself is infinite, so plain scaling would divide infinity by infinity and give NaN.
  // Converting NaN or a huge double to an integer is undefined in C++, so each recorded end must
  // already lie within the plot area.
  charts.Quotes.YMin = -inf;
  charts.Quotes.YMax = inf;
  RecordingCanvas canvas;
  PaintSimulationCharts(canvas, charts);
  for (const auto& segment : canvas.Segments(kQuotesColour)) {
    EXPECT_GE(segment.y1, 264 + 20);
    EXPECT_LE(segment.y1, 264 + 213 - 41);
  }
}

}  // namespace
}  // namespace krv
