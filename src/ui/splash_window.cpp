/*
 * Shows the splash picture in a frameless window of fixed size and hides it on a mouse press.
 */
#include "ui/splash_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "ui/pictures.h"

namespace krv {

SplashWindow::SplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(SplashPicture()) {
  setFixedSize(387, 252);
  // Without a primary screen the window is not moved and keeps its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(387 / 2, 252 / 2));
  }
}

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), picture_);
}

void SplashWindow::mousePressEvent(QMouseEvent*) { hide(); }

}  // namespace krv
