#pragma once

#include <QLabel>

namespace krv {

// A label showing a data set's title as plain text. A title too long for the label is cut after
// the last whole line that fits (the only line when the label does not wrap) and ended with
// "…"; the label's tooltip then shows the whole title instead of its hint. text() is always the
// whole title.
class TitleLabel : public QLabel {
  Q_OBJECT

 public:
  TitleLabel(QWidget* parent, const QString& hint);

  // The title as the label draws it at its present size and font: lines separated by "\n" when
  // it wraps. Equal to text(), up to the line breaks, unless the title is cut.
  QString ShownText() const;
  // Whether the title is cut at the present size.
  bool Elided() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Layout {
    QString Shown;
    bool Elided = false;
  };
  Layout LayOut() const;
  QRect TextArea() const;
};

}  // namespace krv
