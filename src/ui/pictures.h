#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStyle>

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
// The application style's standard icon `which`, made once per process: a chart window's save
// button asked the style for it on every opening, which builds its pixmaps anew.
QIcon StandardGlyph(QStyle::StandardPixmap which);

}  // namespace krv

namespace krv {

// Small glyphs of the main window's "Graph" and "Returns" buttons: a rising quote line, and
// returns swinging about a zero line.
QIcon GraphGlyph();
QIcon ReturnsGlyph();

}  // namespace krv
