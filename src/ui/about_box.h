#pragma once

#include <QDialog>
#include <QPixmap>

namespace krv {

// The about box ("About..."): the product name and version, a framed logo, a silver rule, the
// welcome text and the credits, over a background picture. Closed by the close box, Esc or
// Ctrl+W.
class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap background_;
  QPixmap logo_;
};

}  // namespace krv
