// The painters of the correlation windows (fine and coarse volatility, partial correlation) and
// of the variogram, checked on small fixed charts through a recording canvas.
#include <gtest/gtest.h>

#include "chart/chart_frame.h"
#include "chart/correlation_painter.h"
#include "chart/recording_canvas.h"
#include "chart/variogram_painter.h"
#include "chart/volatility_painter.h"

namespace krv {
namespace {

using testing::Count;
using testing::DrawCall;
using testing::RecordingCanvas;

// Correlations 0.5 at lag 0 and 0.1 elsewhere, differences 0 .. 0.2; y from -0.3 to 0.6.
// The plot spans x 232 .. 732 (12.5 pixels a lag) and y 45 .. 438 (436.67 pixels a unit).
VolatilityChart SmallVolatilityChart() {
  VolatilityChart chart;
  chart.YMin = -0.3;
  chart.YMax = 0.6;
  chart.Band = 0.2;
  for (int k = -20; k <= 20; ++k) chart.Correlations.push_back({double(k), k == 0 ? 0.5 : 0.1});
  for (int k = 0; k <= 20; ++k) chart.Differences.push_back({double(k), k * 0.01});
  return chart;
}

TEST(VolatilityPainter, DrawsBothCurvesTheBandAndTheGrid) {
  RecordingCanvas canvas;
  PaintVolatilityChart(canvas, SmallVolatilityChart());
  const auto correlation = canvas.Segments(kBlack);
  ASSERT_EQ(correlation.size(), 40u);
  EXPECT_EQ(correlation[0].x0, 232);
  EXPECT_EQ(correlation[19].x1, 482);  // lag 0
  EXPECT_EQ(correlation[19].y1, 88);  // 0.5 lies 0.8 above the bottom: at 438 - 349.3
  EXPECT_EQ(canvas.Segments(Rgb(0x953739)).size(), 20u);
  const auto band = canvas.Segments(Rgb(0x808080));
  ASSERT_EQ(band.size(), 2u);
  EXPECT_EQ(band[0].y0, 394);  // -0.2
  EXPECT_EQ(band[1].y0, 219);  // +0.2
  EXPECT_EQ(band[0].x0, 232);
  EXPECT_EQ(band[0].x1, 732);
  const std::vector<DrawCall> dots = canvas.Of(DrawCall::Kind::Ellipse);
  ASSERT_EQ(dots.size(), 41u + 21u);
  EXPECT_EQ(dots[0].rect.Width(), 4);  // blue, radius 2
  EXPECT_EQ(dots[0].brush.Colour, kBlue);
  EXPECT_EQ(dots[41].rect.Width(), 2);  // green, radius 1
  EXPECT_EQ(dots[41].pen.Colour, Rgb(0x008000));
  const std::vector<std::string> texts = canvas.Texts();
  EXPECT_EQ(texts[0], "lag");
  EXPECT_EQ(texts[1], "correlation");
  for (const char* label : {"-20", "-10", "0", "10", "-0.2", "0.2", "0.4"}) {
    EXPECT_GE(Count(texts, label), 1) << label;
  }
  EXPECT_EQ(Count(texts, kInsufficientVolatilityMessage), 0);
}

TEST(VolatilityPainter, DrawsAndLabelsTheLagGridAtEveryTenLagsFromEndToEnd) {
  RecordingCanvas canvas;
  PaintVolatilityChart(canvas, SmallVolatilityChart());
  std::vector<int> lines;
  for (const auto& segment : canvas.Segments(kGridColour)) {
    if (segment.x0 == segment.x1) lines.push_back(segment.x0);
  }
  // One line each at -20, -10, 0, 10 and 20: 12.5 pixels a lag from 232.
  EXPECT_EQ(lines, (std::vector<int>{232, 357, 482, 607, 732}));
  // The labels stand 6 pixels below the plot's bottom (438).
  std::vector<std::string> labels;
  for (const DrawCall& text : canvas.Of(DrawCall::Kind::TextOut)) {
    if (text.y == 444) labels.push_back(text.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"-20", "-10", "0", "10", "20"}));
}

TEST(VolatilityPainter, WritesTheMessageInRedOnWhite) {
  VolatilityChart chart = SmallVolatilityChart();
  chart.Insufficient = true;
  chart.Message = kInsufficientVolatilityMessage;
  RecordingCanvas canvas;
  PaintVolatilityChart(canvas, chart);
  const DrawCall message = canvas.Of(DrawCall::Kind::TextOut).back();
  EXPECT_EQ(message.text, "Unfortunately, insufficient lenght of data...");
  EXPECT_EQ(message.x, 242);
  EXPECT_EQ(message.y, 55);
  EXPECT_EQ(message.font.Colour, kRed);
  EXPECT_EQ(message.brush.Colour, kWhite);
}

// Ten lags with the band at +-0.5 and y from -0.5 to 1.
CorrelationChart SmallCorrelationChart() {
  CorrelationChart chart;
  chart.XMax = 10;
  chart.YMin = -0.5;
  chart.YMax = 1;
  chart.XGridStep = 5;
  chart.YGridStep = 0.15;
  chart.LabelDecimals = 3;
  chart.Band = 0.5;
  const double values[] = {1, 0.2, -0.4, 0.6, 0, 0, 0.3, -0.1, 0.2, 0.1};
  for (int k = 0; k < 10; ++k) chart.Points.push_back({double(k), values[k]});
  return chart;
}

TEST(CorrelationPainter, SizesTheMarginFromTheLabelsAndDrawsTheBand) {
  CorrelationSettings settings;
  settings.GraphType = GraphKind::Line;
  RecordingCanvas canvas;
  PaintCorrelationChart(canvas, SmallCorrelationChart(), settings);
  // The widest label, "-0.45", is five characters: 45 pixels in 12-point "Arial CE" with the
  // recording metrics, and the plot starts 55 pixels into the frame.
  const DrawCall fill = canvas.Of(DrawCall::Kind::FillRect)[0];
  EXPECT_EQ(fill.rect.Left, 192 + 45 + 10);
  const auto band = canvas.Segments(kBlue);
  ASSERT_EQ(band.size(), 2u);
  EXPECT_EQ(band[0].y0, 438);  // -h is the bottom of the range
  EXPECT_EQ(band[1].y0, 438 - 262);  // 262 pixels a unit
  const auto line = canvas.Segments(kCorrelationColour);
  ASSERT_EQ(line.size(), 9u);
  EXPECT_EQ(line[0].y0, 45);  // rho[0] = 1 at the top
  EXPECT_TRUE(canvas.Of(DrawCall::Kind::Ellipse).empty());
  for (const DrawCall& label : canvas.Of(DrawCall::Kind::TextOut)) {
    EXPECT_EQ(label.font.Name, "Courier New CE");
  }
  // y lines at the multiples of 0.15, which miss the range's bottom -0.5; zero is passed twice.
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"lag", "0", "5", "-0.45", "-0.3", "-0.15",
                                                       "0", "0", "0.15", "0.3", "0.45", "0.6",
                                                       "0.75", "0.9"}));
}

TEST(CorrelationPainter, SmoothsTheLineAndKeepsTheDotsOnThePoints) {
  CorrelationSettings settings;
  settings.GraphType = GraphKind::PointsAndLine;
  settings.DotRadius = 2;
  settings.SmoothingPosition = 50;
  RecordingCanvas canvas;
  PaintCorrelationChart(canvas, SmallCorrelationChart(), settings);
  const auto line = canvas.Segments(kCorrelationColour);
  const std::vector<DrawCall> dots = canvas.Of(DrawCall::Kind::Ellipse);
  ASSERT_EQ(line.size(), 9u);
  ASSERT_EQ(dots.size(), 10u);
  // Vertex 1 lies halfway between the first vertex and point 1's own pixel.
  const int point1 = dots[1].rect.Top + 2;
  EXPECT_EQ(line[0].y1, (45 + point1) / 2);
  EXPECT_EQ(dots[0].rect, (Rect{245, 43, 249, 47}));  // around (247, 45)
  EXPECT_EQ(dots[0].pen.Colour, kBlack);
  EXPECT_EQ(dots[0].brush.Colour, kWindowColour);
}

// Lags 1 .. 10 with V from 0.5 to 1.5.
VariogramChart SmallVariogramChart() {
  VariogramChart chart;
  chart.XMax = 10;
  chart.YMin = 0.5;
  chart.YMax = 1.5;
  chart.XGridStep = 3;
  chart.YGridStep = 0.1;
  chart.LabelDecimals = 3;
  const double values[] = {0.5, 0.8, 1.5, 1.1, 0.9, 1, 1.2, 0.7, 1.3, 1};
  for (int k = 1; k <= 10; ++k) chart.Points.push_back({double(k), values[k - 1]});
  return chart;
}

TEST(VariogramPainter, DrawsEachDotAfterTheLineThatReachesIt) {
  VariogramSettings settings;
  settings.SmoothingPosition = 0;
  RecordingCanvas canvas;
  PaintVariogramChart(canvas, SmallVariogramChart(), settings);
  const DrawCall fill = canvas.Of(DrawCall::Kind::FillRect)[0];
  const int left = fill.rect.Left, right = fill.rect.Right - 1;
  EXPECT_EQ(right, 196 + 549 - 21);
  const auto reference = canvas.Segments(kBlue);
  ASSERT_EQ(reference.size(), 1u);
  EXPECT_EQ(reference[0].x0, left);
  EXPECT_EQ(reference[0].x1, right);
  EXPECT_EQ(reference[0].y0, (45 + 432) / 2);  // v = 1 halfway up
  // The grey line and the dots alternate: the dot of a point right after its segment.
  std::vector<DrawCall::Kind> order;
  for (const DrawCall& call : canvas.calls) {
    if ((call.kind == DrawCall::Kind::LineTo && call.pen.Colour == kVariogramLineColour) ||
        call.kind == DrawCall::Kind::Ellipse) {
      order.push_back(call.kind);
    }
  }
  ASSERT_EQ(order.size(), 19u);
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]);
  const auto line = canvas.Segments(kVariogramLineColour);
  EXPECT_EQ(line[1].y1, 45);  // V = 1.5 at the top, joined exactly
  EXPECT_EQ(line[0].y0, 432);  // V = 0.5 at the bottom
  const std::vector<std::string> texts = canvas.Texts();
  EXPECT_EQ(texts[0], "lag");
  EXPECT_EQ(texts[1], "V");
  EXPECT_EQ(Count(texts, "3"), 1);
  EXPECT_EQ(Count(texts, "6"), 1);
  EXPECT_EQ(Count(texts, "9"), 1);
}

TEST(VariogramPainter, EndsOnARangeNarrowerThanTheRoundingOfItsValues) {
  // V within a few units in the last place of 1: a tenth of the range, swept in steps of 1e-4
  // of it, is far below the spacing of doubles near 1, so the running value stops growing.
  VariogramChart chart = SmallVariogramChart();
  chart.YMin = 1;
  chart.YMax = 1 + 4e-16;
  chart.YGridStep = 4e-17;
  for (ChartPoint& point : chart.Points) point.Y = 1 + (point.X > 5 ? 4e-16 : 0);
  RecordingCanvas canvas;
  PaintVariogramChart(canvas, chart, VariogramSettings{});
  EXPECT_EQ(canvas.Segments(kVariogramLineColour).size(), 9u);
  EXPECT_EQ(canvas.Of(DrawCall::Kind::Ellipse).size(), 10u);
}

TEST(VariogramPainter, LeavesOutTheReferenceLineAndTheDotsWhenAskedTo) {
  VariogramSettings settings;
  settings.ReferenceLine = false;
  settings.GraphType = GraphKind::Line;
  RecordingCanvas canvas;
  PaintVariogramChart(canvas, SmallVariogramChart(), settings);
  EXPECT_TRUE(canvas.Segments(kBlue).empty());
  EXPECT_TRUE(canvas.Of(DrawCall::Kind::Ellipse).empty());
  EXPECT_EQ(canvas.Segments(kVariogramLineColour).size(), 9u);
}

}  // namespace
}  // namespace krv
