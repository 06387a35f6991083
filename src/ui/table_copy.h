#pragma once

class QTableWidget;

namespace krv {

// Lets the user copy `table` to the clipboard as tab-separated text, one line per row: Ctrl+C
// and the context menu's "Copy" copy the selected cells (the rectangle around them), or the
// whole table when nothing is selected.
void InstallTableCopy(QTableWidget* table);

}  // namespace krv
