#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

#include "window_test_support.h"

namespace krv::testing {

// The controls every simulation window has, found by their object names.
struct SimulationControls {
  explicit SimulationControls(const QWidget& window)
      : sampleLength(Control<QScrollBar>(window, "sampleLengthScrollBar")),
        sampleLengthField(Control<QLineEdit>(window, "sampleLengthField")),
        generate(Control<QPushButton>(window, "generateButton")),
        save(Control<QPushButton>(window, "saveButton")),
        gridX(Control<QScrollBar>(window, "gridScrollBar")),
        range(Control<QScrollBar>(window, "rangeScrollBar")),
        close(Control<QPushButton>(window, "closeButton")),
        formula(Control<QToolButton>(window, "formulaButton")) {}

  QScrollBar* sampleLength;
  QLineEdit* sampleLengthField;
  QPushButton* generate;
  QPushButton* save;
  QScrollBar* gridX;
  QScrollBar* range;
  QPushButton* close;
  QToolButton* formula;
};

// Types `text` into `edit` as a user does: enter it, replace its text, leave it for `next`.
inline void TypeIntoField(QLineEdit* edit, const QString& text, QWidget* next) {
  edit->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  next->setFocus(Qt::TabFocusReason);
}

// Opens the editor of a cell of `grid` and types `text` into it, leaving it open: the cell
// editor has the focus and holds text not yet committed.
inline void TypeIntoOpenCell(QTableWidget* grid, int row, int column, const QString& text) {
  grid->setFocus();
  grid->setCurrentCell(row, column);
  grid->editItem(grid->item(row, column));
  QWidget* editor = QApplication::focusWidget();
  ASSERT_TRUE(editor != nullptr && grid->isAncestorOf(editor));
  QTest::keyClicks(editor, text);
}

}  // namespace krv::testing
