#pragma once

#include <QGroupBox>

#include "core/analysis/interpretation.h"
#include "ui/analysis_controls.h"
#include "ui/title_label.h"

class QAbstractButton;
class QLabel;

namespace krv {

// The " Data interpretation  " radio group, 161 x 97: "  quote", "  return", "  return" with a
// raised "2" (a small read-only edit box laid over the group's parent at `squareLeft`,
// `squareTop`) and "| return |". A click on an item emits Clicked with the item's index, the
// Interpretation value.
class InterpretationGroup : public RadioGroup {
  Q_OBJECT

 public:
  InterpretationGroup(QWidget* parent, int left, int top, int squareLeft, int squareTop,
                       Interpretation initial);

  Interpretation DataInterpretation() const;
  void SetInterpretation(Interpretation interpretation);
  // The radio button of an item, for tests and tab order.
  QAbstractButton* Item(Interpretation interpretation) const;
};

// A data set's title as the source-data groups show it: plain text, centred, word-wrapped, in
// dark red, with `hint`; cut with "…" when it does not fit.
TitleLabel* MakeTitleLabel(QWidget* parent, const QString& hint);

// The " Source data " group box with the data set's title in a centred, word-wrapped, dark red
// label (hint "Input data"). The title is plain text, cut with "…" when it does not fit.
class SourceDataBox : public QGroupBox {
  Q_OBJECT

 public:
  SourceDataBox(QWidget* parent, int left, int top, int width, int height);

  TitleLabel* Label() const { return label_; }

 private:
  TitleLabel* label_ = nullptr;
};

}  // namespace krv
