/*
 * Asks how a delimited data file is to be read and turns the answers into LoadOptions.
 * AskLoadOptions reads the start of the file, previews it and runs the dialog, which keeps that
 * start so that it can be previewed again. A change of decimal mark or date order makes a new
 * preview from it, and ShowPreview refills the table, the column list and the date reading.
 * preview_ holds the preview on show, and the handlers check columns and the decimal mark against
 * it. Controls are refilled with their signals blocked, so that only the user's changes reach the
 * handlers.
 */
#include "ui/column_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "core/data/data_file_kind.h"
#include "core/data/date_order.h"
#include "core/data/delimited_fields.h"
#include "core/number_format.h"
#include "ui/dialogs.h"
#include "ui/native_path.h"
#include "ui/window_layout.h"

namespace krv {

namespace {

// Lines before the table the dialog shows.
constexpr int kLeadingLinesShown = 6;

// Tells whether a column can hold values. Accepts every index, so the -1 of a list without a
// choice and columns past the end simply give false.
bool CanChoose(const DelimitedPreview& preview, int column) {
  return column >= 0 && column < static_cast<int>(preview.ValueColumns.size()) &&
         preview.ValueColumns[static_cast<std::size_t>(column)];
}

}  // namespace

ColumnDialog::ColumnDialog(const QString& fileName, std::string start,
                           const DelimitedPreview& preview, QWidget* parent)
    : QDialog(parent), start_(std::move(start)) {
  setWindowTitle(QStringLiteral("Value column"));
  setFont(ControlFont());

  fileLabel_ = new QLabel(QStringLiteral("The values of ") + fileName + QStringLiteral(":"), this);
  fileLabel_->setObjectName(QStringLiteral("fileLabel"));

  leadingLabel_ = new QLabel(this);
  leadingLabel_->setObjectName(QStringLiteral("leadingLinesLabel"));
  leadingLabel_->setEnabled(false);  // greyed: passed over
  leadingLabel_->setTextFormat(Qt::PlainText);

  previewTable_ = new QTableWidget(this);
  previewTable_->setObjectName(QStringLiteral("previewTable"));
  previewTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  previewTable_->setSelectionBehavior(QAbstractItemView::SelectColumns);
  previewTable_->setSelectionMode(QAbstractItemView::SingleSelection);
  previewTable_->verticalHeader()->setVisible(false);
  previewTable_->setMinimumSize(520, 220);

  columnBox_ = new QComboBox(this);
  columnBox_->setObjectName(QStringLiteral("columnBox"));
  auto* columnLabel = new QLabel(QStringLiteral("Column:"), this);
  columnLabel->setBuddy(columnBox_);
  reasonLabel_ = new QLabel(this);
  reasonLabel_->setObjectName(QStringLiteral("reasonLabel"));

  decimalMarkBox_ = new QComboBox(this);
  decimalMarkBox_->setObjectName(QStringLiteral("decimalMarkBox"));
  decimalMarkBox_->addItem(QStringLiteral("."));
  decimalMarkBox_->addItem(QStringLiteral(","));
  auto* decimalMarkLabel = new QLabel(QStringLiteral("Decimal mark:"), this);
  decimalMarkLabel->setBuddy(decimalMarkBox_);
  decimalMarkNote_ = new QLabel(this);
  decimalMarkNote_->setObjectName(QStringLiteral("decimalMarkNote"));

  dateOrderBox_ = new QComboBox(this);
  dateOrderBox_->setObjectName(QStringLiteral("dateOrderBox"));
  auto* dateOrderLabel = new QLabel(QStringLiteral("Date order:"), this);
  dateOrderLabel->setBuddy(dateOrderBox_);
  dateReadingLabel_ = new QLabel(this);
  dateReadingLabel_->setObjectName(QStringLiteral("dateReadingLabel"));
  dateReadingLabel_->setWordWrap(true);
  dateReadingLabel_->setTextFormat(Qt::PlainText);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
  buttons_->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));

  auto* choice = new QHBoxLayout();
  choice->addWidget(columnLabel);
  choice->addWidget(columnBox_, 1);
  choice->addWidget(reasonLabel_, 2);
  auto* mark = new QHBoxLayout();
  mark->addWidget(decimalMarkLabel);
  mark->addWidget(decimalMarkBox_);
  mark->addWidget(decimalMarkNote_, 1);
  auto* dateOrder = new QHBoxLayout();
  dateOrder->addWidget(dateOrderLabel);
  dateOrder->addWidget(dateOrderBox_);
  dateOrder->addWidget(dateReadingLabel_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileLabel_);
  layout->addWidget(leadingLabel_);
  layout->addWidget(previewTable_, 1);
  layout->addLayout(choice);
  layout->addLayout(mark);
  layout->addLayout(dateOrder);
  layout->addWidget(buttons_);
  dateOrderLabel->setVisible(preview.DateColumn >= 0);
  dateOrderBox_->setVisible(preview.DateColumn >= 0);
  dateReadingLabel_->setVisible(preview.DateColumn >= 0);

  // The first preview is filled in before the signals are connected, so setting the initial mark
  // and column starts no second reading of the file.
  ShowPreview(preview);
  decimalMarkBox_->setCurrentIndex(preview.DecimalMark == ',' ? 1 : 0);
  columnBox_->setCurrentIndex(preview.DefaultColumn);
  ChooseColumn(preview.DefaultColumn);

  // List and table drive each other: a choice in the list selects the table column, whose signal
  // sets the list again. It ends there, because setting a combo box to the index it already has
  // emits nothing.
  connect(columnBox_, &QComboBox::currentIndexChanged, this, &ColumnDialog::ChooseColumn);
  // A click on a column that cannot be chosen puts the selection back on the chosen one. So does
  // an invalid index, which arrives when the table's selection is cleared.
  connect(previewTable_->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && CanChoose(preview_, current.column()))
              columnBox_->setCurrentIndex(current.column());
            else
              ChooseColumn(columnBox_->currentIndex());
          });
  // The current-column signal stays silent when the current cell already lies in the clicked
  // column, so header clicks are handled on their own, by the same rule.
  connect(previewTable_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    if (CanChoose(preview_, c))
      columnBox_->setCurrentIndex(c);
    else
      ChooseColumn(columnBox_->currentIndex());
  });
  connect(decimalMarkBox_, &QComboBox::currentIndexChanged, this, &ColumnDialog::ChangeDecimalMark);
  connect(dateOrderBox_, &QComboBox::currentIndexChanged, this, &ColumnDialog::ChangeDateOrder);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Refills the dialog from a preview, keeping the chosen column where the new preview still allows
// it. The column list's signals are blocked to the end of the function, so callers follow up with
// ChooseColumn to bring the table's selection back.
void ColumnDialog::ShowPreview(const DelimitedPreview& preview) {
  // Set before the table is cleared, since clearing moves the current cell and the handler then
  // consults preview_.
  preview_ = preview;
  QStringList leading;
  for (std::size_t i = 0;
       i < std::min<std::size_t>(preview.LeadingLines.size(), kLeadingLinesShown); ++i)
    leading.append(QString::fromStdString(preview.LeadingLines[i]));
  // Nine leading lines, for example, show as the first six and a line of dots.
  if (preview.LeadingLines.size() > static_cast<std::size_t>(kLeadingLinesShown))
    leading.append(QStringLiteral("..."));
  leadingLabel_->setText(leading.join(QLatin1Char('\n')));
  leadingLabel_->setToolTip(QStringLiteral("Lines before the table, passed over"));
  leadingLabel_->setVisible(!leading.isEmpty());

  const int columns = static_cast<int>(preview.ColumnNames.size());
  previewTable_->clear();
  previewTable_->setColumnCount(columns);
  previewTable_->setRowCount(static_cast<int>(preview.Rows.size()));
  QStringList names;
  for (const std::string& name : preview.ColumnNames) names.append(QString::fromStdString(name));
  previewTable_->setHorizontalHeaderLabels(names);
  for (int row = 0; row < static_cast<int>(preview.Rows.size()); ++row) {
    const std::vector<std::string>& fields = preview.Rows[static_cast<std::size_t>(row)];
    // A row may have fewer fields than there are columns, and its missing cells stay empty; fields
    // beyond the last column are not shown.
    for (int column = 0; column < std::min(columns, static_cast<int>(fields.size())); ++column) {
      const std::string& text = fields[static_cast<std::size_t>(column)];
      QString shown = QString::fromStdString(text);
      // Beside the text of a number, the value it reads as.
      if (CanChoose(preview, column)) {
        // A field that does not read as a number stays as written, without an arrow.
        if (const std::optional<double> value = ReadValue(text, preview.DecimalMark))
          shown += QStringLiteral("  \u2192 ") + QString::fromStdString(FormatGeneral(*value));
      }
      // Beside a date not written as it reads, the day it reads as.
      if (column == preview.DateColumn && row < static_cast<int>(preview.RowDates.size()) &&
          !preview.RowDates[static_cast<std::size_t>(row)].empty() &&
          preview.RowDates[static_cast<std::size_t>(row)] != text) {
        shown += QStringLiteral("  \u2192 ") +
                 QString::fromStdString(preview.RowDates[static_cast<std::size_t>(row)]);
      }
      auto* item = new QTableWidgetItem(shown);
      if (!CanChoose(preview, column)) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      previewTable_->setItem(row, column, item);
    }
  }
  previewTable_->resizeColumnsToContents();

  const QSignalBlocker blocker(columnBox_);
  // Taken before clear(), which resets the index to -1. In the first call the list is still empty,
  // so the index is -1 and the default column is used below.
  const int chosen = columnBox_->currentIndex();
  columnBox_->clear();
  columnBox_->addItems(names);
  if (auto* model = qobject_cast<QStandardItemModel*>(columnBox_->model())) {
    // A disabled item stays visible in the list but cannot be picked.
    for (int c = 0; c < columns; ++c)
      if (!CanChoose(preview, c)) model->item(c)->setEnabled(false);
  }
  columnBox_->setCurrentIndex(CanChoose(preview, chosen) ? chosen : preview.DefaultColumn);
  reasonLabel_->setText(QStringLiteral("At first: ") + names.value(preview.DefaultColumn) +
                        QStringLiteral(", ") + QString::fromStdString(preview.DefaultReason));
  decimalMarkNote_->setText(preview.DecimalMarkDecided
                                ? QStringLiteral("as the numbers show")
                                : QStringLiteral("the numbers leave it open: read as decimals"));
  ShowDateReading(preview);
}

// Shows how the dates were read and decides whether OK is available. Without a date column it
// returns at once and OK keeps its state. Once the user has chosen an order, the list is left as
// it is, so the choice stands and the other order remains on offer.
void ColumnDialog::ShowDateReading(const DelimitedPreview& preview) {
  if (preview.DateColumn < 0) return;
  if (!dateOrderChosen_) {
    // The orders offered: the one read first, then the other where both fit every date.
    const QSignalBlocker blocker(dateOrderBox_);
    dateOrderBox_->clear();
    dateOrderBox_->addItem(QString::fromStdString(preview.DateFormat));
    if (!preview.OtherDateFormat.empty())
      dateOrderBox_->addItem(QString::fromStdString(preview.OtherDateFormat));
    // A refusal means the dates do not settle the order: nothing is selected, and the -1 keeps OK
    // disabled below until the user picks. With a single order on offer the list is greyed.
    dateOrderBox_->setCurrentIndex(preview.DateRefusal.empty() ? 0 : -1);
    dateOrderBox_->setEnabled(dateOrderBox_->count() > 1);
  }
  if (!preview.DateRefusal.empty()) {
    dateReadingLabel_->setText(QString::fromStdString(preview.DateRefusal));
  } else {
    dateReadingLabel_->setText(
        QStringLiteral("Read as %1: %2. First row %3, last %4 of %5 rows read.")
            .arg(QString::fromStdString(preview.DateFormat),
                 QString::fromStdString(preview.DateFormatReason),
                 QString::fromStdString(preview.FirstDate), QString::fromStdString(preview.LastDate))
            .arg(preview.DateRows));
  }
  // Dates whose order nothing decides are loaded only in an order the user chose.
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(dateOrderBox_->currentIndex() >= 0);
}

// The user's order in the form the preview takes, parsed from the text of the list entry. Gives
// nothing while the order is the preview's own, while no entry is selected, or when the text does
// not parse.
std::optional<unsigned> ColumnDialog::ChosenDateOrder() const {
  if (!dateOrderChosen_ || dateOrderBox_->currentIndex() < 0) return std::nullopt;
  const Result<unsigned> order = ParseDateFormat(dateOrderBox_->currentText().toStdString());
  if (!order) return std::nullopt;
  return *order;
}

// Tests through ChosenDateOrder, so the text is handed out only if it also parses as a date
// format.
std::optional<std::string> ColumnDialog::ChosenDateFormat() const {
  if (!ChosenDateOrder()) return std::nullopt;
  return dateOrderBox_->currentText().toStdString();
}

// Runs when the selected entry changes; picking the entry already shown emits nothing and leaves
// the order to the dates. The flag is set before the new preview, because ChosenDateOrder gives
// nothing without it. If the preview fails, the one on show stays.
void ColumnDialog::ChangeDateOrder() {
  dateOrderChosen_ = dateOrderBox_->currentIndex() >= 0;
  const Result<DelimitedPreview> again =
      PreviewDelimitedFile(start_, kColumnDialogRows, ChosenDecimalMark(), ChosenDateOrder());
  if (!again) return;
  ShowPreview(*again);
  ChooseColumn(columnBox_->currentIndex());
}

int ColumnDialog::ChosenColumn() const { return columnBox_->currentIndex(); }

char ColumnDialog::ChosenDecimalMark() const {
  return decimalMarkBox_->currentIndex() == 1 ? ',' : '.';
}

// Selects the column in the table and scrolls to it. A negative index, the list's "no choice", is
// ignored, and a table without rows has no cell to scroll to.
void ColumnDialog::ChooseColumn(int column) {
  if (column < 0) return;
  previewTable_->selectColumn(column);
  if (previewTable_->rowCount() > 0)
    previewTable_->scrollTo(previewTable_->model()->index(0, column));
}

// Previews the file again with the new mark, passing on a date order the user chose. On failure
// preview_ is still the old preview, so the list returns to its mark: from '.' to ',' and back to
// index 0.
void ColumnDialog::ChangeDecimalMark() {
  const char mark = ChosenDecimalMark();
  if (mark == preview_.DecimalMark) return;
  const Result<DelimitedPreview> again =
      PreviewDelimitedFile(start_, kColumnDialogRows, mark, ChosenDateOrder());
  if (!again) {
    // Read with this mark, no column holds numbers: the mark stays as it was.
    const QSignalBlocker blocker(decimalMarkBox_);
    decimalMarkBox_->setCurrentIndex(preview_.DecimalMark == ',' ? 1 : 0);
    return;
  }
  ShowPreview(*again);
  // Has to follow ShowPreview, which writes its own note about the mark.
  decimalMarkNote_->setText(QStringLiteral("as chosen"));
  ChooseColumn(columnBox_->currentIndex());
}

// Has three outcomes: default options when there is nothing to ask, filled options after OK, and
// nothing when the load is to be dropped. In the last case an error has been shown unless the user
// cancelled.
std::optional<LoadOptions> AskLoadOptions(QWidget* parent, const QString& path) {
  const std::string name = NativePath(path);
  Result<std::string> start = ReadDataFileStart(name, kColumnDialogBytes);
  if (!start) {
    // A file of another name is left to the loader, which says why it cannot be read.
    if (!HasDelimitedFileName(name)) return LoadOptions{};
    ShowError(start.error());
    return std::nullopt;
  }
  // The kind is judged by the name and the first bytes; substr takes what there is when the file
  // is shorter.
  if (!IsDelimitedDataFile(name, std::string_view(*start).substr(0, kFileKindBytes)))
    return LoadOptions{};
  const Result<DelimitedPreview> preview = PreviewDelimitedFile(*start, kColumnDialogRows);
  if (!preview) {
    ShowError(preview.error());
    return std::nullopt;
  }
  // The start is moved into the dialog only after the preview has been made from it.
  ColumnDialog dialog(QFileInfo(path).fileName(), std::move(start).value(), *preview, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  LoadOptions options;
  // The options count columns from 1, as text: index 2, the third column, becomes "3".
  options.Column = std::to_string(dialog.ChosenColumn() + 1);
  options.DecimalMark = dialog.ChosenDecimalMark();
  // Stays empty unless the user chose an order, which leaves the decision to the dates.
  options.DateFormat = dialog.ChosenDateFormat();
  return options;
}

}  // namespace krv
