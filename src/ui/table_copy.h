#pragma once

#include <QString>

class QTableWidget;

namespace krv {

// The cells of a result table as tab-separated text, one line per row, as spreadsheets paste
// it: with `selectionOnly` the rectangle spanning the selected cells (cells inside it that are not
// selected stay empty), otherwise, or when nothing is selected, every cell of the table. A table
// that shows its column headers starts the text with them, one line for the copied columns.
QString TableText(const QTableWidget& table, bool selectionOnly);

// Lets the user copy `table` to the clipboard: Ctrl+C copies the selection (all of the table when
// nothing is selected), and the context menu offers "Copy" and "Copy all".
void InstallTableCopy(QTableWidget* table);

}  // namespace krv
