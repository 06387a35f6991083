/*
 * Turns the cells of a table widget into tab-separated text and puts it on the clipboard.
 * TableText does the formatting, and InstallTableCopy leads to it in three ways: a key filter on
 * the table, a "Copy" action with the same shortcut, and a "Copy all" action that ignores the
 * selection.
 */
#include "ui/table_copy.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTableWidget>

namespace krv {

QString TableText(const QTableWidget& table, bool selectionOnly) {
  int top = 0;
  int left = 0;
  // A table without rows gives -1 here, so the row loop does not run; the same holds for the
  // columns.
  int bottom = table.rowCount() - 1;
  int right = table.columnCount() - 1;
  const QList<QTableWidgetSelectionRange> ranges = table.selectedRanges();
  const bool selection = selectionOnly && !ranges.isEmpty();
  if (selection) {
    top = ranges.first().topRow();
    left = ranges.first().leftColumn();
    bottom = ranges.first().bottomRow();
    right = ranges.first().rightColumn();
    // Widens the rectangle to hold every selected range: rows 1 to 2 of column 0 together with row
    // 4 of column 2 give rows 1 to 4 and columns 0 to 2.
    for (const QTableWidgetSelectionRange& range : ranges) {
      top = std::min(top, range.topRow());
      left = std::min(left, range.leftColumn());
      bottom = std::max(bottom, range.bottomRow());
      right = std::max(right, range.rightColumn());
    }
  }
  QString text;
  if (!table.horizontalHeader()->isHidden()) {
    for (int column = left; column <= right; ++column) {
      if (column > left) text += QLatin1Char('\t');
      text += table.model()->headerData(column, Qt::Horizontal).toString();
    }
    text += QLatin1Char('\n');
  }
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      // The tab is written even when the cell is empty, which keeps later cells in their columns.
      if (column > left) text += QLatin1Char('\t');
      const QTableWidgetItem* cell = table.item(row, column);
      if (cell && (!selection || cell->isSelected())) text += cell->text();
    }
    text += QLatin1Char('\n');
  }
  return text;
}

namespace {

// Copies the table's selection on Ctrl+C wherever the key press comes from, before the table's
// own handling (which would copy the current cell only).
class CopyKeyFilter : public QObject {
 public:
  // The table is the filter's parent and deletes it, so no other owner is needed.
  explicit CopyKeyFilter(QTableWidget* table) : QObject(table), table_(table) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(TableText(*table_, true));
      // Returning true stops the event here, so the table's own copy cannot overwrite the
      // clipboard.
      return true;
    }
    return false;
  }

 private:
  QTableWidget* table_;
};

}  // namespace

void InstallTableCopy(QTableWidget* table) {
  table->installEventFilter(new CopyKeyFilter(table));
  auto* copy = new QAction(QStringLiteral("Copy"), table);
  copy->setShortcut(QKeySequence::Copy);
  // The shortcut works only while the table has the focus, which leaves Ctrl+C in other controls
  // alone.
  copy->setShortcutContext(Qt::WidgetShortcut);
  QObject::connect(copy, &QAction::triggered, table, [table] {
    QGuiApplication::clipboard()->setText(TableText(*table, true));
  });
  auto* copyAll = new QAction(QStringLiteral("Copy all"), table);
  QObject::connect(copyAll, &QAction::triggered, table, [table] {
    QGuiApplication::clipboard()->setText(TableText(*table, false));
  });
  table->addAction(copy);
  table->addAction(copyAll);
  table->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace krv
