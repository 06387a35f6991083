#include "ui/table_copy.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QTableWidget>

namespace krv {
namespace {

QString TableText(const QTableWidget* table) {
  int top = 0, left = 0, bottom = table->rowCount() - 1, right = table->columnCount() - 1;
  const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
  if (!ranges.isEmpty()) {
    top = table->rowCount(), left = table->columnCount(), bottom = -1, right = -1;
    for (const QTableWidgetSelectionRange& range : ranges) {
      top = std::min(top, range.topRow());
      left = std::min(left, range.leftColumn());
      bottom = std::max(bottom, range.bottomRow());
      right = std::max(right, range.rightColumn());
    }
  }
  QString text;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (column > left) text += QLatin1Char('\t');
      if (const QTableWidgetItem* item = table->item(row, column)) text += item->text();
    }
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace

void InstallTableCopy(QTableWidget* table) {
  auto* copy = new QAction(QStringLiteral("Copy"), table);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(copy, &QAction::triggered, table,
                   [table] { QApplication::clipboard()->setText(TableText(table)); });
  table->addAction(copy);
  table->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace krv
