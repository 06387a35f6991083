#include "ui/error_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "ui/window_layout.h"

namespace krv {

ErrorDialog::ErrorDialog(const QString& message, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Error..."));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  SetFixedClientSize(this, 275, 92);
  move(324, 319);

  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Box);
  bevel->setFrameShadow(QFrame::Sunken);
  Place(bevel, 8, 8, 261, 53);

  auto* sign = new QLabel(QStringLiteral("!"), this);
  QFont signFont = ControlFont();
  signFont.setPixelSize(41);
  signFont.setBold(true);
  sign->setFont(signFont);
  sign->setStyleSheet(QStringLiteral("color: red"));
  Place(sign, 14, 11, 16, 46);

  messageLabel_ = new QLabel(this);
  messageLabel_->setObjectName(QStringLiteral("messageLabel"));
  messageLabel_->setTextFormat(Qt::PlainText);
  messageLabel_->setText(message);
  messageLabel_->setWordWrap(true);
  messageLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont messageFont = ControlFont();
  messageFont.setPixelSize(12);
  messageLabel_->setFont(messageFont);
  Place(messageLabel_, 32, 20, 232, 35);

  closeButton_ = MakeButton(this, QStringLiteral("Close"), 193, 65, 75, 25);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setDefault(true);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace krv
