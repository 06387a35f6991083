#include "ui/qpainter_canvas.h"

#include "chart/polyline_thinning.h"

#include <QFontMetrics>
#include <QPen>
#include <algorithm>

namespace krv {
namespace {

QColor ToQColor(RgbColour colour) { return QColor(colour.Red, colour.Green, colour.Blue); }

// Pixels of a point size on a 96-dpi screen, rounded as the windows round it.
int PixelSize(int points) { return (points * 96 + 36) / 72; }

}  // namespace

QString InstalledFace(const std::string& name) {
  if (name == "Courier" || name == "Courier New" || name == "Courier New CE") {
    return QStringLiteral("Liberation Mono");
  }
  return QStringLiteral("Liberation Sans");
}

QFont ToQFont(const Font& font) {
  QFont result(InstalledFace(font.Name));
  result.setPixelSize(std::max(1, PixelSize(font.Size)));
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setKerning(false);
  result.setStyleStrategy(QFont::StyleStrategy(QFont::PreferMatch | QFont::NoAntialias));
  return result;
}

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setBackgroundMode(Qt::TransparentMode);
}

void PainterCanvas::ApplyPen() {
  const Pen& pen = CurrentPen();
  // Long series draw a line per point with one pen: the painter keeps it.
  if (appliedPen_ == pen) return;
  appliedPen_ = pen;
  if (pen.Style == PenStyle::Clear) {
    painter_.setPen(Qt::NoPen);
    return;
  }
  QPen qpen(ToQColor(pen.Colour));
  qpen.setWidth(pen.Width <= 1 ? 0 : pen.Width);  // width 0: the one-pixel cosmetic pen
  qpen.setCapStyle(Qt::SquareCap);
  qpen.setJoinStyle(Qt::MiterJoin);
  if (pen.Style == PenStyle::Dash) qpen.setDashPattern({18, 6});
  painter_.setPen(qpen);
}

void PainterCanvas::ApplyBrush() {
  const Brush& brush = CurrentBrush();
  if (appliedBrush_ == brush) return;
  appliedBrush_ = brush;
  if (brush.Style == BrushStyle::Clear) {
    painter_.setBrush(Qt::NoBrush);
  } else {
    painter_.setBrush(ToQColor(brush.Colour));
  }
}

void PainterCanvas::ApplyFont() {
  painter_.setFont(ToQFont(CurrentFont()));
  painter_.setPen(ToQColor(CurrentFont().Colour));
  appliedPen_.reset();
}

void PainterCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
  lineEndPen_.reset();
}

void PainterCanvas::LineTo(int x, int y) {
  // A series with many points to a pixel column repeats its last point: a line from the end of
  // the line just drawn to that end, with the same one-pixel pen, sets no new pixel.
  if (x == penX_ && y == penY_ && lineEndPen_ == CurrentPen()) return;
  ApplyPen();
  const Pen& pen = CurrentPen();
  if (pen.Style != PenStyle::Clear) painter_.drawLine(QPoint(penX_, penY_), QPoint(x, y));
  penX_ = x;
  penY_ = y;
  if (pen.Style == PenStyle::Solid && pen.Width <= 1) {
    lineEndPen_ = pen;
  } else {
    lineEndPen_.reset();
  }
}

void PainterCanvas::Polyline(std::span<const Point> points) {
  lineEndPen_.reset();
  if (points.empty()) return;
  const Point& last = points.back();
  if (CurrentPen().Style != PenStyle::Clear && points.size() > 1) {
    ApplyPen();
    // Qt draws both end pixels of every segment, so a thinned line sets the same pixels.
    const std::vector<Point> thinned = ThinPolyline(points);
    polygon_.resize(static_cast<qsizetype>(thinned.size()));
    for (std::size_t i = 0; i < thinned.size(); ++i) {
      polygon_[static_cast<qsizetype>(i)] = QPoint(thinned[i].X, thinned[i].Y);
    }
    if (polygon_.size() == 1) polygon_.append(polygon_.front());
    painter_.drawPolyline(polygon_);
  }
  penX_ = last.X;
  penY_ = last.Y;
}

void PainterCanvas::FillRect(const Rect& rect) {
  lineEndPen_.reset();
  if (CurrentBrush().Style == BrushStyle::Clear || rect.Width() <= 0 || rect.Height() <= 0) return;
  painter_.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                    ToQColor(CurrentBrush().Colour));
}

void PainterCanvas::FrameRect(const Rect& rect) {
  lineEndPen_.reset();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const QColor colour = ToQColor(CurrentBrush().Colour);
  painter_.fillRect(QRect(rect.Left, rect.Top, rect.Width(), 1), colour);
  painter_.fillRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), colour);
  painter_.fillRect(QRect(rect.Left, rect.Top, 1, rect.Height()), colour);
  painter_.fillRect(QRect(rect.Right - 1, rect.Top, 1, rect.Height()), colour);
}

void PainterCanvas::Rectangle(const Rect& rect) {
  lineEndPen_.reset();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  FillRect(rect);
  if (CurrentPen().Style == PenStyle::Clear) return;
  ApplyPen();
  painter_.setBrush(Qt::NoBrush);
  appliedBrush_.reset();
  painter_.drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
}

void PainterCanvas::Ellipse(const Rect& rect) {
  lineEndPen_.reset();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  ApplyPen();
  ApplyBrush();
  painter_.drawEllipse(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
}

void PainterCanvas::TextOut(int x, int y, const std::string& text) {
  lineEndPen_.reset();
  const QString qtext = QString::fromStdString(text);
  ApplyFont();
  const QFontMetrics metrics(painter_.font());
  if (CurrentBrush().Style == BrushStyle::Solid) {
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
                      ToQColor(CurrentBrush().Colour));
  }
  painter_.drawText(QPoint(x, y + metrics.ascent()), qtext);
}

TextExtent PainterCanvas::MeasureText(const std::string& text) {
  const QFontMetrics metrics(ToQFont(CurrentFont()));
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

}  // namespace krv
