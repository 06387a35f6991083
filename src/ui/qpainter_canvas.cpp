#include "ui/qpainter_canvas.h"

#include "chart/polyline_thinning.h"

#include <QFontMetrics>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace krv {
QColor ToQColor(RgbColour colour) { return QColor(colour.Red, colour.Green, colour.Blue); }

namespace {

// Pixels of a point size on a 96-dpi screen, rounded as the windows round it.
int PixelSize(int points) { return (points * 96 + 36) / 72; }

// Whether `pen` draws solid lines one pixel wide: the lines whose pixels the canvas may join.
bool IsThinSolid(const Pen& pen) { return pen.Style == PenStyle::Solid && pen.Width <= 1; }

// Whether two chart fonts give the same QFont (the colour is drawn by the pen).
bool SameFace(const Font& a, const Font& b) {
  return a.Name == b.Name && a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic;
}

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

PainterCanvas::~PainterCanvas() { Interrupt(); }

bool PainterCanvas::PixelForPixel() const {
  const QTransform& toDevice = painter_.deviceTransform();
  return toDevice.type() <= QTransform::TxTranslate &&
         toDevice.dx() == std::floor(toDevice.dx()) && toDevice.dy() == std::floor(toDevice.dy());
}

void PainterCanvas::Interrupt() {
  lastCircle_.reset();
  if (!column_) return;
  const PendingColumn column = *column_;
  column_.reset();
  // Where a pixel of the canvas is a pixel of the device, the run is the one-pixel-wide rectangle
  // of its rows, which the painter fills far faster than it draws a line.
  if (PixelForPixel()) {
    painter_.fillRect(QRect(column.X, column.Top, 1, column.Bottom - column.Top + 1),
                      ToQColor(column.ColumnPen.Colour));
    return;
  }
  ApplyPen(column.ColumnPen);
  painter_.drawLine(QPoint(column.X, column.Top), QPoint(column.X, column.Bottom));
}

void PainterCanvas::ApplyPen(const Pen& pen) {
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
  const Font& font = CurrentFont();
  if (!appliedFont_ || !SameFace(appliedFont_->ChartFont, font)) {
    painter_.setFont(ToQFont(font));
    appliedFont_.emplace(AppliedFont{font, QFontMetrics(painter_.font())});
  }
  painter_.setPen(ToQColor(font.Colour));
  appliedPen_.reset();
}

void PainterCanvas::MoveTo(int x, int y) {
  // A line from elsewhere would not join the pending column.
  Interrupt();
  penX_ = x;
  penY_ = y;
}

void PainterCanvas::LineTo(int x, int y) {
  const Pen& pen = CurrentPen();
  if (x == penX_ && IsThinSolid(pen)) {
    lastCircle_.reset();
    if (column_ && column_->X == x && column_->ColumnPen == pen) {
      column_->Top = std::min(column_->Top, y);
      column_->Bottom = std::max(column_->Bottom, y);
    } else {
      Interrupt();
      column_ = PendingColumn{x, std::min(penY_, y), std::max(penY_, y), pen};
    }
    penY_ = y;
    return;
  }
  Interrupt();
  if (y == penY_ && IsThinSolid(pen) && PixelForPixel()) {
    // A grid line: its row of pixels, filled.
    painter_.fillRect(QRect(std::min(x, penX_), y, std::abs(x - penX_) + 1, 1),
                      ToQColor(pen.Colour));
  } else {
    ApplyPen(pen);
    if (pen.Style != PenStyle::Clear) painter_.drawLine(QPoint(penX_, penY_), QPoint(x, y));
  }
  penX_ = x;
  penY_ = y;
}

void PainterCanvas::Polyline(std::span<const Point> points) {
  Interrupt();
  if (points.empty()) return;
  const Point& last = points.back();
  if (CurrentPen().Style != PenStyle::Clear && points.size() > 1) {
    ApplyPen(CurrentPen());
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
  Interrupt();
  if (CurrentBrush().Style == BrushStyle::Clear || rect.Width() <= 0 || rect.Height() <= 0) return;
  painter_.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                    ToQColor(CurrentBrush().Colour));
}

void PainterCanvas::FrameRect(const Rect& rect) {
  Interrupt();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const QColor colour = ToQColor(CurrentBrush().Colour);
  painter_.fillRect(QRect(rect.Left, rect.Top, rect.Width(), 1), colour);
  painter_.fillRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), colour);
  painter_.fillRect(QRect(rect.Left, rect.Top, 1, rect.Height()), colour);
  painter_.fillRect(QRect(rect.Right - 1, rect.Top, 1, rect.Height()), colour);
}

void PainterCanvas::Rectangle(const Rect& rect) {
  Interrupt();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  FillRect(rect);
  if (CurrentPen().Style == PenStyle::Clear) return;
  ApplyPen(CurrentPen());
  painter_.setBrush(Qt::NoBrush);
  appliedBrush_.reset();
  painter_.drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
}

void PainterCanvas::Ellipse(const Rect& rect) {
  const DrawnCircle circle{rect, CurrentPen(), CurrentBrush()};
  // A scatterplot with many points to a pixel draws the same dot again and again.
  if (lastCircle_ == circle) return;
  Interrupt();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  ApplyPen(CurrentPen());
  ApplyBrush();
  painter_.drawEllipse(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
  lastCircle_ = circle;
}

void PainterCanvas::TextOut(int x, int y, const std::string& text) {
  Interrupt();
  const QString qtext = QString::fromStdString(text);
  ApplyFont();
  const QFontMetrics& metrics = appliedFont_->Metrics;
  if (CurrentBrush().Style == BrushStyle::Solid) {
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
                      ToQColor(CurrentBrush().Colour));
  }
  painter_.drawText(QPoint(x, y + metrics.ascent()), qtext);
}

TextExtent PainterCanvas::MeasureText(const std::string& text) {
  // A chart measures every label of its grid, most of them the same from one paint to the next,
  // and each measure shapes the text anew: the extents are kept per font and text (a few
  // thousand at most, per thread).
  constexpr std::size_t kMostKept = 4096;
  thread_local std::unordered_map<std::string, TextExtent> kept;
  const Font& font = CurrentFont();
  std::string key;
  key.reserve(font.Name.size() + text.size() + 8);
  key.append(font.Name).push_back('\0');
  key.append(std::to_string(font.Size));
  key.push_back(font.Bold ? 'b' : '-');
  key.push_back(font.Italic ? 'i' : '-');
  key.append(text);
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  if (!measuredFont_ || !SameFace(measuredFont_->ChartFont, font))
    measuredFont_.emplace(AppliedFont{font, QFontMetrics(ToQFont(font))});
  const QFontMetrics& metrics = measuredFont_->Metrics;
  const TextExtent extent{metrics.horizontalAdvance(QString::fromStdString(text)),
                          metrics.height()};
  if (kept.size() >= kMostKept) kept.clear();
  kept.emplace(std::move(key), extent);
  return extent;
}

}  // namespace krv
