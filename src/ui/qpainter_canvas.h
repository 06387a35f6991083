#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <optional>

#include "chart/canvas.h"

namespace krv {

// The QColor of a chart colour.
QColor ToQColor(RgbColour colour);

// The canvas of the charts over a QPainter. Lines, rectangles and ellipses are drawn without
// antialiasing, pixel for pixel where the painters place them. Fonts are asked for by the names
// the windows use and drawn in installed faces of the same metrics: "Arial", "Arial CE" and
// "MS Sans Serif" in Liberation Sans, "Courier", "Courier New" and "Courier New CE" in
// Liberation Mono; point sizes are turned into pixels as on a 96-dpi screen.
class PainterCanvas : public Canvas {
 public:
  // Draws through `painter`, which must outlive the canvas and stay active while it lives: some
  // lines are drawn only when something else is drawn, or when the canvas is destroyed.
  explicit PainterCanvas(QPainter& painter);
  ~PainterCanvas() override;
  PainterCanvas(const PainterCanvas&) = delete;
  PainterCanvas& operator=(const PainterCanvas&) = delete;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polyline(std::span<const Point> points) override;
  void FillRect(const Rect& rect) override;
  void FrameRect(const Rect& rect) override;
  void Rectangle(const Rect& rect) override;
  void Ellipse(const Rect& rect) override;
  void TextOut(int x, int y, const std::string& text) override;
  TextExtent MeasureText(const std::string& text) override;

 private:
  // Whether the painter maps the canvas's pixels one to one onto the device's (no scale).
  bool PixelForPixel() const;
  void ApplyPen(const Pen& pen);
  void ApplyBrush();
  // Gives the painter the current font (when it changed) and the font's colour as its pen.
  void ApplyFont();
  // Draws the pending column, if any, and forgets the last circle: something else is drawn.
  void Interrupt();

  QPainter& painter_;
  int penX_ = 0;
  int penY_ = 0;
  QPolygon polygon_;  // reused by Polyline
  // The chart pen last given to the painter, while the painter still has it (text sets its own).
  std::optional<Pen> appliedPen_;
  // The chart font last given to the painter, with the painter's metrics of it. Building a
  // QFont and its metrics costs more than the label drawn with it; a chart's labels share a font.
  struct AppliedFont {
    Font ChartFont;
    QFontMetrics Metrics;
  };
  std::optional<AppliedFont> appliedFont_;
  // The metrics of the font last measured with (no painter involved).
  std::optional<AppliedFont> measuredFont_;
  // Likewise the chart brush last given to the painter, while the painter still has it.
  std::optional<Brush> appliedBrush_;
  // Lines along one pixel column, drawn one after the other with a solid one-pixel pen, set
  // exactly the rows between their highest and their lowest point (Qt draws both end pixels of
  // a line), in whatever order they come. A series with many points to a column draws such
  // runs, so they are kept here and drawn as one line when the run ends.
  struct PendingColumn {
    int X = 0;
    int Top = 0;
    int Bottom = 0;
    Pen ColumnPen;
  };
  std::optional<PendingColumn> column_;
  // The circle just drawn, with its pen and brush, when nothing has been drawn since: drawing
  // it again would set the same pixels to the same colours.
  struct DrawnCircle {
    Rect Bounds;
    Pen CirclePen;
    Brush CircleBrush;
    friend bool operator==(const DrawnCircle&, const DrawnCircle&) = default;
  };
  std::optional<DrawnCircle> lastCircle_;
};

// The installed face that stands in for a font name of the windows.
QString InstalledFace(const std::string& name);

// The QFont of a chart font: its stand-in face, its pixel size at 96 dpi, weight and slant.
QFont ToQFont(const Font& font);

}  // namespace krv
