#pragma once

#include <QFont>
#include <QPainter>
#include <QPolygon>
#include <optional>

#include "chart/canvas.h"

namespace krv {

// The canvas of the charts over a QPainter. Lines, rectangles and ellipses are drawn without
// antialiasing, pixel for pixel where the painters place them. Fonts are asked for by the names
// the windows use and drawn in installed faces of the same metrics: "Arial", "Arial CE" and
// "MS Sans Serif" in Liberation Sans, "Courier", "Courier New" and "Courier New CE" in
// Liberation Mono; point sizes are turned into pixels as on a 96-dpi screen.
class PainterCanvas : public Canvas {
 public:
  // Draws through `painter`, which must outlive the canvas.
  explicit PainterCanvas(QPainter& painter);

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
  void ApplyPen();
  void ApplyBrush();
  void ApplyFont();

  QPainter& painter_;
  int penX_ = 0;
  int penY_ = 0;
  QPolygon polygon_;  // reused by Polyline
  // The chart pen last given to the painter, while the painter still has it (text sets its own).
  std::optional<Pen> appliedPen_;
  // Likewise the chart brush last given to the painter, while the painter still has it.
  std::optional<Brush> appliedBrush_;
  // The pen position is the end of a line just drawn with this one-pixel pen, and nothing has
  // been drawn since: a line from there to itself would set no new pixel.
  std::optional<Pen> lineEndPen_;
};

// The installed face that stands in for a font name of the windows.
QString InstalledFace(const std::string& name);

// The QFont of a chart font: its stand-in face, its pixel size at 96 dpi, weight and slant.
QFont ToQFont(const Font& font);

}  // namespace krv
