#include "ui/interpretation_group.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/window_layout.h"

namespace krv {

TInterpretationGroup::TInterpretationGroup(QWidget* parent, int left, int top, int squareLeft,
                                           int squareTop, TInterpretation initial)
    : QGroupBox(QStringLiteral(" Data interpretation  "), parent) {
  Place(this, left, top, 161, 97);
  buttons_ = new QButtonGroup(this);
  const QString items[] = {QStringLiteral("  quote"), QStringLiteral("  return"),
                           QStringLiteral("  return"), QStringLiteral("| return |")};
  for (int i = 0; i < 4; ++i) {
    auto* item = new QRadioButton(items[i], this);
    Place(item, 4, 18 + 18 * i, 150, 17);
    buttons_->addButton(item, i);
  }
  // The raised "2" of the squared return, over the group.
  auto* square = new QLineEdit(QStringLiteral("2"), parent);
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
  SetInterpretation(initial);
  for (int i = 0; i < 4; ++i) {
    connect(buttons_->button(i), &QAbstractButton::clicked, this,
            [this, i] { emit Clicked(static_cast<TInterpretation>(i)); });
  }
}

TInterpretation TInterpretationGroup::Interpretation() const {
  return static_cast<TInterpretation>(std::max(0, buttons_->checkedId()));
}

void TInterpretationGroup::SetInterpretation(TInterpretation interpretation) {
  buttons_->button(static_cast<int>(interpretation))->setChecked(true);
}

QAbstractButton* TInterpretationGroup::Item(TInterpretation interpretation) const {
  return buttons_->button(static_cast<int>(interpretation));
}

TSourceDataBox::TSourceDataBox(QWidget* parent, int left, int top, int width, int height)
    : QGroupBox(QStringLiteral(" Source data "), parent) {
  Place(this, left, top, width, height);
  label_ = new QLabel(this);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignCenter);
  label_->setToolTip(QStringLiteral("Input data"));
  label_->setStyleSheet(QStringLiteral("color: #400000"));
  QFont font = ControlFont();
  font.setPixelSize(12);
  label_->setFont(font);
  Place(label_, 6, 18, width - 12, height - 24);
}

}  // namespace krv
