#include "ui/window_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "chart/chart_frame.h"
#include "ui/qpainter_canvas.h"

namespace krv {

void Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
}

void SetFixedClientSize(QWidget* window, int width, int height) {
  window->setFixedSize(width, height);
}

QColor WindowFaceColour() {
  return QColor(kWindowColour.Red, kWindowColour.Green, kWindowColour.Blue);
}

QFont ControlFont() {
  QFont font(InstalledFace("MS Sans Serif"));
  font.setPixelSize(11);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->move(left, top);
  label->adjustSize();
  return label;
}

void ShowFromStart(QLineEdit* field) {
  field->setCursorPosition(0);
  // setText puts the cursor after the last character, also when the text stays the same, and
  // the field scrolls to keep the cursor in view; back at 0 it shows the text from its start.
  // A user who clicked into the field moves the cursor as they like.
  QObject::connect(field, &QLineEdit::cursorPositionChanged, field, [field] {
    if (!field->hasFocus()) field->setCursorPosition(0);
  });
}

QLineEdit* MakeReadOnlyField(QWidget* parent, const QString& text, int left, int top, int width,
                             int height) {
  auto* field = new QLineEdit(text, parent);
  field->setReadOnly(true);
  Place(field, left, top, width, height);
  ShowFromStart(field);
  return field;
}

void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls) {
  for (const auto& [control, name] : controls) control->setObjectName(QLatin1String(name));
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(caption, parent);
  Place(button, left, top, width, height);
  return button;
}

}  // namespace krv
