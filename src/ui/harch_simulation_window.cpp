#include "ui/harch_simulation_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>

#include "chart/simulation_painter.h"
#include "core/number_format.h"
#include "core/simulation_params.h"
#include "ui/dialogs.h"
#include "ui/model_formula_viewers.h"
#include "ui/progress_dialog.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

enum RangeColumn { kFrom = 0, kTo = 1, kWeight = 2 };

double CellValue(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item == nullptr ? 0.0 : ReadNumber(item->text().toStdString());
}

bool Inside(const QWidget* widget, const QWidget* container) {
  return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

HarchSimulationWindow::HarchSimulationWindow()
    : SimulationWindow(QStringLiteral("HARCH simulation"), kSimulationClientWidth,
                        HarchSimulationCapacity) {
  Label7 = MakeLabel(this, QStringLiteral("Coefficients"), 4, 31);
  Label8 = MakeLabel(this, QStringLiteral("c0="), 79, 31);
  Edit1 = new QLineEdit(QStringLiteral("0.0001"), this);
  Place(Edit1, 100, 27, 53, 21);
  Edit1->installEventFilter(this);
  SpeedButton1 = new QToolButton(this);
  Place(SpeedButton1, 160, 26, 24, 23);
  SpeedButton1->setIcon(FormulaGlyph());
  SpeedButton1->setToolTip(QString::fromLatin1(FormulaButtonHint));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));

  StringGrid1 = new QTableWidget(DefaultHarchRanges, 3, this);
  Place(StringGrid1, 4, 52, 181, 181);
  StringGrid1->setHorizontalHeaderLabels(
      {QStringLiteral("from"), QStringLiteral(" to "), QStringLiteral("c(i)")});
  StringGrid1->horizontalHeader()->setFixedHeight(17);
  StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
  StringGrid1->verticalHeader()->setMinimumSectionSize(1);
  StringGrid1->verticalHeader()->setDefaultSectionSize(15);
  StringGrid1->verticalHeader()->setFixedWidth(20);
  StringGrid1->setColumnWidth(kFrom, 50);
  StringGrid1->setColumnWidth(kTo, 52);
  StringGrid1->setColumnWidth(kWeight, 50);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  Bevel4 = new QFrame(this);
  Bevel4->setFrameShape(QFrame::Box);
  Bevel4->setFrameShadow(QFrame::Sunken);
  Bevel4->setAttribute(Qt::WA_TransparentForMouseEvents);
  Place(Bevel4, 4, 264, 181, 109);
  Bevel4->stackUnder(Label1);
  Label4 = MakeLabel(this, QStringLiteral("Model size"), 21, 274);
  ScrollBar3 = new QScrollBar(Qt::Horizontal, this);
  Place(ScrollBar3, 21, 291, 77, 16);
  ScrollBar3->setRange(MinHarchRanges, MaxHarchRanges);
  ScrollBar3->setPageStep(1);
  ScrollBar3->setValue(DefaultHarchRanges);
  Edit10 = new QLineEdit(QString::number(DefaultHarchRanges), this);
  Edit10->setReadOnly(true);
  Place(Edit10, 108, 290, 69, 21);
  Place(Edit11, 108, 339, 69, 21);
  Place(Button1, 676, 504, 75, 25);
  NormaliseGrid();

  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(ScrollBar3, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar3Change(position); });
  // StringGrid1SelectCell: another cell chosen (a typed value is committed first).
  connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { NormaliseGrid(); });
  connect(StringGrid1, &QTableWidget::itemChanged, this, [this] { NormaliseGrid(); });
  // StringGrid1Exit: the focus leaves the grid.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (Inside(old, StringGrid1) && !Inside(now, StringGrid1)) NormaliseGrid();
  });
}

bool HarchSimulationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      Edit1->setText(QString::fromStdString(AbsoluteNumberText(Edit1->text().toStdString())));
    }
  }
  return SimulationWindow::eventFilter(watched, event);
}

std::vector<HarchRange> HarchSimulationWindow::GridRanges() const {
  std::vector<HarchRange> ranges(static_cast<std::size_t>(StringGrid1->rowCount()));
  for (int row = 0; row < StringGrid1->rowCount(); ++row) {
    ranges[row] = {CellValue(StringGrid1, row, kFrom), CellValue(StringGrid1, row, kTo),
                   CellValue(StringGrid1, row, kWeight)};
  }
  return ranges;
}

void HarchSimulationWindow::ShowRanges(const std::vector<HarchRange>& ranges) {
  normalising_ = true;
  StringGrid1->setRowCount(static_cast<int>(ranges.size()));
  for (int row = 0; row < static_cast<int>(ranges.size()); ++row) {
    const double values[] = {ranges[row].From, ranges[row].To, ranges[row].C};
    for (int column = kFrom; column <= kWeight; ++column) {
      const QString text = QString::fromStdString(FormatGeneral(values[column]));
      QTableWidgetItem* item = StringGrid1->item(row, column);
      if (item == nullptr) {
        StringGrid1->setItem(row, column, new QTableWidgetItem(text));
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
  StringGrid1->viewport()->update();
  normalising_ = false;
}

void HarchSimulationWindow::NormaliseGrid() {
  if (normalising_) return;
  ShowRanges(NormaliseHarchRanges(GridRanges()));
}

void HarchSimulationWindow::ScrollBar3Change(int position) {
  Edit10->setText(QString::number(position));
  ShowRanges(ResizeHarchRanges(GridRanges(), position));
}

void HarchSimulationWindow::SpeedButton1Click() { (new HarchFormulaViewer())->show(); }

HarchParams HarchSimulationWindow::Params() const {
  HarchParams params;
  params.c0 = AbsoluteCoefficient(ReadNumber(Edit1->text().toStdString()));
  params.Ranges = GridRanges();
  return params;
}

void HarchSimulationWindow::Generate() {
  const int n = SampleLength();
  const HarchParams params = Params();
  for (const HarchRange& range : params.Ranges) {
    if (range.From > MaxHarchLag || range.To > MaxHarchLag) {
      ShowError(kHarchLagLimitMessage);
      return;
    }
  }
  Status status = std::monostate{};
  {
    ProgressDialog progress(QStringLiteral("HARCH is calculating..."), 2.0 * n, 1);
    BitBtn1->setEnabled(false);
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
    generated_ = params;
  }
  FinishGeneration();
}

std::string HarchSimulationWindow::SeriesTitle() const { return HarchSeriesTitle(generated_); }

}  // namespace krv
