#pragma once

#include <QPixmap>
#include <QWidget>

namespace krv {

// The splash window: borderless, 387 x 252, centred on the screen, showing the splash picture
// while the program starts.
class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  SplashWindow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A click on the splash puts it away early.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace krv
