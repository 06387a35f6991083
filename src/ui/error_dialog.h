#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace krv {

// The error dialog: caption "Error...", a large red "!" and the message, centred and wrapped in a
// label of fixed size, and a "Close" button. Shown modally by ShowError.
class ErrorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ErrorDialog(const QString& message, QWidget* parent = nullptr);

 private:
  QLabel* messageLabel_ = nullptr;
  QPushButton* closeButton_ = nullptr;
};

}  // namespace krv
