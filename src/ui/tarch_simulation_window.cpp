#include "ui/tarch_simulation_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

#include "chart/simulation_painter.h"
#include "core/number_format.h"
#include "core/simulation_params.h"
#include "ui/dialogs.h"
#include "ui/model_formula_viewers.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

constexpr int kClientWidth = 757;
constexpr int kInitialOrder = 2;

// A spin edit changed by its arrows only; the number cannot be typed.
class ArrowSpinEdit : public QSpinBox {
 public:
  ArrowSpinEdit(QWidget* parent, int left, int top, int width) : QSpinBox(parent) {
    Place(this, left, top, width, 22);
    setRange(1, MaxTarchOrder);
    setValue(kInitialOrder);
    lineEdit()->setReadOnly(true);
  }
};

// A one-column grid whose header row is `header`; rows are 15 pixels high and a vertical scroll
// bar appears when they do not fit.
QTableWidget* ColumnGrid(QWidget* parent, const QString& header, int left, int width,
                         int columnWidth) {
  auto* grid = new QTableWidget(0, 1, parent);
  Place(grid, left, 64, width, 277);
  grid->setHorizontalHeaderItem(0, new QTableWidgetItem(header));
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->horizontalHeader()->setFixedHeight(17);
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(15);
  grid->setColumnWidth(0, columnWidth);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return grid;
}

int Order(const QSpinBox* spinEdit) { return spinEdit->value(); }

// Sets the grid's rows for the indices 0 .. order; new cells start empty.
void SetOrder(QTableWidget* grid, int order) {
  grid->setRowCount(order + 1);
  for (int row = 0; row <= order; ++row) {
    if (grid->item(row, 0) == nullptr) grid->setItem(row, 0, new QTableWidgetItem());
  }
}

std::vector<double> Weights(const QTableWidget* grid, int order) {
  std::vector<double> weights(order + 1, 0.0);
  for (int row = 0; row <= order; ++row) {
    const QTableWidgetItem* item = grid->item(row, 0);
    if (item != nullptr) weights[row] = SignedCoefficient(ReadNumber(item->text().toStdString()));
  }
  return weights;
}

bool Inside(const QWidget* widget, const QWidget* container) {
  return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

TarchSimulationWindow::TarchSimulationWindow()
    : SimulationWindow(QStringLiteral("TARCH simulation"), kClientWidth, SimulationCapacity) {
  Label7 = MakeLabel(this, QStringLiteral("Coefficients"), 64, 23);
  SpeedButton1 = new QToolButton(this);
  Place(SpeedButton1, 7, 41, 24, 21);
  SpeedButton1->setIcon(FormulaGlyph());
  SpeedButton1->setToolTip(QString::fromLatin1(FormulaButtonHint));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpinEdit1 = new ArrowSpinEdit(this, 33, 40, 49);
  SpinEdit2 = new ArrowSpinEdit(this, 83, 40, 48);
  SpinEdit3 = new ArrowSpinEdit(this, 132, 40, 50);

  StringGrid1 = ColumnGrid(this, QString(), 5, 29, 26);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setFocusPolicy(Qt::NoFocus);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid2 = ColumnGrid(this, QStringLiteral("     a"), 32, 53, 47);
  StringGrid3 = ColumnGrid(this, QStringLiteral("     a'"), 81, 53, 47);
  StringGrid4 = ColumnGrid(this, QStringLiteral("     c"), 130, 53, 47);
  for (QTableWidget* grid : {StringGrid2, StringGrid3, StringGrid4}) {
    SetOrder(grid, kInitialOrder);
    for (int row = 0; row <= kInitialOrder; ++row) grid->item(row, 0)->setText("0.01");
    grid->item(0, 0)->setText(QStringLiteral("0.001"));
  }

  MakeLabel(this, QStringLiteral("d="), 7, 359);
  Edit2 = new QLineEdit(QStringLiteral("0"), this);
  Place(Edit2, 22, 356, 61, 21);
  MakeLabel(this, QStringLiteral("T="), 105, 359);
  Edit1 = new QLineEdit(QStringLiteral("0"), this);
  Place(Edit1, 121, 356, 61, 21);
  Edit1->installEventFilter(this);
  Edit2->installEventFilter(this);

  Bevel4 = new QFrame(this);
  Bevel4->setFrameShape(QFrame::Box);
  Bevel4->setFrameShadow(QFrame::Sunken);
  Bevel4->setAttribute(Qt::WA_TransparentForMouseEvents);
  Place(Bevel4, 4, 392, 181, 57);
  Bevel4->stackUnder(Label1);
  Label1->move(12, 401);
  Place(ScrollBar4, 14, 420, 81, 16);
  ScrollBar4->setPageStep(1000);
  Place(Edit11, 106, 418, 73, 21);
  Place(BitBtn2, 44, 458, 93, 25);
  Place(BitBtn1, 44, 492, 93, 25);
  NormaliseGrids();

  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  const std::pair<QSpinBox*, QTableWidget*> orders[] = {
      {SpinEdit1, StringGrid2}, {SpinEdit2, StringGrid3}, {SpinEdit3, StringGrid4}};
  for (const auto& [spinEdit, grid] : orders) {
    connect(spinEdit, &QSpinBox::valueChanged, this,
            [this, spinEdit = spinEdit, grid = grid] { SpinEditChange(spinEdit, grid); });
  }
  for (QTableWidget* grid : {StringGrid2, StringGrid3, StringGrid4}) {
    // StringGrid1SelectCell: another cell chosen (a typed value is committed first).
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { NormaliseGrids(); });
    connect(grid, &QTableWidget::itemChanged, this, [this] { NormaliseGrids(); });
  }
  // StringGrid1Exit: the focus leaves a grid.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    for (QTableWidget* grid : {StringGrid2, StringGrid3, StringGrid4}) {
      if (Inside(old, grid) && !Inside(now, grid)) {
        NormaliseGrids();
        return;
      }
    }
  });
}

bool TarchSimulationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == Edit1) Edit1Exit();
      if (watched == Edit2) Edit2Exit();
    }
  }
  return SimulationWindow::eventFilter(watched, event);
}

void TarchSimulationWindow::SpinEditChange(QSpinBox* spinEdit, QTableWidget* grid) {
  SetOrder(grid, Order(spinEdit));
  NormaliseGrids();
}

void TarchSimulationWindow::NormaliseGrids() {
  if (normalising_) return;
  normalising_ = true;
  const int n = std::max({Order(SpinEdit1), Order(SpinEdit2), Order(SpinEdit3)});
  SetOrder(StringGrid1, n);
  for (int index = 0; index <= n; ++index) {
    StringGrid1->item(index, 0)->setText(QString::number(index));
  }
  const std::pair<QTableWidget*, QSpinBox*> grids[] = {
      {StringGrid2, SpinEdit1}, {StringGrid3, SpinEdit2}, {StringGrid4, SpinEdit3}};
  for (const auto& [grid, spinEdit] : grids) {
    SetOrder(grid, Order(spinEdit));
    for (int row = 0; row <= Order(spinEdit); ++row) {
      QTableWidgetItem* item = grid->item(row, 0);
      const QString text =
          QString::fromStdString(SignedNumberText(item->text().toStdString()));
      if (item->text() != text) item->setText(text);
    }
    grid->viewport()->update();
  }
  normalising_ = false;
}

void TarchSimulationWindow::Edit1Exit() {
  Edit1->setText(QString::fromStdString(SignedNumberText(Edit1->text().toStdString())));
}

void TarchSimulationWindow::Edit2Exit() {
  Edit2->setText(QString::fromStdString(AbsoluteNumberText(Edit2->text().toStdString())));
}

void TarchSimulationWindow::SpeedButton1Click() { (new TarchFormulaViewer())->show(); }

TarchParams TarchSimulationWindow::Params() const {
  TarchParams params;
  params.a = Weights(StringGrid2, Order(SpinEdit1));
  params.aPrime = Weights(StringGrid3, Order(SpinEdit2));
  params.c = Weights(StringGrid4, Order(SpinEdit3));
  params.Threshold = SignedCoefficient(ReadNumber(Edit1->text().toStdString()));
  params.Delay = TarchDelay(AbsoluteCoefficient(ReadNumber(Edit2->text().toStdString())));
  return params;
}

void TarchSimulationWindow::Generate() {
  const int n = SampleLength();
  const TarchParams params = Params();
  BitBtn1->setEnabled(false);
  const Status status = GenerateTarch(params, n, series_);
  if (!status) ShowError(status.error());
  FinishGeneration();
}

std::string TarchSimulationWindow::SeriesTitle() const {
  return TarchSeriesTitle(Order(SpinEdit1), Order(SpinEdit2), Order(SpinEdit3));
}

}  // namespace krv
