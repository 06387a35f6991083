/*
 * Provides the interpretation radio group and the captioned box for a data set's title. The radio
 * group converts between item positions and Interpretation values by plain casts, so its captions
 * must stay in the order of that enum.
 */
#include "ui/interpretation_group.h"

#include <QLabel>
#include <QLineEdit>

#include "ui/window_layout.h"

namespace krv {

InterpretationGroup::InterpretationGroup(QWidget* parent, int left, int top, int squareLeft,
                                           int squareTop, Interpretation initial)
    : RadioGroup(parent, QStringLiteral(" Data interpretation  "),
                  {QStringLiteral("  quote"), QStringLiteral("  return"), QStringLiteral("  return"),
                   QStringLiteral("| return |")},
                  1, left, top, 161, 97, static_cast<int>(initial)) {
  // The raised "2" of the squared return, over the group.
  auto* square = new QLineEdit(QStringLiteral("2"), parent);
  // This line edit is only decoration: it takes no focus and lets mouse events through, so a click
  // on the "2" reaches what lies beneath. It is a child of the parent and not of the group, so
  // squareLeft and squareTop are in the parent's coordinates.
  square->setReadOnly(true);
  square->setFrame(false);
  square->setFocusPolicy(Qt::NoFocus);
  square->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont small = ControlFont();
  small.setPixelSize(9);
  square->setFont(small);
  QPalette face = square->palette();
  face.setColor(QPalette::Base, WindowFaceColour());
  square->setPalette(face);
  Place(square, squareLeft, squareTop, 13, 19);
  square->raise();
}

Interpretation InterpretationGroup::DataInterpretation() const {
  // A negative index is raised to 0, the first item, so the cast never receives a negative value.
  return static_cast<Interpretation>(std::max(0, ItemIndex()));
}

void InterpretationGroup::SetInterpretation(Interpretation interpretation) {
  SetItemIndex(static_cast<int>(interpretation));
}

QAbstractButton* InterpretationGroup::Item(Interpretation interpretation) const {
  return RadioGroup::Item(static_cast<int>(interpretation));
}

TitleLabel* MakeTitleLabel(QWidget* parent, const QString& hint) {
  auto* label = new TitleLabel(parent, hint);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: #400000"));
  return label;
}

SourceDataBox::SourceDataBox(QWidget* parent, int left, int top, int width, int height)
    : QGroupBox(QStringLiteral(" Source data "), parent) {
  Place(this, left, top, width, height);
  label_ = MakeTitleLabel(this, QStringLiteral("Input data"));
  QFont font = ControlFont();
  font.setPixelSize(12);
  label_->setFont(font);
  // Leaves 6 pixels free at the left, right and bottom, and 18 at the top for the caption: a box
  // of 161 by 101 gets a label of 149 by 77.
  Place(label_, 6, 18, width - 12, height - 24);
}

}  // namespace krv
