#pragma once

#include <QLineEdit>

namespace krv {

// An edit holding one coefficient of a simulated model. When the user leaves it for another
// control of the window, its text becomes the number it holds (ReadFieldNumber: "0,2" holds 0.2)
// in the general number format (text that does not begin with a number gives "0"), as an
// absolute value or with its sign kept; Edited() then tells whether that number differs from the one the field held when the
// user entered it. Focus that moves because the whole window was (de)activated or a popup opened
// is no entering or leaving.
class CoefficientField : public QLineEdit {
  Q_OBJECT

 public:
  enum class Sign { Absolute, Kept };

  CoefficientField(const QString& text, Sign sign, QWidget* parent);

  // The text read as a decimal number (ReadFieldNumber).
  double Value() const;

 signals:
  // The user left the field holding another number than on entering it.
  void Edited();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Sign sign_;
  double entryValue_ = 0;
};

}  // namespace krv
