#pragma once

#include <QIcon>
#include <QPixmap>

namespace krv {

// The program's own pictures, drawn in code: a chart-like motif of a rising, jagged quote line
// over a grid in the program's blues.

// The splash picture, 387 x 252, with the product name.
QPixmap SplashPicture();
// The main window's background for a client area of the given size: a light gradient with a
// faint quote line.
QPixmap MainWindowBackground(int width, int height);
// The about box's background and its framed logo.
QPixmap AboutBackground(int width, int height);
QPixmap LogoPicture(int size);
// The window icon of every window.
QIcon ProgramIcon();

}  // namespace krv

namespace krv {

// Small glyphs of the main window's "Graph" and "Returns" buttons: a rising quote line, and
// returns swinging about a zero line.
QIcon GraphGlyph();
QIcon ReturnsGlyph();

}  // namespace krv
