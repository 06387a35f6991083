/*
 * Builds a fixed-size dialog whose texts are child labels and whose pictures, frame and rules are
 * painted by the dialog itself. The constructor prepares both pixmaps once, so a repaint only
 * draws them. Qt paints children after their parent, so the labels lie on top of the background.
 */
#include "ui/about_box.h"

#include <QLabel>
#include <QPainter>
#include <QShortcut>

#include "ui/pictures.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

constexpr int kClientWidth = 391;
constexpr int kClientHeight = 237;

// A label that wraps its text within the given box, for the paragraphs that need more than one
// line.
QLabel* TextLabel(QWidget* parent, const QString& text, int left, int top, int width, int height) {
  QLabel* label = MakeLabel(parent, text, left, top);
  label->setWordWrap(true);
  Place(label, left, top, width, height);
  return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent),
      background_(AboutBackground(kClientWidth, kClientHeight)),
      logo_(LogoPicture(72)) {
  setWindowTitle(QStringLiteral("About..."));
  // setWindowFlags replaces the whole set, so the dialog type has to be named again with the title
  // bar hints.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  SetFixedClientSize(this, kClientWidth, kClientHeight);
  move(280, 309);

  QLabel* name = TextLabel(this, QStringLiteral("Korvane"), 20, 14, 200, 26);
  QFont nameFont = ControlFont();
  nameFont.setPixelSize(19);
  nameFont.setBold(true);
  name->setFont(nameFont);
  name->setAlignment(Qt::AlignCenter);
  name->setStyleSheet(QStringLiteral("color: #000066"));
  TextLabel(this, QStringLiteral("ver. 2.0"), 224, 22, 60, 16);

  // The paragraphs keep equal margins: 14 + 363 + 14 = 391, the client width.
  TextLabel(this,
            QStringLiteral("Welcome to Korvane, a complete tool for the analysis of time series."),
            14, 104, 363, 30);
  TextLabel(this,
            QStringLiteral("Made for the analysis of one firm's stocks and depositary receipts and "
                           "usable for any series of positive values, it offers R/S analysis, "
                           "partial correlation, fine and coarse volatilities, variance plot, "
                           "variogram, ARCH-family models and other methods of statistical and "
                           "stochastic analysis."),
            14, 134, 363, 66);
  // The box ends at 150 + 233 = 383, so the right-aligned text stops 8 pixels before the window's
  // edge.
  QLabel* credits = TextLabel(this,
                              QStringLiteral("The Korvane developers, korvane@example.org"),
                              150, 212, 233, 16);
  QFont creditsFont = ControlFont();
  creditsFont.setPixelSize(10);
  creditsFont.setItalic(true);
  credits->setFont(creditsFont);
  credits->setAlignment(Qt::AlignRight);
  // QDialog handles Esc itself; this shortcut adds the platform's close key with the same outcome.
  // The dialog owns the shortcut.
  connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QDialog::reject);
}

void AboutBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawn first, since everything after it goes on top.
  painter.drawPixmap(0, 0, background_);
  // The name's box with its silver bar at the left edge.
  painter.fillRect(QRect(14, 12, 4, 30), QColor(0xC0, 0xC0, 0xC0));
  // The framed logo with its grey shadow.
  const QRect logo(303, 12, 72, 72);
  // Painted before the logo, so that only the part shifted 4 pixels to the right and down shows
  // beyond it.
  painter.fillRect(logo.translated(4, 4), QColor(0x80, 0x80, 0x80));
  painter.drawPixmap(logo, logo_);
  painter.setPen(Qt::black);
  // A one-pixel outline covers one pixel more than the rectangle's size, so 71 by 71 frames
  // exactly the 72 by 72 logo.
  painter.drawRect(logo.adjusted(0, 0, -1, -1));
  // The silver rule across the window.
  painter.fillRect(QRect(10, 94, kClientWidth - 20, 2), QColor(0xC0, 0xC0, 0xC0));
}

}  // namespace krv
