/*
 * Paints the program's splash screen, backgrounds, logo and small glyphs in code, so no image
 * files are loaded here. The larger pictures put a gradient under everything and most of them add
 * the jagged line from QuoteLine, scaled to the rectangle they give it. ProgramIcon and
 * StandardGlyph keep their icons after the first request, while the other functions draw anew at
 * each call. All of them need a running application object, because they work with pixmaps.
 */
#include "ui/pictures.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <map>

#include "ui/qpainter_canvas.h"

namespace krv {
namespace {

const QColor kSteelBlue(0x33, 0x66, 0x77);

// A fixed jagged walk through `rect`, rising from lower left to upper right; the same picture
// every run (a small deterministic sequence, not the program's random stream).
QPainterPath QuoteLine(const QRectF& rect, int points) {
  // `level` is the height as a fraction of the rectangle. At least two points are needed, as the
  // horizontal step divides by points - 1; the last point then falls on the right edge.
  QPainterPath path;
  double level = 0.15;
  unsigned state = 12345u;
  for (int i = 0; i < points; ++i) {
    // The unsigned arithmetic wraps around, which is well defined and part of the sequence. A
    // signed type would not give that guarantee.
    state = state * 1103515245u + 12345u;
    // The random part lies between 0 and 1, so a jump lies between -0.0405 and +0.0495. The
    // average of about +0.0045 makes the line climb, by roughly 0.4 of the height over 90 points.
    const double jump = (static_cast<double>((state >> 16) & 0x7FFF) / 32767.0 - 0.45) * 0.09;
    level = std::clamp(level + jump, 0.05, 0.95);
    const double x = rect.left() + rect.width() * i / (points - 1);
    // Pixel rows count downwards, so a higher level is subtracted from the bottom edge.
    const double y = rect.bottom() - rect.height() * level;
    if (i == 0) {
      path.moveTo(x, y);
    } else {
      path.lineTo(x, y);
    }
  }
  return path;
}

void DrawGrid(QPainter& painter, const QRectF& rect, int columns, int rows, const QColor& colour) {
  painter.setPen(QPen(colour, 1));
  // The loop includes both ends to draw the outer edges too: 12 columns take 13 lines. Columns and
  // rows must not be zero, since both are divisors.
  for (int i = 0; i <= columns; ++i) {
    const double x = rect.left() + rect.width() * i / columns;
    painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
  }
  for (int j = 0; j <= rows; ++j) {
    const double y = rect.top() + rect.height() * j / rows;
    painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
  }
}

QFont NameFont(int pixels, bool bold) {
  QFont font(InstalledFace("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

QPixmap SplashPicture() {
  QPixmap pixmap(387, 252);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 252);
  sky.setColorAt(0, QColor(0x10, 0x22, 0x4A));
  sky.setColorAt(1, QColor(0x33, 0x66, 0x77));
  // The gradient covers the whole pixmap, whose content is undefined until then. The grid, the
  // line and the texts follow in that order, each over the one before.
  painter.fillRect(pixmap.rect(), sky);
  const QRectF plot(24, 96, 339, 120);
  DrawGrid(painter, plot, 12, 4, QColor(255, 255, 255, 40));
  painter.setPen(QPen(QColor(0x77, 0xFF, 0xEE), 2));
  painter.drawPath(QuoteLine(plot, 90));
  painter.setPen(Qt::white);
  painter.setFont(NameFont(44, true));
  painter.drawText(QRectF(0, 18, 387, 56), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Korvane"));
  painter.setFont(NameFont(13, false));
  painter.drawText(QRectF(0, 68, 387, 20), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("statistical and stochastic analysis of time series"));
  painter.setFont(NameFont(11, false));
  painter.drawText(QRectF(0, 226, 375, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("loading..."));
  return pixmap;
}

QPixmap MainWindowBackground(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient light(0, 0, width, height);
  light.setColorAt(0, QColor(0xF4, 0xF6, 0xFA));
  light.setColorAt(1, QColor(0xDD, 0xE6, 0xEE));
  painter.fillRect(pixmap.rect(), light);
  // The line keeps to the lower 55 % of the picture: at a height of 400 the band starts at 180 and
  // is 220 high.
  const QRectF band(0, height * 0.45, width, height * 0.55);
  painter.setPen(QPen(QColor(0x33, 0x66, 0x77, 50), 2));
  painter.drawPath(QuoteLine(band, 120));
  return pixmap;
}

QPixmap AboutBackground(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter painter(&pixmap);
  QLinearGradient light(0, 0, 0, height);
  light.setColorAt(0, QColor(0xFA, 0xFB, 0xFD));
  light.setColorAt(1, QColor(0xE2, 0xEA, 0xF0));
  painter.fillRect(pixmap.rect(), light);
  return pixmap;
}

QPixmap LogoPicture(int size) {
  QPixmap pixmap(size, size);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size);
  sky.setColorAt(0, QColor(0x10, 0x22, 0x4A));
  sky.setColorAt(1, kSteelBlue);
  painter.fillRect(pixmap.rect(), sky);
  const QRectF plot(size * 0.1, size * 0.15, size * 0.8, size * 0.7);
  DrawGrid(painter, plot, 4, 4, QColor(255, 255, 255, 50));
  // The pen grows with the logo but not below one pixel: size 16 would give 0.67 and is drawn at
  // 1, while 128 gives about 5.3.
  painter.setPen(QPen(QColor(0x77, 0xFF, 0xEE), std::max(1.0, size / 24.0)));
  painter.drawPath(QuoteLine(plot, 24));
  return pixmap;
}

QIcon ProgramIcon() {
  // Drawn once: every window opened asks for it. Left to the end of the process, as pixmaps must
  // not outlive the application object.
  static const QIcon* const icon = [] {
    auto* drawn = new QIcon;
    // Each size is drawn separately, so small icons get their own line width instead of a
    // scaled-down picture.
    for (int size : {16, 32, 48, 64, 128}) drawn->addPixmap(LogoPicture(size));
    return drawn;
  }();
  return *icon;
}

QIcon StandardGlyph(QStyle::StandardPixmap which) {
  // Kept for the whole process for the same reason as the program icon. A glyph comes from the
  // style in use at its first request, so a later change of style doesn't alter it.
  static auto* const made = new std::map<QStyle::StandardPixmap, QIcon>;
  const auto found = made->find(which);
  if (found != made->end()) return found->second;
  return made->emplace(which, QApplication::style()->standardIcon(which)).first->second;
}

}  // namespace krv

namespace krv {

namespace {

// A 16 x 16 glyph: axis lines in `axisColour`, then a polyline through `points` in `colour`.
QIcon LineGlyph(std::initializer_list<QLine> axes, const QColor& axisColour,
                std::initializer_list<QPoint> points, const QColor& colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(axisColour, 1));
  // The axes come first, so that the coloured line lies over them where they cross.
  for (const QLine& axis : axes) painter.drawLine(axis);
  painter.setPen(QPen(colour, 1));
  painter.drawPolyline(std::data(points), static_cast<int>(points.size()));
  return QIcon(pixmap);
}

}  // namespace

// Since y counts downwards, going from (2, 12) to (14, 2) shows a rising line above the axis at
// 14.
QIcon GraphGlyph() {
  return LineGlyph({QLine(1, 14, 14, 14), QLine(1, 1, 1, 14)}, QColor(0x33, 0x66, 0x77),
                   {{2, 12}, {5, 9}, {7, 10}, {10, 5}, {12, 6}, {14, 2}}, Qt::blue);
}

// The axis lies at y 8 and the points swing to both sides of it: 3 is five pixels above, 13 five
// below.
QIcon ReturnsGlyph() {
  return LineGlyph({QLine(1, 8, 14, 8)}, QColor(0x80, 0x80, 0x80),
                   {{1, 8}, {3, 3}, {5, 11}, {7, 6}, {9, 13}, {11, 4}, {13, 9}, {14, 7}},
                   QColor(0x00, 0x80, 0x00));
}

}  // namespace krv
