/*
 * Simulates a HARCH series from c0 and a table of ranges with weights. The table cells are
 * themselves the store of the ranges: GridRanges parses them, a core function normalises or
 * resizes the list, and ShowRanges writes it back. This round trip runs when a cell is committed
 * or left, when the focus leaves the grid and when the size changes, and normalising_ keeps the
 * writes from starting it again. Generate takes a snapshot of the parameters, checks the lags,
 * simulates under a progress dialog and, on success, keeps the snapshot for the series title.
 */
#include "ui/harch_simulation_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>

#include "chart/simulation_painter.h"
#include "core/data/field_number.h"
#include "core/number_format.h"
#include "core/models/simulation/simulation_params.h"
#include "ui/coefficient_field.h"
#include "ui/dialogs.h"
#include "ui/model_formula_viewers.h"
#include "ui/progress_dialog.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// These values also index the header labels and values[] in ShowRanges, so all three must keep the
// same order.
enum RangeColumn { kFrom = 0, kTo = 1, kWeight = 2 };

double CellValue(const QTableWidget* grid, int row, int column) {
  // A cell without an item counts as 0; the rows of a new grid are in that state until ShowRanges
  // creates their items.
  const QTableWidgetItem* item = grid->item(row, column);
  return item == nullptr ? 0.0 : ReadFieldNumber(item->text().toStdString());
}

bool Inside(const QWidget* widget, const QWidget* container) {
  // isAncestorOf is false for the widget itself, hence the separate equality test. A null widget,
  // as when nothing in the program has the focus, counts as outside.
  return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

HarchSimulationWindow::HarchSimulationWindow()
    : SimulationWindow(QStringLiteral("HARCH simulation"), kSimulationClientWidth,
                       DefaultSampleLength,
                       {.sampleLengthField = {108, 339, 69, 21},
                        .closeButton = {676, 504, 75, 25}}) {
  MakeLabel(this, QStringLiteral("Coefficients"), 4, 31);
  MakeLabel(this, QStringLiteral("c0="), 79, 31);
  c0Field_ = new CoefficientField(QStringLiteral("0.0001"), CoefficientField::Sign::Absolute,
                                  this);
  Place(c0Field_, 100, 27, 53, 21);
  c0Field_->setObjectName(QStringLiteral("c0Field"));
  QToolButton* formulaButton = MakeFormulaButton(this, 160, 26, 24, 23);

  rangeGrid_ = new QTableWidget(DefaultHarchRanges, 3, this);
  Place(rangeGrid_, 4, 52, 181, 181);
  rangeGrid_->setObjectName(QStringLiteral("rangeGrid"));
  rangeGrid_->setHorizontalHeaderLabels(
      {QStringLiteral("from"), QStringLiteral(" to "), QStringLiteral("c(i)")});
  rangeGrid_->horizontalHeader()->setFixedHeight(17);
  rangeGrid_->horizontalHeader()->setMinimumSectionSize(1);
  rangeGrid_->verticalHeader()->setMinimumSectionSize(1);
  rangeGrid_->verticalHeader()->setDefaultSectionSize(15);
  rangeGrid_->verticalHeader()->setFixedWidth(20);
  // The three columns share the width left by the row numbers and the vertical scroll bar, so
  // no cell lies outside the grid and choosing one never scrolls the grid sideways.
  rangeGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  rangeGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rangeGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  rangeGrid_->installEventFilter(this);

  MakeLabel(this, QStringLiteral("Model size"), 21, 274);
  modelSizeScrollBar_ = new QScrollBar(Qt::Horizontal, this);
  Place(modelSizeScrollBar_, 21, 291, 77, 16);
  modelSizeScrollBar_->setRange(MinHarchRanges, MaxHarchRanges);
  modelSizeScrollBar_->setPageStep(1);
  modelSizeScrollBar_->setValue(DefaultHarchRanges);
  modelSizeScrollBar_->setObjectName(QStringLiteral("modelSizeScrollBar"));
  modelSizeField_ = new QLineEdit(QString::number(DefaultHarchRanges), this);
  modelSizeField_->setReadOnly(true);
  Place(modelSizeField_, 108, 290, 69, 21);
  modelSizeField_->setObjectName(QStringLiteral("modelSizeField"));
  // The grid has rows but no items yet: this reads zeros, normalises them and creates the cells.
  // It comes before the connections below, so no handler runs meanwhile.
  NormaliseGrid();

  connect(formulaButton, &QToolButton::clicked, this,
          [] { (new HarchFormulaViewer())->show(); });
  connect(modelSizeScrollBar_, &QScrollBar::valueChanged, this,
          [this](int ranges) { SetModelSize(ranges); });
  // Another cell chosen (a typed value is committed first), or a cell's text committed.
  connect(rangeGrid_, &QTableWidget::currentCellChanged, this, [this] { NormaliseGrid(); });
  connect(rangeGrid_, &QTableWidget::itemChanged, this, [this] { NormaliseGrid(); });
}

// Tearing down the grid closes an open cell editor, which commits its text; that must not call
// back into this part of the window, which is gone by then.
HarchSimulationWindow::~HarchSimulationWindow() {
  rangeGrid_->removeEventFilter(this);
  rangeGrid_->disconnect(this);
}

// The focus leaving the grid for a control outside it normalises the table. (Text typed into a
// cell is committed as its editor loses the focus, and the commit normalises.)
bool HarchSimulationWindow::eventFilter(QObject* watched, QEvent* event) {
  // When a cell editor opens, the grid loses the focus to its own descendant. Inside recognises
  // that, so the table is not rewritten while the user starts typing.
  if (watched == rangeGrid_ && event->type() == QEvent::FocusOut &&
      !Inside(QApplication::focusWidget(), rangeGrid_)) {
    NormaliseGrid();
  }
  return SimulationWindow::eventFilter(watched, event);
}

std::vector<HarchRange> HarchSimulationWindow::GridRanges() const {
  std::vector<HarchRange> ranges(static_cast<std::size_t>(rangeGrid_->rowCount()));
  for (int row = 0; row < rangeGrid_->rowCount(); ++row) {
    ranges[row] = {CellValue(rangeGrid_, row, kFrom), CellValue(rangeGrid_, row, kTo),
                   CellValue(rangeGrid_, row, kWeight)};
  }
  return ranges;
}

void HarchSimulationWindow::ShowRanges(const std::vector<HarchRange>& ranges) {
  // The calls below can make the grid emit the signals connected to NormaliseGrid; with the flag
  // set it returns at once instead of reading a half-written table.
  normalising_ = true;
  rangeGrid_->setRowCount(static_cast<int>(ranges.size()));
  for (int row = 0; row < static_cast<int>(ranges.size()); ++row) {
    const double values[] = {ranges[row].From, ranges[row].To, ranges[row].C};
    for (int column = kFrom; column <= kWeight; ++column) {
      const QString text = QString::fromStdString(FormatGeneral(values[column]));
      QTableWidgetItem* item = rangeGrid_->item(row, column);
      // Rows added by setRowCount have no items. The grid takes ownership of the one created here,
      // and a smaller row count deletes the items of the dropped rows.
      if (item == nullptr) {
        rangeGrid_->setItem(row, column, new QTableWidgetItem(text));
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
  rangeGrid_->viewport()->update();
  normalising_ = false;
}

void HarchSimulationWindow::NormaliseGrid() {
  if (normalising_) return;
  ShowRanges(NormaliseHarchRanges(GridRanges()));
}

void HarchSimulationWindow::SetModelSize(int ranges) {
  modelSizeField_->setText(QString::number(ranges));
  // Starts from the current cell texts, so values typed earlier are what the resize works on.
  ShowRanges(ResizeHarchRanges(GridRanges(), ranges));
}

HarchParams HarchSimulationWindow::Params() const {
  HarchParams params;
  params.c0 = AbsoluteCoefficient(c0Field_->Value());
  params.Ranges = GridRanges();
  return params;
}

void HarchSimulationWindow::Generate() {
  const int n = SampleLength();
  const HarchParams params = Params();
  for (const HarchRange& range : params.Ranges) {
    // Refused before DisableSave, so the earlier series and its title stay as they were. Either
    // end counts: a To above MaxHarchLag is refused even when From is small.
    if (range.From > MaxHarchLag || range.To > MaxHarchLag) {
      ShowError(kHarchLagLimitMessage);
      return;
    }
  }
  Status status = std::monostate{};
  {
    // The inner block destroys the dialog before the window is activated and an error is shown;
    // status is declared outside to outlive it. The total is 2n, so with n = 1000 step 500 stands
    // at a quarter.
    ProgressDialog progress(QStringLiteral("HARCH is calculating..."), 2.0 * n, 1);
    DisableSave();
    // The dialog shows the step number; Esc does not stop the generation.
    status = GenerateHarch(params, n,
                           [&progress](std::int64_t step, std::int64_t) {
                             progress.UpdateProgress(static_cast<double>(step));
                             return true;
                           },
                           series_);
  }
  activateWindow();  // back from the dialog
  if (!status) {
    ShowError(status.error());
  } else {
    // After a failure the parameters of the last successful run stay in place, while
    // FinishGeneration runs either way.
    generated_ = params;
  }
  FinishGeneration();
}

// Uses the stored parameters and not the grid, so editing the table after a run does not change
// the title of the series already generated.
std::string HarchSimulationWindow::SeriesTitle() const { return HarchSeriesTitle(generated_); }

}  // namespace krv
