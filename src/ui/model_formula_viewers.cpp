/*
 * Renders the equations of four volatility models as pixmaps and shows them in small fixed
 * windows. A viewer's constructor lists its lines with their positions; FormulaPicture paints the
 * card and passes the formula lines to DrawFormula, which interprets the script marks and moves a
 * pen position from left to right. The finished pixmap goes to the FormulaViewer base, so
 * paintEvent copies a ready image and parses nothing. Since pixmaps and font metrics are used, the
 * application object must exist before a viewer or a formula button is made.
 */
#include "ui/model_formula_viewers.h"

#include <QAction>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QIcon>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "ui/pictures.h"
#include "ui/qpainter_canvas.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// One line of a formula picture. The text is plain except for three marks: "_{...}" sets the
// group as a subscript, "^{...}" as a superscript (a subscript and a superscript that follow
// each other are stacked at the same place), and "\u03A3" is drawn larger, as the summation sign.
struct FormulaLine {
  // The viewers' brace lists fill these fields in declaration order, with the vertical position
  // first: {38, 22, ...} puts the baseline at y 38 and the start at x 22. Swapping the two fields
  // would still compile and would misplace every line.
  double Top;     // baseline of the line, in pixels from the picture's top
  double Left;    // start of the line
  QString Text;
  bool Caption = false;  // a heading in bold sans type rather than a formula
};

// The size is cut to whole pixels, so a script at 22 * 0.62 = 13.64 is set at 13. It must come out
// above zero, as Qt refuses smaller pixel sizes.
QFont FormulaFont(double pixelSize) {
  QFont font(InstalledFace("Times New Roman"));
  font.setPixelSize(static_cast<int>(pixelSize));
  font.setItalic(true);
  return font;
}

// Reads the group "{...}" that starts at `at` (after the "_" or "^"); moves `at` past it.
QString ReadGroup(const QString& text, int& at) {
  // Without an opening brace the position stays put and the script is empty. DrawFormula has
  // already stepped over the mark itself, so its loop still moves forward.
  if (at >= text.size() || text[at] != QLatin1Char('{')) return {};
  // The first closing brace ends the group, so groups can't be nested. For "{2}_{t}" read from 0,
  // close is 2, the group is "2" and `at` becomes 3, on the next mark. A group left open runs to
  // the end of the text.
  const int close = text.indexOf(QLatin1Char('}'), at);
  const QString group = text.mid(at + 1, (close < 0 ? text.size() : close) - at - 1);
  at = close < 0 ? text.size() : close + 1;
  return group;
}

// Draws one formula line with its scripts; returns nothing, the painter keeps no state.
void DrawFormula(QPainter& painter, const FormulaLine& line, double size) {
  const QFont base = FormulaFont(size);
  const QFont script = FormulaFont(size * 0.62);
  QFont sigma = FormulaFont(size * 1.45);
  sigma.setItalic(false);
  const double subShift = size * 0.32;
  const double supShift = size * 0.45;
  double x = line.Left;
  const double y = line.Top;
  const QString& text = line.Text;
  QString run;
  // Plain characters are gathered in `run` and drawn together. Anything that draws or measures at
  // x must flush first, because x still stands at the start of the pending run until then.
  const auto flush = [&] {
    if (run.isEmpty()) return;
    painter.setFont(base);
    painter.drawText(QPointF(x, y), run);
    x += QFontMetricsF(base).horizontalAdvance(run);
    run.clear();
  };
  for (int at = 0; at < text.size();) {
    const QChar character = text[at];
    if (character == QLatin1Char('_') || character == QLatin1Char('^')) {
      flush();
      QString sub, sup;
      while (at < text.size() &&
             (text[at] == QLatin1Char('_') || text[at] == QLatin1Char('^'))) {
        const bool lower = text[at] == QLatin1Char('_');
        ++at;
        (lower ? sub : sup) = ReadGroup(text, at);
      }
      painter.setFont(script);
      const QFontMetricsF metrics(script);
      if (!sub.isEmpty()) painter.drawText(QPointF(x, y + subShift), sub);
      if (!sup.isEmpty()) painter.drawText(QPointF(x, y - supShift), sup);
      // The wider script decides how far x moves, so the following text clears both; an empty one
      // measures zero. At size 22 the added gap is 2.2 pixels.
      x += std::max(metrics.horizontalAdvance(sub), metrics.horizontalAdvance(sup)) + size * 0.1;
      continue;
    }
    if (character == QChar(0x03A3)) {
      flush();
      painter.setFont(sigma);
      // The larger sign is lowered a little, by 2.64 pixels at size 22. Its bounds are ordinary
      // scripts after it, so they appear to its right and not above and below.
      painter.drawText(QPointF(x, y + size * 0.12), QString(character));
      x += QFontMetricsF(sigma).horizontalAdvance(QString(character)) + size * 0.05;
      ++at;
      continue;
    }
    run += character;
    ++at;
  }
  // Text after the last mark is still waiting in `run` and would be lost without this call.
  flush();
}

// The picture of a viewer: a white card with a dark blue frame, the model's name and its lines.
QPixmap FormulaPicture(int width, int height, const std::vector<FormulaLine>& lines,
                       double size) {
  QPixmap picture(width, height);
  // A new pixmap has undefined content, so it's filled before anything is painted.
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(QPen(QColor(0x00, 0x00, 0x66), 2));
  // The frame is inset by 4 pixels, which keeps the 2 pixel pen wholly inside the picture: at 413
  // x 209 it measures 405 x 201.
  painter.drawRect(QRectF(4, 4, width - 8, height - 8));
  for (const FormulaLine& line : lines) {
    if (line.Caption) {
      QFont caption(InstalledFace("Arial"));
      caption.setPixelSize(static_cast<int>(size * 0.85));
      caption.setBold(true);
      painter.setFont(caption);
      painter.setPen(QColor(0x00, 0x00, 0x66));
      painter.drawText(QPointF(line.Left, line.Top), line.Text);
    } else {
      // The pen is set again for each line because the frame and the captions leave it dark blue.
      // DrawFormula sets fonts but takes the colour as it finds it.
      painter.setPen(Qt::black);
      DrawFormula(painter, line, size);
    }
  }
  return picture;
}

// Must stay the character DrawFormula compares with, or the sums would be drawn at text size.
const QString kSigma = QStringLiteral("\u03A3");

}  // namespace

// Builds the icon from two pieces of text, the letter at 13 pixels and the exponent at 9, raised
// by its smaller baseline. The parent owns the button; no click handler is connected here, so the
// caller has to do it.
QToolButton* MakeFormulaButton(QWidget* parent, int left, int top, int width, int height) {
  QPixmap glyph(16, 16);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(QColor(0x00, 0x00, 0x66));
  painter.setFont(FormulaFont(13));
  painter.drawText(QPointF(1, 13), QStringLiteral("\u03C3"));
  painter.setFont(FormulaFont(9));
  painter.drawText(QPointF(9, 8), QStringLiteral("2"));
  // Painting is ended before the icon takes the pixmap, which must not be shared while a painter
  // is active on it.
  painter.end();
  auto* button = new QToolButton(parent);
  Place(button, left, top, width, height);
  button->setIcon(QIcon(glyph));
  button->setToolTip(QStringLiteral("Model specification"));
  button->setAutoRaise(true);
  button->setObjectName(QStringLiteral("formulaButton"));
  return button;
}

FormulaViewer::FormulaViewer(const QString& modelName, int clientWidth, int clientHeight,
                               QPixmap picture)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      picture_(std::move(picture)) {
  // The window has no parent to delete it, so closing does. Viewers must therefore be created with
  // new, and pointers to them become invalid after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(modelName + QLatin1String(FormulaViewerCaptionSuffix));
  setWindowIcon(ProgramIcon());
  SetFixedClientSize(this, clientWidth, clientHeight);
  // Without controls of its own the viewer closes from the keyboard, with or without a window
  // manager's title bar: Esc, or the platform's Close keys (Ctrl+W, and Ctrl+F4 on some).
  QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
  closeKeys.prepend(QKeySequence(Qt::Key_Escape));
  auto* closeAction = new QAction(this);
  closeAction->setShortcuts(closeKeys);
  connect(closeAction, &QAction::triggered, this, &QWidget::close);
  // Being the action's parent only gives ownership. The shortcuts work once the action is also
  // added to the widget.
  addAction(closeAction);
}

void FormulaViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The four viewers pass the same size for the window and the picture, such as 413 x 209, so the
  // smooth scaling matters only where the client area differs from that.
  painter.drawPixmap(rect(), picture_);
}

ArchFormulaViewer::ArchFormulaViewer()
    : FormulaViewer(
          QStringLiteral("ARCH"), 413, 209,
          FormulaPicture(413, 209,
                         {{38, 22, QStringLiteral("ARCH(p)"), true},
                          {92, 22,
                           QStringLiteral("\u03C3^{2}_{t} = c_{0} + c_{1}Z^{2}_{t\u22121} + "
                                          "c_{2}Z^{2}_{t\u22122} + \u2026 + c_{p}Z^{2}_{t\u2212p}")},
                          {140, 22, QStringLiteral("Z_{t} = \u03C3_{t}\u03B5_{t} ,   "
                                                   "\u03B5_{t} ~ N(0, 1)")},
                          {180, 22, QStringLiteral("c_{0}, c_{1}, \u2026, c_{p} \u2265 0 ,   "
                                                   "p = 1 \u2026 4")}},
                         22)) {}

// The bounds follow the sign directly in the text, so "^{p}_{i=1}" becomes one stacked pair beside
// it.
GarchFormulaViewer::GarchFormulaViewer()
    : FormulaViewer(
          QStringLiteral("GARCH"), 411, 209,
          FormulaPicture(411, 209,
                         {{38, 22, QStringLiteral("GARCH(p,p)"), true},
                          {92, 18,
                           QStringLiteral("\u03C3^{2}_{t} = c_{0} + ") + kSigma +
                               QStringLiteral("^{p}_{i=1} c_{i}Z^{2}_{t\u2212i} + ") + kSigma +
                               QStringLiteral("^{p}_{j=1} b_{j}\u03C3^{2}_{t\u2212j}")},
                          {140, 18, QStringLiteral("Z_{t} = \u03C3_{t}\u03B5_{t} ,   "
                                                   "\u03B5_{t} ~ N(0, 1)")},
                          {180, 18, QStringLiteral("c_{i}, b_{j} \u2265 0 ,   p = 1 \u2026 4")}},
                         22)) {}

HarchFormulaViewer::HarchFormulaViewer()
    : FormulaViewer(
          QStringLiteral("HARCH"), 413, 209,
          FormulaPicture(
              413, 209,
              {{36, 18, QStringLiteral("HARCH"), true},
               {84, 14,
                QStringLiteral("\u03C3^{2}_{t} = c_{0} + ") + kSigma +
                    QStringLiteral("^{L}_{l=1} q_{l}(Z_{t\u22121} + Z_{t\u22122} + \u2026 + "
                                   "Z_{t\u2212l})^{2}")},
               {128, 14, QStringLiteral("q_{l} = c(i)  for  from_{i} \u2264 l \u2264 to_{i} ,   "
                                        "L = to_{K}")},
               {172, 14, QStringLiteral("Z_{t} = \u03C3_{t}\u03B5_{t} ,   "
                                        "\u03B5_{t} ~ N(0, 1)")}},
              20)) {}

TarchFormulaViewer::TarchFormulaViewer()
    : FormulaViewer(
          QStringLiteral("TARCH"), 491, 259,
          FormulaPicture(
              491, 259,
              {{36, 18, QStringLiteral("TARCH"), true},
               {84, 18,
                QStringLiteral("Z_{t} = a_{0} + ") + kSigma +
                    QStringLiteral("^{m1}_{i=1} a_{i}Z_{t\u2212i} + e_{t}     if  "
                                   "Z_{t\u2212d} \u2265 T")},
               {130, 18,
                QStringLiteral("Z_{t} = a'_{0} + ") + kSigma +
                    QStringLiteral("^{m2}_{i=1} a'_{i}Z_{t\u2212i} + e_{t}     if  "
                                   "Z_{t\u2212d} < T")},
               {178, 18,
                QStringLiteral("e_{t} = \u03C3_{t}\u03B5_{t} ,   \u03C3^{2}_{t} = c_{0} + ") +
                    kSigma + QStringLiteral("^{m3}_{i=1} c_{i}e^{2}_{t\u2212i}")},
               {226, 18, QStringLiteral("\u03B5_{t} ~ N(0, 1) ,   d \u2265 0")}},
              21)) {}

}  // namespace krv
