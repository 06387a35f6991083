#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace krv {

// Puts `widget` at left, top with width and height in its parent's client pixels.
void Place(QWidget* widget, int left, int top, int width, int height);

// Gives a top-level window a fixed client area of width x height pixels.
void SetFixedClientSize(QWidget* window, int width, int height);

// The windows' face colour (the charts' background) and the windows' control font: the sans
// face of the charts at 11 pixels, the size of the classic 8-point dialog font at 96 dpi.
QColor WindowFaceColour();
QFont ControlFont();

// A label showing `text` as plain text (markup in a title is shown literally).
QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top);

// A push button with `caption` at its place.
QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height);

}  // namespace krv
