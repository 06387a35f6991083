#pragma once

#include <QWidget>

#include "core/progress.h"

class QLabel;
class QPushButton;

namespace krv {

// The progress dialog ("Wait..."): a message, a bar and a percentage. The computation that needs
// it creates it (it shows itself at once), calls UpdateProgress as it goes and destroys it when
// done. Esc marks it stopped. While it is on screen it is application-modal, so the windows take
// no input until the computation ends.
class ProgressDialog : public QWidget {
  Q_OBJECT

 public:
  // `message` (at most 99 characters are kept); `endValue` is the position of 100 %,
  // `startValue` that of 0 % (it may be the larger one; the two must differ).
  ProgressDialog(const QString& message, double endValue, double startValue);

  // Shows the dialog for the next part of a computation: a new message and bar span, the bar
  // empty and no percentage yet, as a dialog created afresh would be (not stopped).
  void Restart(const QString& message, double endValue, double startValue);

  // Reports position x. Only about one call in twenty does anything: each call first draws from
  // the program's random stream and returns true at once unless the draw modulo 100 is at most 4.
  // A call that passes the gate returns false when the dialog was stopped; otherwise it shows the
  // dialog again at the start position, hides it at the end position, and draws the bar and the
  // percentage for x.
  bool UpdateProgress(double x);

  // Draws the bar and the percentage for position x at once, without the random gate and
  // without running the event loop: for a computation on another thread, whose position the
  // window thread shows a few times a second.
  void ShowPosition(double x);

  // Adds a "Stop" button under the bar, which marks the dialog stopped as Esc does, and returns
  // it: for a computation on another thread, during which the dialog takes clicks.
  QPushButton* OfferStop();

  // The core's progress callback over this dialog: done / total is reported as the position
  // start + (end - start) * done / total; returning false asks the computation to stop.
  Progress AsProgress();

  const QString& Message() const { return message_; }
  bool Stopped() const { return stopped_; }
  // The position drawn last, and its percentage (-1 before the first drawing update).
  double Position() const { return position_; }
  int Percentage() const { return percentage_; }

  // The bar's outline: left, top, width, height.
  static constexpr int kBarLeft = 4;
  static constexpr int kBarTop = 28;
  static constexpr int kBarWidth = 229;
  static constexpr int kBarHeight = 29;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString message_;
  QLabel* messageLabel_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  double startValue_ = 0;
  double endValue_ = 1;
  bool stopped_ = false;
  double position_ = 0;
  int percentage_ = -1;
};

}  // namespace krv
