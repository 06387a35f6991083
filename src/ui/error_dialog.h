#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace krv {

// The error dialog: caption "Error...", a large red "!" and the message, centred and wrapped, and
// a "Close" button. The whole message is shown: a word too long for a line (a path) wraps at any
// character, and the dialog grows downwards as the message needs. The message can be selected and
// copied. Esc, Ctrl+W, "Close" and the close box close it. Shown modally by ShowError.
class ErrorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ErrorDialog(const QString& message, QWidget* parent = nullptr);

 private:
  QTextEdit* messageField_ = nullptr;
  QPushButton* closeButton_ = nullptr;
};

}  // namespace krv
