#include "chart/frequency_distribution_painter.h"

#include <gtest/gtest.h>

#include "chart/chart_frame.h"
#include "chart/recording_canvas.h"

namespace krv {
namespace {

using testing::DrawCall;
using testing::RecordingCanvas;

// Five sections of width 0.4 over -1 .. 1; the value 0 lies at section coordinate 2.5.
FrequencyDistribution SmallHistogram() {
  FrequencyDistribution histogram;
  histogram.Sections = 5;
  histogram.Minimum = -1;
  histogram.Spread = 2;
  histogram.Counts = {1, 3, 5, 2, 0, 1};
  return histogram;
}

// With the recording canvas's metrics the widest count label ("4", 9 pixels in 12-point
// Arial) gives a margin of 19: the plot spans x 211 .. 732 (104.2 pixels a section) and
// y 45 .. 438 (78.6 pixels a count).
TEST(FrequencyDistributionPainter, DrawsBarsWithTheirFramesAndDots) {
  RecordingCanvas canvas;
  PaintFrequencyDistribution(canvas, SmallHistogram(), {HistogramType::Bar, true});
  std::vector<DrawCall> bars = canvas.Of(DrawCall::Kind::Rectangle);
  ASSERT_EQ(bars.size(), 6u);
  EXPECT_EQ(bars[0].rect, (Rect{211, 359, 263, 438}));  // section 0 starts at its own x
  EXPECT_EQ(bars[2].rect, (Rect{367, 45, 471, 438}));   // the tallest reaches the top
  EXPECT_EQ(bars[5].rect, (Rect{679, 359, 732, 438}));  // section 5 ends at its own x
  EXPECT_EQ(bars[4].rect.Top, 438);                      // an empty section is flat
  for (std::size_t j = 0; j < bars.size(); ++j) {
    EXPECT_EQ(bars[j].brush.Colour, Rgb(0x77FFEE));
    EXPECT_EQ(bars[j].pen.Colour, j == 0 || j == 5 ? Rgb(0x66EEDD) : Rgb(0x55DDCC));
  }
  const std::vector<DrawCall> dots = canvas.Of(DrawCall::Kind::Ellipse);
  ASSERT_EQ(dots.size(), 6u);
  EXPECT_EQ(dots[1].rect, (Rect{314, 201, 316, 203}));  // 2 pixels across at (315, 202)
  EXPECT_EQ(dots[1].brush.Colour, kRed);
  EXPECT_EQ(dots[1].pen.Colour, Rgb(0x007711));
  EXPECT_TRUE(canvas.Segments(kBlack).empty());  // no line
}

TEST(FrequencyDistributionPainter, DrawsTheLineTheZeroLineAndTheLabels) {
  RecordingCanvas canvas;
  PaintFrequencyDistribution(canvas, SmallHistogram(), {HistogramType::Line, false});
  EXPECT_TRUE(canvas.Of(DrawCall::Kind::Rectangle).empty());
  const auto line = canvas.Segments(kBlack);
  ASSERT_EQ(line.size(), 5u);
  EXPECT_EQ(line[0].x0, 211);
  EXPECT_EQ(line[0].y0, 359);
  EXPECT_EQ(line[1].x1, 419);  // (2, 5)
  EXPECT_EQ(line[1].y1, 45);
  EXPECT_EQ(line[4].x1, 732);
  // The dashed zero line at section 2.5, drawn under and over the histogram.
  const auto zero = canvas.Segments(Rgb(0x777777));
  ASSERT_EQ(zero.size(), 2u);
  for (const auto& segment : zero) {
    EXPECT_EQ(segment.pen.Style, PenStyle::Dash);
    EXPECT_EQ(segment.x0, 471);
    EXPECT_EQ(segment.y0, 438);
    EXPECT_EQ(segment.y1, 45);
  }
  const std::vector<std::string> texts = canvas.Texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "value");
  EXPECT_EQ(texts[1], "number of observations");
  // x labels: the lower boundary of each section, cut to four significant digits of 1.
  // Each shows the sweep value, which passes a little above 1 and 2: -0.6 and -0.2 come out
  // one digit low after the truncation.
  for (const char* label : {"-1", "-0.599", "-0.199", "0.2", "0.6"}) {
    EXPECT_EQ(std::count(texts.begin(), texts.end(), label), 1) << label;
  }
  // y labels at every half count, truncated to whole counts, ending 3 pixels left of the plot.
  const std::vector<std::string> counts(texts.begin() + 7, texts.end());
  EXPECT_EQ(counts, (std::vector<std::string>{"0", "0", "1", "1", "2", "2", "3", "3", "4", "4"}));
  EXPECT_EQ(canvas.Of(DrawCall::Kind::TextOut)[7].x, 211 - 3 - 6);
}

TEST(FrequencyDistributionPainter, DrawsAnEmptyCountAxisFromMinusToPlusATenth) {
  FrequencyDistribution flat = SmallHistogram();
  flat.Counts.assign(6, 0);
  RecordingCanvas canvas;
  PaintFrequencyDistribution(canvas, flat, {HistogramType::Line, false});
  const auto line = canvas.Segments(kBlack);
  ASSERT_EQ(line.size(), 5u);
  for (const auto& segment : line) EXPECT_EQ(segment.y1, line[0].y0);  // mid-height
  EXPECT_GT(line[0].y0, 45);
  EXPECT_LT(line[0].y0, 438);
  // A histogram whose counts do not match its sections draws only the frame and captions.
  FrequencyDistribution broken = SmallHistogram();
  broken.Counts.pop_back();
  RecordingCanvas frameOnly;
  PaintFrequencyDistribution(frameOnly, broken, {HistogramType::BarAndLine, true});
  EXPECT_EQ(frameOnly.Texts().size(), 2u);
  EXPECT_TRUE(frameOnly.Of(DrawCall::Kind::Rectangle).empty());
}

}  // namespace
}  // namespace krv
