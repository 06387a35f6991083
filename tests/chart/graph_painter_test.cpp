#include "chart/graph_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart_frame.h"
#include "chart/recording_canvas.h"

namespace krv {
namespace {

using testing::DrawCall;
using testing::RecordingCanvas;

GraphChart OneSeries(std::vector<double> values) {
  GraphChart chart;
  chart.Title = std::string{"T"};
  chart.XCaption = std::string{"n"};
  chart.Series.push_back(std::move(values));
  return chart;
}

const Rect kShape = GraphPlotShape(kGraphOuterWidth, kGraphOuterHeight);  // 88, 28 .. 563, 134

TEST(GraphPainter, PlacesThePlotShapeFromTheWindowSize) {
  EXPECT_EQ(kShape, (Rect{88, 28, 88 + 475, 28 + 106}));
  EXPECT_EQ(GraphPlotShape(250, 150), (Rect{88, 28, 288, 128}));  // held at 200 by 100
  // The smallest window is the one that reaches the least plot area.
  EXPECT_EQ(GraphPlotShape(kGraphMinimumOuterWidth, kGraphMinimumOuterHeight),
            (Rect{88, 28, 288, 128}));
  EXPECT_EQ(GraphPlotShape(kGraphMinimumOuterWidth + 1, kGraphMinimumOuterHeight + 1),
            (Rect{88, 28, 289, 129}));
}

TEST(GraphPainter, DrawsEqualQuotesAlongTheTopEdge) {
  RecordingCanvas canvas;
  const GraphSpacings spacings = PaintGraph(canvas, OneSeries(std::vector<double>(20, 5.0)), kShape);
  EXPECT_DOUBLE_EQ(spacings.GridX, 1.9);
  EXPECT_DOUBLE_EQ(spacings.GridY, 0.02);  // the y axis spans -0.1 .. 0.1
  const auto curve = canvas.Segments(GraphSeriesColour(0));
  ASSERT_EQ(curve.size(), 19u);
  for (const auto& segment : curve) EXPECT_EQ(segment.y1, kShape.Top);
  EXPECT_EQ(curve.front().x0, kShape.Left);
  EXPECT_EQ(curve.back().x1, kShape.Right - 1);
  // The plot area is filled white before the grid.
  const std::vector<DrawCall> fills = canvas.Of(DrawCall::Kind::FillRect);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].rect, kShape);
  EXPECT_EQ(fills[0].brush.Colour, kWhite);
}

TEST(GraphPainter, LabelsTheGridOfAThousandQuotes) {
  std::vector<double> values;
  for (int i = 0; i < 1000; ++i) values.push_back(100 + i % 50);
  RecordingCanvas canvas;
  PaintGraph(canvas, OneSeries(values), kShape);
  const std::vector<std::string> texts = canvas.Texts();
  // Title, x caption, empty y caption, then labels: x labels integer parts of the sweep values.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "T");
  EXPECT_EQ(texts[1], "n");
  const std::vector<std::string> expectedX = {"0", "99", "199", "299", "399"};
  std::vector<std::string> xLabels;
  for (const DrawCall& call : canvas.Of(DrawCall::Kind::TextOut)) {
    if (call.y == kShape.Bottom - 1 + 6) xLabels.push_back(call.text);
  }
  ASSERT_GE(xLabels.size(), expectedX.size());
  EXPECT_TRUE(std::equal(expectedX.begin(), expectedX.end(), xLabels.begin()));
  // Horizontal lines fall on the multiples of a tenth of the range (4.9), not on its ends.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "102.9"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "147"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "100"), 0);
}

TEST(GraphPainter, LabelsTheGridWithDatesWhenTheSeriesHasThem) {
  std::vector<double> values;
  std::vector<CalendarDate> dates;
  for (int i = 0; i < 1000; ++i) {
    values.push_back(100 + i % 50);
    dates.push_back({2000 + i / 336, 1 + i / 28 % 12, 1 + i % 28});
  }
  GraphChart dated = OneSeries(values);
  dated.XDates = dates;
  RecordingCanvas plain, withDates;
  PaintGraph(plain, OneSeries(values), kShape);
  PaintGraph(withDates, dated, kShape);
  // The same axis: every line and segment where it was.
  EXPECT_EQ(withDates.Of(DrawCall::Kind::LineTo).size(), plain.Of(DrawCall::Kind::LineTo).size());
  const auto ends = [](const RecordingCanvas& canvas) {
    std::vector<std::vector<int>> result;
    for (const auto& segment : canvas.Segments(GraphSeriesColour(0)))
      result.push_back({segment.x0, segment.y0, segment.x1, segment.y1});
    return result;
  };
  EXPECT_EQ(ends(withDates), ends(plain));
  // The x labels are the dates of the points at the grid lines' indices 0, 99, 199, ...: the
  // wider labels leave some lines unlabelled.
  std::vector<std::string> xLabels;
  for (const DrawCall& call : withDates.Of(DrawCall::Kind::TextOut)) {
    if (call.y == kShape.Bottom - 1 + 6) xLabels.push_back(call.text);
  }
  ASSERT_GE(xLabels.size(), 3u);
  EXPECT_EQ(xLabels[0], "2000-01-01");
  const std::vector<std::size_t> lineIndices = {0, 99, 199, 299, 399, 499, 599, 699, 799, 899};
  std::size_t next = 0;
  for (const std::string& label : xLabels) {
    bool found = false;
    for (; next < lineIndices.size() && !found; ++next)
      found = label == FormatIsoDate(dates[lineIndices[next]]);
    EXPECT_TRUE(found) << label;
  }
}

TEST(GraphPainter, LabelsTimesOfDayWhenTheSeriesSpansLessThanAFewDays) {
  // Five-minute bars from 4 March 09:30 on, 300 of them: 25 hours of quotes.
  std::vector<double> values;
  std::vector<CalendarDate> dates;
  std::vector<std::int32_t> times;
  for (int i = 0; i < 300; ++i) {
    const int minutes = 9 * 60 + 30 + 5 * i;
    values.push_back(100 + i % 7);
    dates.push_back({2024, 3, 4 + minutes / 1440});
    times.push_back(minutes % 1440 * 60);
  }
  GraphChart intraday = OneSeries(values);
  intraday.XDates = dates;
  intraday.XTimes = times;
  struct Case {
    const char* name;
    std::size_t index;
    std::string label;
  };
  const Case cases[] = {{"first bar", 0, "03-04 09:30"},
                        {"after midnight", 200, "03-05 02:10"},
                        {"last bar", 299, "03-05 10:25"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GraphDateLabel(intraday, c.index), c.label);
  }
  RecordingCanvas canvas;
  PaintGraph(canvas, intraday, kShape);
  std::vector<std::string> xLabels;
  for (const DrawCall& call : canvas.Of(DrawCall::Kind::TextOut))
    if (call.y == kShape.Bottom - 1 + 6) xLabels.push_back(call.text);
  ASSERT_FALSE(xLabels.empty());
  EXPECT_EQ(xLabels[0], "03-04 09:30");
  // A series of three days or more, or one without times, labels its dates.
  GraphChart longer = intraday;
  longer.XDates.back() = {2024, 3, 7};
  EXPECT_EQ(GraphDateLabel(longer, 0), "2024-03-04");
  GraphChart untimed = intraday;
  untimed.XTimes.clear();
  EXPECT_EQ(GraphDateLabel(untimed, 0), "2024-03-04");
}

// A title wider than the plot and 6 pixels either side ends in "…" and says so; one that fits
// is drawn whole.
TEST(GraphPainter, CutsATitleTooWideForTheWindow) {
  GraphChart chart = OneSeries(std::vector<double>(20, 5.0));
  const Rect narrow = GraphPlotShape(kGraphMinimumOuterWidth, kGraphMinimumOuterHeight);
  chart.Title = std::string(20, 'a');  // 12-point characters are 9 pixels wide: 180 pixels
  RecordingCanvas fits;
  EXPECT_FALSE(PaintGraph(fits, chart, narrow).TitleCut);
  EXPECT_EQ(fits.Texts()[0], chart.Title);

  chart.Title = "Returns of \u00e9" + std::string(40, 'b');  // 52 characters
  RecordingCanvas cut;
  EXPECT_TRUE(PaintGraph(cut, chart, narrow).TitleCut);
  const DrawCall title = cut.Of(DrawCall::Kind::TextOut)[0];
  // The recording canvas measures 9 pixels a byte: 212 pixels hold the ellipsis (3 bytes) and
  // the title's first 20 bytes, "Returns of ", the two of the "é" and 7 more.
  EXPECT_EQ(title.text, chart.Title.substr(0, 20) + "\u2026");
  EXPECT_GE(title.x, narrow.Left - 6);
  EXPECT_LE(title.x + cut.MeasureText(title.text).Width, narrow.Right + 6);
}

// The returns of a quiet series: cut to two decimals, the lines 0.005 apart would read 0.01, 0,
// 0, 0, -0.01; those that would read the same show three decimals.
TEST(GraphPainter, LabelsNoTwoNeighbouringYLinesAlike) {
  std::vector<double> returns;
  for (int i = 0; i < 200; ++i) returns.push_back(0.0125 * std::sin(i * 0.37));
  returns.push_back(0.0125);
  returns.push_back(-0.0125);
  RecordingCanvas canvas;
  PaintGraph(canvas, OneSeries(returns), kShape);
  // One label per line: a line the sweep met twice is labelled twice in one place.
  std::vector<std::string> yLabels;
  int lastY = -1;
  for (const DrawCall& call : canvas.Of(DrawCall::Kind::TextOut)) {
    if (call.x + canvas.MeasureText(call.text).Width == kShape.Left - 15 && call.y != lastY) {
      yLabels.push_back(call.text);
      lastY = call.y;
    }
  }
  ASSERT_GE(yLabels.size(), 5u);
  for (std::size_t i = 1; i < yLabels.size(); ++i) EXPECT_NE(yLabels[i], yLabels[i - 1]) << i;
  EXPECT_NE(std::find(yLabels.begin(), yLabels.end(), "0.005"), yLabels.end());
  EXPECT_NE(std::find(yLabels.begin(), yLabels.end(), "-0.01"), yLabels.end());
}

TEST(GraphPainter, DrawsWhatItCanOfExtremeData) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> values;
  };
  const double near = 1234.5678901234;
  const Case cases[] = {{"values apart in the 14th digit", {near, std::nextafter(near, 2e3), near}},
                        {"not-a-number and infinities", {1, nan, 2, inf, -inf, 3}},
                        {"nothing finite", {nan, nan}},
                        {"one point", {7}},
                        {"no points", {}},
                        {"huge span", {-1e308, 1e308, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCanvas canvas;
    PaintGraph(canvas, OneSeries(c.values), kShape);
    ASSERT_FALSE(canvas.Of(DrawCall::Kind::FillRect).empty());
    for (const DrawCall& call : canvas.calls) {
      if (call.kind != DrawCall::Kind::MoveTo && call.kind != DrawCall::Kind::LineTo) continue;
      EXPECT_GE(call.x, 0);
      EXPECT_LE(call.x, kShape.Right);
      EXPECT_GE(call.y, 0);
      EXPECT_LE(call.y, kShape.Bottom);
    }
  }
  // The finite points around a gap are still joined to their neighbours.
  RecordingCanvas canvas;
  PaintGraph(canvas, OneSeries({1, 2, nan, 3, 4}), kShape);
  EXPECT_EQ(canvas.Segments(GraphSeriesColour(0)).size(), 2u);
}

// A series far longer than the plot is wide keeps its lone extremes: a single point at the top
// and one at the bottom still reach the plot's top and bottom rows, with a few points per column.
TEST(GraphPainter, KeepsTheExtremesOfALongSeries) {
  std::vector<double> values(300000, 0.0);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = (i % 7) * 1e-3;
  values[123457] = 1;    // the highest point
  values[271828] = -1;   // the lowest
  RecordingCanvas canvas;
  PaintGraph(canvas, OneSeries(values), kShape);
  const auto segments = canvas.Segments(GraphSeriesColour(0));
  ASSERT_FALSE(segments.empty());
  EXPECT_LE(segments.size(), 4u * static_cast<std::size_t>(kShape.Width()));
  int top = kShape.Bottom, bottom = kShape.Top;
  for (const auto& segment : segments) {
    top = std::min({top, segment.y0, segment.y1});
    bottom = std::max({bottom, segment.y0, segment.y1});
  }
  EXPECT_EQ(top, kShape.Top);
  EXPECT_EQ(bottom, kShape.Bottom - 1);
}

}  // namespace
}  // namespace krv
