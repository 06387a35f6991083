#include "ui/progress_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "core/random_stream.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// Lets the window system show what was drawn and the dialog receive Esc. Other windows take no
// input meanwhile, as the dialog is application-modal.
void LetTheScreenCatchUp() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

// The pixel column where the bar of position x ends (end pixel left out).
int BarEnd(double x, double startValue, double endValue) {
  return static_cast<int>((x - startValue) * ProgressDialog::kBarWidth / (endValue - startValue) +
                          ProgressDialog::kBarLeft);
}

}  // namespace

ProgressDialog::ProgressDialog(const QString& message, double endValue, double startValue)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QStringLiteral("Wait..."));
  setWindowModality(Qt::ApplicationModal);
  setFont(ControlFont());
  SetFixedClientSize(this, 237, 62);
  messageLabel_ = MakeLabel(this, QString(), 4, 8);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(237 / 2, 62 / 2));
  }
  Restart(message, endValue, startValue);
}

void ProgressDialog::Restart(const QString& message, double endValue, double startValue) {
  message_ = message.left(99);
  messageLabel_->setText(message_);
  messageLabel_->adjustSize();
  startValue_ = startValue;
  endValue_ = endValue;
  stopped_ = false;
  position_ = 0;
  percentage_ = -1;
  show();
  repaint();
  LetTheScreenCatchUp();
}

bool ProgressDialog::UpdateProgress(double x) {
  if (UniformInt(32768) % 100 > 4) return true;
  if (stopped_) return false;
  const bool shown = x == startValue_;
  if (shown) {
    show();
    raise();
  }
  if (x == endValue_) hide();
  const int barBefore = BarEnd(position_, startValue_, endValue_);
  const int percentageBefore = percentage_;
  position_ = x;
  const double fraction = (x - startValue_) / (endValue_ - startValue_);
  percentage_ = static_cast<int>(fraction * 100);
  if (isVisible()) {
    // Most updates of a long computation move neither the bar's end nor the percentage: the
    // picture is the same, so it is not drawn again.
    if (shown || percentage_ != percentageBefore ||
        BarEnd(position_, startValue_, endValue_) != barBefore) {
      repaint();
    }
    LetTheScreenCatchUp();
  }
  return true;
}

void ProgressDialog::ShowPosition(double x) {
  const int barBefore = BarEnd(position_, startValue_, endValue_);
  const int percentageBefore = percentage_;
  position_ = x;
  percentage_ = static_cast<int>((x - startValue_) / (endValue_ - startValue_) * 100);
  if (percentage_ != percentageBefore || BarEnd(position_, startValue_, endValue_) != barBefore) {
    update();
  }
}

QPushButton* ProgressDialog::OfferStop() {
  if (stopButton_ != nullptr) return stopButton_;
  SetFixedClientSize(this, 237, 94);
  stopButton_ = MakeButton(this, QStringLiteral("Stop"), 158, 64, 75, 25);
  stopButton_->setObjectName(QStringLiteral("stopButton"));
  connect(stopButton_, &QPushButton::clicked, this, [this] { stopped_ = true; });
  stopButton_->show();
  return stopButton_;
}

Progress ProgressDialog::AsProgress() {
  return [this](std::int64_t done, std::int64_t total) {
    const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0;
    return UpdateProgress(startValue_ + (endValue_ - startValue_) * fraction);
  };
}

void ProgressDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), WindowFaceColour());
  painter.setPen(Qt::black);
  painter.drawRect(kBarLeft, kBarTop, kBarWidth - 1, kBarHeight - 1);
  if (percentage_ < 0) return;
  // The bar: rows inside the outline, from its left edge to X (end pixel left out).
  const int barEnd = BarEnd(position_, startValue_, endValue_);
  if (barEnd > kBarLeft + 1) {
    painter.fillRect(QRect(kBarLeft + 1, kBarTop + 1,
                           std::min(barEnd, kBarLeft + kBarWidth - 1) - kBarLeft - 1,
                           kBarHeight - 2),
                     Qt::blue);
  }
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  const QString text = QStringLiteral(" %1% ").arg(percentage_);
  const QFontMetrics metrics(bold);
  const int width = metrics.horizontalAdvance(text);
  // Right of the message, kept inside the dialog so that "100%" is never cut.
  const QRect cell(std::min(186 + width / 2, 237 - width), 8, width, metrics.height());
  painter.fillRect(cell, WindowFaceColour());
  painter.setPen(Qt::black);
  painter.drawText(cell.left(), cell.top() + metrics.ascent(), text);
}

void ProgressDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    stopped_ = true;
    event->accept();
    return;
  }
  event->ignore();
}

}  // namespace krv
