#include "ui/column_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "ui/dialogs.h"
#include "ui/window_layout.h"

namespace krv {

ColumnDialog::ColumnDialog(const QString& fileName, const DelimitedPreview& preview,
                           QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Value column"));
  setFont(ControlFont());

  fileLabel_ = new QLabel(QStringLiteral("The values of ") + fileName + QStringLiteral(":"), this);
  fileLabel_->setObjectName(QStringLiteral("fileLabel"));

  const int columns = static_cast<int>(preview.ColumnNames.size());
  previewTable_ = new QTableWidget(static_cast<int>(preview.Rows.size()), columns, this);
  previewTable_->setObjectName(QStringLiteral("previewTable"));
  previewTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  previewTable_->setSelectionBehavior(QAbstractItemView::SelectColumns);
  previewTable_->setSelectionMode(QAbstractItemView::SingleSelection);
  previewTable_->verticalHeader()->setVisible(false);
  QStringList names;
  for (const std::string& name : preview.ColumnNames) names.append(QString::fromStdString(name));
  previewTable_->setHorizontalHeaderLabels(names);
  for (int row = 0; row < static_cast<int>(preview.Rows.size()); ++row) {
    const std::vector<std::string>& fields = preview.Rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < std::min(columns, static_cast<int>(fields.size())); ++column) {
      previewTable_->setItem(
          row, column,
          new QTableWidgetItem(QString::fromStdString(fields[static_cast<std::size_t>(column)])));
    }
  }
  previewTable_->resizeColumnsToContents();
  previewTable_->setMinimumSize(480, 220);

  columnBox_ = new QComboBox(this);
  columnBox_->setObjectName(QStringLiteral("columnBox"));
  columnBox_->addItems(names);
  auto* columnLabel = new QLabel(QStringLiteral("Column:"), this);
  columnLabel->setBuddy(columnBox_);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
  buttons_->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));

  auto* choice = new QHBoxLayout();
  choice->addWidget(columnLabel);
  choice->addWidget(columnBox_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileLabel_);
  layout->addWidget(previewTable_, 1);
  layout->addLayout(choice);
  layout->addWidget(buttons_);

  connect(columnBox_, &QComboBox::currentIndexChanged, this, &ColumnDialog::ChooseColumn);
  connect(previewTable_->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) columnBox_->setCurrentIndex(current.column());
          });
  connect(previewTable_->horizontalHeader(), &QHeaderView::sectionClicked, columnBox_,
          &QComboBox::setCurrentIndex);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  columnBox_->setCurrentIndex(preview.DefaultColumn);
  ChooseColumn(preview.DefaultColumn);
}

int ColumnDialog::ChosenColumn() const { return columnBox_->currentIndex(); }

void ColumnDialog::ChooseColumn(int column) {
  if (column < 0) return;
  previewTable_->selectColumn(column);
  if (previewTable_->rowCount() > 0)
    previewTable_->scrollTo(previewTable_->model()->index(0, column));
}

std::optional<LoadOptions> AskLoadOptions(QWidget* parent, const QString& path) {
  const std::string name = path.toStdString();
  if (!HasDelimitedFileName(name)) return LoadOptions{};
  const Result<std::string> bytes = ReadDataFileBytes(name);
  if (!bytes) {
    ShowError(bytes.error());
    return std::nullopt;
  }
  const Result<DelimitedPreview> preview = PreviewDelimitedFile(*bytes, kColumnDialogRows);
  if (!preview) {
    ShowError(preview.error());
    return std::nullopt;
  }
  ColumnDialog dialog(QFileInfo(path).fileName(), *preview, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return LoadOptions{std::to_string(dialog.ChosenColumn() + 1)};
}

}  // namespace krv
