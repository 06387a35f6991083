#pragma once

#include <QDialog>
#include <optional>

#include "core/data_file.h"
#include "core/delimited_file.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QTableWidget;

namespace krv {

// The column dialog ("Value column"): the header and first rows of a delimited file in a table,
// the file's columns in a list with one chosen (at first the default), OK and Cancel. Clicking a
// column of the table chooses it too; the chosen column is the table's selected one.
class ColumnDialog : public QDialog {
  Q_OBJECT

 public:
  ColumnDialog(const QString& fileName, const DelimitedPreview& preview, QWidget* parent = nullptr);

  // The chosen column, from 0.
  int ChosenColumn() const;

 private:
  void ChooseColumn(int column);

  QLabel* fileLabel_ = nullptr;
  QTableWidget* previewTable_ = nullptr;
  QComboBox* columnBox_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

// How to load the data file `path` as the user wants it: nothing to ask for a file of the input
// format; for a delimited one (HasDelimitedFileName) the column dialog on its first rows, and
// the column chosen. Nothing when the user cancels, or when the file cannot be previewed, whose
// message is then shown (ShowError).
std::optional<LoadOptions> AskLoadOptions(QWidget* parent, const QString& path);

// Rows of a delimited file the column dialog shows.
inline constexpr int kColumnDialogRows = 8;

}  // namespace krv
