#include "ui/chart_image.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <span>
#include <vector>
#include <filesystem>

#include "chart/chart_frame.h"
#include "chart/graph_painter.h"
#include "ui/qpainter_canvas.h"
#include "segment_canvas.h"

namespace krv {
namespace {

QRgb ToQRgb(RgbColour colour) { return qRgb(colour.Red, colour.Green, colour.Blue); }

bool ImageHolds(const QImage& image, const QRect& area, RgbColour colour) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == (ToQRgb(colour) & 0xFFFFFF)) return true;
    }
  }
  return false;
}

TEST(QPainterCanvas, FillsAndOutlinesExactlyTheGivenPixels) {
  const QImage image = RenderChartImage(40, 30, [](Canvas& canvas) {
    canvas.SetBrush(Brush{kWhite});
    canvas.FillRect(Rect{2, 3, 12, 8});
    canvas.SetBrush(Brush{Rgb(0x77FFEE)});
    canvas.SetPen(Pen{Rgb(0x55DDCC)});
    canvas.Rectangle(Rect{20, 10, 30, 20});
    canvas.SetPen(Pen{kRed});
    canvas.MoveTo(0, 25);
    canvas.LineTo(39, 25);
  });
  ASSERT_EQ(image.size(), QSize(40, 30));
  EXPECT_EQ(image.pixel(2, 3) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(11, 7) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(12, 7) & 0xFFFFFF, ToQRgb(kWindowColour) & 0xFFFFFF);  // right edge out
  EXPECT_EQ(image.pixel(20, 10) & 0xFFFFFF, 0x55DDCCu);  // outline
  EXPECT_EQ(image.pixel(29, 19) & 0xFFFFFF, 0x55DDCCu);
  EXPECT_EQ(image.pixel(25, 15) & 0xFFFFFF, 0x77FFEEu);  // fill
  EXPECT_EQ(image.pixel(30, 20) & 0xFFFFFF, ToQRgb(kWindowColour) & 0xFFFFFF);
  EXPECT_EQ(image.pixel(20, 25) & 0xFFFFFF, 0xFF0000u);  // no antialiasing: pure colour
}

TEST(QPainterCanvas, FillsTheTextCellWithASolidBrushOnly) {
  TextExtent extent;
  const QImage image = RenderChartImage(120, 40, [&](Canvas& canvas) {
    canvas.SetFont(Font{"Courier", 8, kRed});
    canvas.SetBrush(Brush{kWhite});
    extent = canvas.MeasureText("Bad");
    canvas.TextOut(2, 2, "Bad");
    canvas.SetBrush(Brush{kWhite, BrushStyle::Clear});
    canvas.TextOut(60, 2, "Bad");
  });
  EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);  // the cell's corner
  EXPECT_EQ(image.pixel(2 + extent.Width - 1, 2 + extent.Height - 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(ImageHolds(image, QRect(2, 2, extent.Width, extent.Height), kRed));
  EXPECT_EQ(image.pixel(60, 2) & 0xFFFFFF, ToQRgb(kWindowColour) & 0xFFFFFF);
  EXPECT_TRUE(ImageHolds(image, QRect(60, 2, extent.Width, extent.Height), kRed));
}

TEST(QPainterCanvas, MapsFontNamesToMetricTwinsAt96Dpi) {
  EXPECT_EQ(InstalledFace("Courier"), "Liberation Mono");
  EXPECT_EQ(InstalledFace("Courier New CE"), "Liberation Mono");
  EXPECT_EQ(InstalledFace("Arial"), "Liberation Sans");
  EXPECT_EQ(InstalledFace("Arial CE"), "Liberation Sans");
  EXPECT_EQ(InstalledFace("MS Sans Serif"), "Liberation Sans");
  EXPECT_EQ(ToQFont(LabelFont()).pixelSize(), 11);
  EXPECT_EQ(ToQFont(MeasuringFont()).pixelSize(), 16);
  TextExtent narrow, wide;
  RenderChartImage(10, 10, [&](Canvas& canvas) {
    canvas.SetFont(LabelFont());
    narrow = canvas.MeasureText("0");
    wide = canvas.MeasureText("0000000000");
  });
  EXPECT_GT(narrow.Width, 0);
  // Liberation Mono, like Courier New, advances 0.6 of the pixel size per character.
  EXPECT_NEAR(wide.Width, 66, 1);
  EXPECT_GE(narrow.Height, 11);
}

TEST(ChartImage, WritesTheGraphAsAPngOfTheClientSize) {
  GraphChart chart;
  chart.Title = std::string(6, 'R');
  chart.XCaption = std::string(1, 'n');
  std::vector<double> values;
  for (int i = 0; i < 200; ++i) values.push_back(100 + i + (i % 7));
  chart.Series.push_back(values);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "korvane-ui-test-graph.png";
  const Status status = RenderChartToPng(
      kGraphClientWidth, kGraphClientHeight,
      [&](Canvas& canvas) {
        PaintGraph(canvas, chart, GraphPlotShape(kGraphOuterWidth, kGraphOuterHeight));
      },
      path.string());
  ASSERT_TRUE(status.ok());
  QImage image(QString::fromStdString(path.string()));
  std::filesystem::remove(path);
  ASSERT_EQ(image.size(), QSize(kGraphClientWidth, kGraphClientHeight));
  const Rect shape = GraphPlotShape(kGraphOuterWidth, kGraphOuterHeight);
  const QRect plot(shape.Left, shape.Top, shape.Width(), shape.Height());
  // The plot's top left corner stays white (the curve rises to the right), the curve's colour
  // is inside the plot, and the labels are drawn left of and below it.
  EXPECT_EQ(image.pixel(plot.left() + 1, plot.top() + 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(ImageHolds(image, plot, GraphSeriesColour(0)));
  EXPECT_TRUE(ImageHolds(image, plot, kGridColour));
  EXPECT_TRUE(ImageHolds(image, QRect(0, plot.top(), plot.left(), plot.height()), kBlack));
  EXPECT_FALSE(ImageHolds(image, QRect(0, plot.top(), plot.left(), plot.height()),
                          GraphSeriesColour(0)));
}

TEST(ChartImage, ReportsAFileThatCannotBeWritten) {
  const Status status =
      RenderChartToPng(10, 10, [](Canvas&) {}, "/nonexistent-folder/chart.png");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find("/nonexistent-folder/chart.png"), std::string::npos);
}

}  // namespace
}  // namespace krv

namespace krv {
namespace {

using testing::SegmentCanvas;

TEST(QPainterCanvas, DrawsALongSeriesAsPolylinesWithTheSamePixelsAsSegments) {
  GraphChart chart;
  chart.Title = "walk";
  std::vector<double> walk;
  double level = 1000;
  unsigned state = 7;
  for (int i = 0; i < 49999; ++i) {
    state = state * 1103515245u + 12345u;
    level *= 1 + (static_cast<int>((state >> 16) % 2001) - 1000) * 3e-5;
    walk.push_back(i % 9973 == 0 ? std::nan("") : level);  // a few breaks in the line
  }
  chart.Series = {walk};
  const Rect shape = GraphPlotShape(kGraphOuterWidth, kGraphOuterHeight);
  auto render = [&](bool bySegments) {
    QImage image(kGraphClientWidth, kGraphClientHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (bySegments) {
      SegmentCanvas canvas(painter);
      PaintGraph(canvas, chart, shape);
    } else {
      PainterCanvas canvas(painter);
      PaintGraph(canvas, chart, shape);
    }
    return image;
  };
  EnsureGuiApplication();
  EXPECT_EQ(render(false), render(true));
}

// Lines to the point the pen is at and runs of lines along a pixel column, as a series with
// many points to a column draws them, and the same dot drawn again: the same pixels as drawing
// every line and every dot, also across a change of pen, a move, a circle drawn over the column
// or a line over the dot, and with a wide or a dashed pen.
TEST(QPainterCanvas, RepeatedPointsGiveThePixelsOfEveryLineDrawn) {
  struct Step {
    enum Kind { Move, Line, SetPen, Circle } kind;
    int x = 0, y = 0;
    Pen pen{};
  };
  using S = Step;
  const std::vector<std::vector<Step>> cases = {
      {{S::SetPen, 0, 0, Pen{kRed}}, {S::Move, 2, 2}, {S::Line, 10, 8}, {S::Line, 10, 8},
       {S::Line, 10, 8}, {S::Line, 18, 3}, {S::Line, 18, 3}},
      {{S::SetPen, 0, 0, Pen{kRed}}, {S::Move, 2, 2}, {S::Line, 10, 8},
       {S::SetPen, 0, 0, Pen{kBlue}}, {S::Line, 10, 8}, {S::Line, 10, 8}},
      {{S::SetPen, 0, 0, Pen{kRed}}, {S::Move, 2, 2}, {S::Line, 10, 8},
       {S::SetPen, 0, 0, Pen{kBlue}}, {S::Circle, 10, 8}, {S::SetPen, 0, 0, Pen{kRed}},
       {S::Line, 10, 8}},
      {{S::SetPen, 0, 0, Pen{kRed, 2}}, {S::Move, 2, 2}, {S::Line, 10, 8}, {S::Line, 10, 8},
       {S::Move, 10, 8}, {S::Line, 10, 8}},
      // Up and down a column, on to the next, back into the first after a move that leaves a
      // gap, and a one-pixel line from a move.
      {{S::SetPen, 0, 0, Pen{kRed}}, {S::Move, 1, 5}, {S::Line, 4, 6}, {S::Line, 4, 2},
       {S::Line, 4, 9}, {S::Line, 4, 4}, {S::Line, 5, 4}, {S::Line, 5, 10}, {S::Line, 5, 1},
       {S::Move, 4, 11}, {S::Line, 4, 11}, {S::Line, 4, 10}, {S::Move, 12, 3},
       {S::Line, 12, 3}},
      // A change of pen and a circle in the middle of a run, then the run going on.
      {{S::SetPen, 0, 0, Pen{kRed}}, {S::Move, 6, 1}, {S::Line, 6, 9}, {S::Line, 6, 3},
       {S::SetPen, 0, 0, Pen{kBlue}}, {S::Line, 6, 7}, {S::Line, 6, 2}, {S::Circle, 6, 5},
       {S::Line, 6, 11}, {S::Line, 6, 0}},
      // Dashes follow each line: no run is joined.
      {{S::SetPen, 0, 0, Pen{kRed, 1, PenStyle::Dash}}, {S::Move, 3, 0}, {S::Line, 3, 11},
       {S::Line, 3, 1}, {S::Line, 3, 10}},
      // The same dot again, again after a pen change, and again after a line over it.
      {{S::SetPen, 0, 0, Pen{kRed}}, {S::Circle, 8, 6}, {S::Circle, 8, 6}, {S::Move, 2, 6},
       {S::Line, 14, 6}, {S::Circle, 8, 6}, {S::SetPen, 0, 0, Pen{kBlue}}, {S::Circle, 8, 6},
       {S::Circle, 8, 6}, {S::Circle, 11, 6}},
  };
  EnsureGuiApplication();
  // Also on a device of two pixels to the canvas's one, as on a high-density screen.
  for (int ratio : {1, 2})
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    SCOPED_TRACE(ratio);
    QImage drawn(20 * ratio, 12 * ratio, QImage::Format_RGB32);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::white);
    {
      QPainter painter(&drawn);
      PainterCanvas canvas(painter);
      canvas.SetBrush(Brush{kWhite});
      for (const Step& step : cases[c]) {
        switch (step.kind) {
          case Step::Move: canvas.MoveTo(step.x, step.y); break;
          case Step::Line: canvas.LineTo(step.x, step.y); break;
          case Step::SetPen: canvas.SetPen(step.pen); break;
          case Step::Circle: DrawDot(canvas, step.x, step.y, 3); break;
        }
      }
    }
    // Every step as a painter call of its own.
    QImage expected(20 * ratio, 12 * ratio, QImage::Format_RGB32);
    expected.setDevicePixelRatio(ratio);
    expected.fill(Qt::white);
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setBrush(Qt::white);
      QPoint at;
      for (const Step& step : cases[c]) {
        switch (step.kind) {
          case Step::Move: at = QPoint(step.x, step.y); break;
          case Step::Line:
            painter.drawLine(at, QPoint(step.x, step.y));
            at = QPoint(step.x, step.y);
            break;
          case Step::SetPen: {
            QPen pen(QColor(step.pen.Colour.Red, step.pen.Colour.Green, step.pen.Colour.Blue));
            pen.setWidth(step.pen.Width <= 1 ? 0 : step.pen.Width);
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::MiterJoin);
            if (step.pen.Style == PenStyle::Dash) pen.setDashPattern({18, 6});
            painter.setPen(pen);
            break;
          }
          case Step::Circle: painter.drawEllipse(QRect(step.x - 3, step.y - 3, 5, 5)); break;
        }
      }
    }
    EXPECT_EQ(drawn, expected);
  }
}

}  // namespace
}  // namespace krv
