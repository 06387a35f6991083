#pragma once

#include <QGroupBox>
#include <QWidget>
#include <initializer_list>

#include "chart/chart_series.h"
#include "core/progress.h"

class QAbstractButton;
class QButtonGroup;
class QScrollBar;
class QToolButton;

namespace krv {

class ProgressDialog;

// A radio group: a framed group box titled `caption` holding one radio button per item, laid
// out in `columns` columns of rows `rowHeight` pixels apart. Clicking an item emits Clicked with
// its index.
class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(QWidget* parent, const QString& caption, std::initializer_list<QString> items,
              int columns, int left, int top, int width, int height, int itemIndex);

  int ItemIndex() const;
  // Selects an item without emitting Clicked.
  void SetItemIndex(int index);
  QAbstractButton* Item(int index) const;

 signals:
  void Clicked(int index);

 private:
  QButtonGroup* buttons_ = nullptr;
};

// A horizontal up-down: two arrow buttons side by side, the left one lowering the position by
// one and the right one raising it, within Minimum .. Maximum and without wrapping. Every click
// emits Clicked with the position after it (also when it could not move).
class UpDown : public QWidget {
  Q_OBJECT

 public:
  UpDown(QWidget* parent, int left, int top, int width, int height);

  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }
  // Sets the range and the position (held within the range).
  void SetRange(int minimum, int maximum, int position);

  QToolButton* LowerButton() const { return lower_; }
  QToolButton* RaiseButton() const { return raise_; }

 signals:
  void Clicked(int position);

 private:
  void Step(int delta);

  QToolButton* lower_ = nullptr;
  QToolButton* raise_ = nullptr;
  int minimum_ = 0;
  int maximum_ = 0;
  int position_ = 0;
};

// A legend group: each entry is a coloured mark (a bar or a circle) with its text beside it.
class LegendBox : public QGroupBox {
  Q_OBJECT

 public:
  LegendBox(QWidget* parent, const QString& caption, int left, int top, int width, int height);

  // A filled bar of `colour` at its place in the group, the text starting at `textLeft`.
  void AddBar(int left, int top, int width, int height, QColor colour, const QString& text,
              int textLeft, int textWidth = 0);
  // A circle outlined black and filled with the face colour, of `diameter` pixels, at its place.
  void AddCircle(int left, int top, int diameter, const QString& text, int textLeft,
                 int textWidth = 0);

 private:
  void AddText(const QString& text, int left, int top, int width);
};

// A horizontal scroll bar at its place with the range and position of `range`; the position is
// set before any handler is connected.
QScrollBar* MakeScrollBar(QWidget* parent, int left, int top, int width, int height,
                          const ScrollRange& range);

// The scroll bar's range and position as a ScrollRange.
ScrollRange ScrollRangeOf(const QScrollBar& bar);

// A core progress callback that passes the computation's progress on to `report` at most once
// per percent and never asks it to stop (whatever `report` returns): the analyses run to their
// end once started, so a window is never left half-computed.
Progress OncePerPercentWithoutStop(Progress report);

// OncePerPercentWithoutStop showing the progress in `dialog`.
Progress ProgressWithoutStop(ProgressDialog& dialog);

}  // namespace krv
