/*
 * Builds the small fixed-position controls of the analysis windows and thins out progress reports.
 * The group boxes create their child widgets with themselves as parent, so Qt deletes these
 * together with the box. Button clicks pass through lambdas that re-emit them as Clicked, while
 * setting an index or a range from code emits nothing. The progress functions wrap one callback in
 * another that keeps its own record of the last percent shown.
 */
#include "ui/analysis_controls.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <utility>

#include "ui/progress_dialog.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// The circle of a legend entry: outlined black, filled with the face colour.
class LegendCircle : public QWidget {
 public:
  explicit LegendCircle(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(WindowFaceColour());
    // The half-pixel inset centres the one-pixel pen on whole pixels, so the outline stays inside
    // the widget and is not cut off at its edges.
    painter.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
  }
};

// An item of a radio group: the whole row, not only the mark and the text, takes the click.
class RadioItem : public QRadioButton {
 public:
  RadioItem(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

RadioGroup::RadioGroup(QWidget* parent, const QString& caption,
                         std::initializer_list<QString> items, int columns, int left, int top,
                         int width, int height, int itemIndex)
    : QGroupBox(caption, parent) {
  Place(this, left, top, width, height);
  buttons_ = new QButtonGroup(this);
  const int count = static_cast<int>(items.size());
  // Rounds up, so a last, partly filled column still counts: 5 items in 2 columns give 3 rows.
  // `columns` must be at least 1.
  const int rows = (count + columns - 1) / columns;
  const int columnWidth = (width - 12) / columns;
  // Rows close up when the box is low: 3 rows in a height of 60 are 13 pixels apart, in a height
  // of 100 the full 18.
  const int rowHeight = rows > 0 ? std::min(18, (height - 20) / rows) : 18;
  int index = 0;
  for (const QString& text : items) {
    auto* item = new RadioItem(text, this);
    // Items fill the columns downwards: with 3 rows, item 4 stands in the second column, second
    // row.
    Place(item, 6 + (index / rows) * columnWidth, 18 + (index % rows) * rowHeight,
          columnWidth, 17);
    // The button's id is its index in `items`; ItemIndex, SetItemIndex and Clicked all rely on
    // this.
    buttons_->addButton(item, index);
    ++index;
  }
  SetItemIndex(itemIndex);
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { emit Clicked(id); });
}

// Gives -1 while no item is checked.
int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
  // An index without a button leaves the selection as it was.
  if (QAbstractButton* item = buttons_->button(index)) item->setChecked(true);
}

QAbstractButton* RadioGroup::Item(int index) const { return buttons_->button(index); }

UpDown::UpDown(QWidget* parent, int left, int top, int width, int height) : QWidget(parent) {
  Place(this, left, top, width, height);
  lower_ = new QToolButton(this);
  raise_ = new QToolButton(this);
  lower_->setArrowType(Qt::LeftArrow);
  raise_->setArrowType(Qt::RightArrow);
  lower_->setGeometry(0, 0, width / 2, height);
  // Takes the odd pixel: a width of 33 is split into 16 and 17.
  raise_->setGeometry(width / 2, 0, width - width / 2, height);
  lower_->setAutoRepeat(true);
  raise_->setAutoRepeat(true);
  connect(lower_, &QToolButton::clicked, this, [this] { Step(-1); });
  connect(raise_, &QToolButton::clicked, this, [this] { Step(1); });
}

void UpDown::SetRange(int minimum, int maximum, int position) {
  minimum_ = minimum;
  // std::clamp needs its lower bound not above the upper one, so an inverted range shrinks to
  // `minimum` alone.
  maximum_ = std::max(minimum, maximum);
  position_ = std::clamp(position, minimum_, maximum_);
}

void UpDown::Step(int delta) {
  position_ = std::clamp(position_ + delta, minimum_, maximum_);
  emit Clicked(position_);
}

LegendBox::LegendBox(QWidget* parent, const QString& caption, int left, int top, int width,
                       int height)
    : QGroupBox(caption, parent) {
  Place(this, left, top, width, height);
}

void LegendBox::AddBar(int left, int top, int width, int height, QColor colour,
                        const QString& text, int textLeft, int textWidth) {
  auto* bar = new QWidget(this);
  // A plain QWidget paints no background of its own; with this set, Qt fills it with the palette's
  // Window colour.
  bar->setAutoFillBackground(true);
  QPalette fill = bar->palette();
  fill.setColor(QPalette::Window, colour);
  bar->setPalette(fill);
  Place(bar, left, top, width, height);
  AddText(text, textLeft, top + height / 2, textWidth);
}

void LegendBox::AddCircle(int left, int top, int diameter, const QString& text, int textLeft,
                           int textWidth) {
  auto* circle = new LegendCircle(this);
  Place(circle, left, top, diameter, diameter);
  AddText(text, textLeft, top + diameter / 2, textWidth);
}

void LegendBox::AddText(const QString& text, int left, int middle, int width) {
  QLabel* label = MakeLabel(this, text, left, 0);
  if (width > 0) {
    label->setWordWrap(true);
    label->setFixedWidth(width);
    // With the width fixed, this gives the label its wrapped height, which the centring below
    // needs.
    label->adjustSize();
  }
  label->move(left, middle - label->height() / 2);
}

QScrollBar* MakeScrollBar(QWidget* parent, int left, int top, int width, int height,
                          const ScrollRange& range) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  Place(bar, left, top, width, height);
  bar->setRange(range.Min, range.Max);
  bar->setSingleStep(1);
  // A range shorter than 10 would give a page step of 0.
  bar->setPageStep(std::max(1, (range.Max - range.Min) / 10));
  // Set after the range, because QScrollBar holds the value within the range it has at that
  // moment.
  bar->setValue(range.Position);
  return bar;
}

ScrollRange ScrollRangeOf(const QScrollBar& bar) {
  return ScrollRange{bar.minimum(), bar.maximum(), bar.value()};
}

Progress OncePerPercentWithoutStop(Progress report) {
  // `shown` lives in the callback and starts at -1, a percent that rising progress never has, so
  // the first report at 0 passes. A copy of the callback counts on its own.
  return [report = std::move(report), shown = std::int64_t{-1}](std::int64_t done,
                                                                std::int64_t total) mutable {
    // At most one report per percent: a loop over 25 000 block sizes would otherwise spend
    // more time drawing the dialog than computing.
    const std::int64_t percent = total > 0 ? done * 100 / total : 0;
    // With a total of 25 000, `done` from 0 to 249 is percent 0 and is reported once; 250 brings
    // the next report.
    if (percent != shown) {
      shown = percent;
      report(done, total);
    }
    return true;
  };
}

Progress ProgressWithoutStop(ProgressDialog& dialog) {
  return OncePerPercentWithoutStop(dialog.AsProgress());
}

}  // namespace krv
