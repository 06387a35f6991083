#include "ui/error_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "ui/window_layout.h"

namespace krv {
namespace {

constexpr int kClientWidth = 275;
constexpr int kClientHeight = 92;
// The message's place when it takes at most two lines.
constexpr int kMessageLeft = 32;
constexpr int kMessageTop = 20;
constexpr int kMessageWidth = 232;
constexpr int kMessageHeight = 35;

}  // namespace

ErrorDialog::ErrorDialog(const QString& message, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Error..."));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  move(324, 319);

  // A read-only text field without frame or background, so that it reads like a label but wraps
  // a long path anywhere and lets the message be selected and copied.
  messageField_ = new QTextEdit(this);
  messageField_->setObjectName(QStringLiteral("messageField"));
  messageField_->setReadOnly(true);
  messageField_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                         Qt::TextSelectableByKeyboard);
  messageField_->setFrameShape(QFrame::NoFrame);
  messageField_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  messageField_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  messageField_->viewport()->setAutoFillBackground(false);
  QPalette black = messageField_->palette();
  black.setColor(QPalette::Text, Qt::black);
  messageField_->setPalette(black);
  QFont messageFont = ControlFont();
  messageFont.setPixelSize(12);
  messageField_->setFont(messageFont);
  messageField_->document()->setDocumentMargin(0);
  QTextOption wrapping(Qt::AlignHCenter);
  wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  messageField_->document()->setDefaultTextOption(wrapping);
  messageField_->setPlainText(message);
  // The height the message needs at the field's width, laid out as the field will lay it out
  // once shown: the field's own document, not yet laid out at its width, would measure it
  // taller.
  QTextDocument measure;
  measure.setDefaultFont(messageFont);
  measure.setDocumentMargin(0);
  measure.setDefaultTextOption(wrapping);
  measure.setPlainText(message);
  measure.setTextWidth(kMessageWidth);
  // Everything below the message moves down by what the message needs beyond two lines.
  const int needed = static_cast<int>(std::ceil(measure.size().height()));
  const int extra = std::max(0, needed - kMessageHeight);
  Place(messageField_, kMessageLeft, kMessageTop, kMessageWidth, kMessageHeight + extra);
  SetFixedClientSize(this, kClientWidth, kClientHeight + extra);

  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Box);
  bevel->setFrameShadow(QFrame::Sunken);
  Place(bevel, 8, 8, 261, 53 + extra);
  bevel->lower();

  auto* sign = new QLabel(QStringLiteral("!"), this);
  QFont signFont = ControlFont();
  signFont.setPixelSize(41);
  signFont.setBold(true);
  sign->setFont(signFont);
  sign->setStyleSheet(QStringLiteral("color: red"));
  Place(sign, 14, 11, 16, 46);

  closeButton_ = MakeButton(this, QStringLiteral("Close"), 193, 65 + extra, 75, 25);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setDefault(true);
  closeButton_->setFocus();
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QDialog::reject);
}

}  // namespace krv
