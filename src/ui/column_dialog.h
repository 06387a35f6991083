#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "core/data/data_file.h"
#include "core/data/delimited_file.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QTableWidget;

namespace krv {

// The column dialog ("Value column"): the lines before the table (greyed), the header and first
// rows of a delimited file in a table, with the value each field of a column of numbers reads as
// beside its text; the file's columns in a list with one chosen (at first the default, with the
// reason it was chosen), the decimal mark, OK and Cancel. Only columns that can hold values can be
// chosen: the date column and columns of text are shown but not offered. Clicking a column of the
// table chooses it too; the chosen column is the table's selected one. Below, the date column's
// reading: its first and last date in the rows looked at, the writing read and why, and the
// date order, which offers the other order of day and month where both fit every date; where
// the dates leave the order open, it must be chosen before OK.
class ColumnDialog : public QDialog {
  Q_OBJECT

 public:
  // `start`: the first bytes of the file, previewed again when the user changes the decimal mark.
  ColumnDialog(const QString& fileName, std::string start, const DelimitedPreview& preview,
               QWidget* parent = nullptr);

  // The chosen column, from 0.
  int ChosenColumn() const;
  // The decimal mark chosen, "." or ",".
  char ChosenDecimalMark() const;
  // The date order the user chose ("dd/mm/yyyy", ...); nothing when the dates decide.
  std::optional<std::string> ChosenDateFormat() const;

 private:
  void ChooseColumn(int column);
  void ShowPreview(const DelimitedPreview& preview);
  void ChangeDecimalMark();
  void ChangeDateOrder();
  void ShowDateReading(const DelimitedPreview& preview);
  std::optional<unsigned> ChosenDateOrder() const;

  std::string start_;
  DelimitedPreview preview_;
  QLabel* fileLabel_ = nullptr;
  QLabel* leadingLabel_ = nullptr;
  QTableWidget* previewTable_ = nullptr;
  QComboBox* columnBox_ = nullptr;
  QLabel* reasonLabel_ = nullptr;
  QComboBox* decimalMarkBox_ = nullptr;
  QLabel* decimalMarkNote_ = nullptr;
  QLabel* dateReadingLabel_ = nullptr;
  QComboBox* dateOrderBox_ = nullptr;
  bool dateOrderChosen_ = false;  // the user chose the date order in dateOrderBox_
  QDialogButtonBox* buttons_ = nullptr;
};

// How to load the data file `path` as the user wants it: nothing to ask for a file of the input
// format; for a delimited one (IsDelimitedDataFile) the column dialog on its first rows (read
// from the first kColumnDialogBytes bytes only), and the column, decimal mark and date order
// chosen. Nothing
// when the user cancels, or when the file cannot be previewed, whose message is then shown
// (ShowError).
std::optional<LoadOptions> AskLoadOptions(QWidget* parent, const QString& path);

// Rows of a delimited file the column dialog shows.
inline constexpr int kColumnDialogRows = 8;
// The bytes of a delimited file the column dialog reads: the look-ahead of the reader and more.
inline constexpr std::size_t kColumnDialogBytes = 1024 * 1024;

}  // namespace krv
