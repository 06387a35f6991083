#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <initializer_list>
#include <utility>

class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace krv {

// Puts `widget` at left, top with width and height in its parent's client pixels.
void Place(QWidget* widget, int left, int top, int width, int height);

// Gives a top-level window a fixed client area of width x height pixels.
void SetFixedClientSize(QWidget* window, int width, int height);

// The windows' face colour (the charts' background) and the windows' control font: the sans
// face of the charts at 11 pixels, the size of an 8-point dialog font at 96 dpi.
QColor WindowFaceColour();
QFont ControlFont();

// A label showing `text` as plain text (markup in a title is shown literally).
QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top);

// Makes `field` show the beginning of every text set on it. A line edit scrolls to the end of
// a text wider than itself, so "0.724427555170217" would read "724427555170217"; a number must be
// read from its sign and first digits. Every read-only number field of every window goes through
// this (MakeReadOnlyField does it for the fields it makes).
void ShowFromStart(QLineEdit* field);

// A read-only field at its place, holding `text`, that shows the beginning of its text.
QLineEdit* MakeReadOnlyField(QWidget* parent, const QString& text, int left, int top, int width,
                             int height = 21);

// Gives each control its object name (its member name without the trailing underscore), by
// which tests and Qt's own tools find it.
void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls);

// A push button with `caption` at its place.
QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height);

}  // namespace krv
