/*
 * Remembers the number held on entry, and on leaving rewrites the text in normal form and
 * compares.
 */
#include "ui/coefficient_field.h"

#include <QFocusEvent>

#include "core/data/field_number.h"
#include "core/models/simulation/simulation_params.h"

namespace krv {
namespace {

// Both handlers must use the same test, or entryValue_ would be renewed without a matching
// comparison.
bool WithinWindow(const QFocusEvent* event) {
  return event->reason() != Qt::ActiveWindowFocusReason &&
         event->reason() != Qt::PopupFocusReason;
}

}  // namespace

CoefficientField::CoefficientField(const QString& text, Sign sign, QWidget* parent)
    : QLineEdit(text, parent), sign_(sign) {}

double CoefficientField::Value() const { return ReadFieldNumber(text().toStdString()); }

void CoefficientField::focusInEvent(QFocusEvent* event) {
  if (WithinWindow(event)) entryValue_ = Value();
  QLineEdit::focusInEvent(event);
}

void CoefficientField::focusOutEvent(QFocusEvent* event) {
  if (WithinWindow(event)) {
    const std::string typed = text().toStdString();
    setText(QString::fromStdString(sign_ == Sign::Absolute ? AbsoluteNumberText(typed)
                                                           : SignedNumberText(typed)));
    repaint();
    // Compared after the rewrite: in an Absolute field entered with 0.2, typing "-0.2" becomes
    // "0.2" again and emits nothing.
    if (Value() != entryValue_) emit Edited();
  }
  QLineEdit::focusOutEvent(event);
}

}  // namespace krv
