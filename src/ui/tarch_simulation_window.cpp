#include "ui/tarch_simulation_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

#include "chart/simulation_painter.h"
#include "core/data/field_number.h"
#include "core/number_format.h"
#include "core/models/simulation/simulation_params.h"
#include "ui/coefficient_field.h"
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
  // The style's minimum section size may exceed 15 pixels and would then override the default size
  // set next, so it is lowered first.
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(15);
  grid->setColumnWidth(0, columnWidth);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return grid;
}

// Sets the grid's rows for the indices 0 .. order; new cells start empty.
void SetOrder(QTableWidget* grid, int order) {
  // Order 2 means three rows, 0 to 2. Lowering the order deletes the cells beyond it, so raising
  // it again brings empty cells and not the old numbers. Rows added here have no item yet, and
  // NormaliseGrids uses the items without a null test, so the loop has to fill them.
  grid->setRowCount(order + 1);
  for (int row = 0; row <= order; ++row) {
    if (grid->item(row, 0) == nullptr) grid->setItem(row, 0, new QTableWidgetItem());
  }
}

// A null widget, as when nothing in the program has the focus, counts as outside. The ancestor
// test takes in an open cell editor, which is a descendant of its grid.
bool Inside(const QWidget* widget, const QWidget* container) {
  return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

// A weight column: its name for the object names, header, left of its spin edit and grid.
struct ColumnPlace {
  const char* Name;
  const char* Header;
  int SpinLeft;
  int SpinWidth;
  int GridLeft;
};

// This is also the order of weights_, on which Params and SeriesTitle rely by index.
constexpr ColumnPlace kColumnPlaces[] = {{"a", "     a", 33, 49, 32},
                                         {"aPrime", "     a'", 83, 48, 81},
                                         {"c", "     c", 132, 50, 130}};

}  // namespace

int TarchSimulationWindow::WeightColumn::Order() const { return order->value(); }

std::vector<double> TarchSimulationWindow::WeightColumn::Weights() const {
  // Holds one weight for each index 0 .. order; a row without an item leaves its weight at 0.
  std::vector<double> weights(Order() + 1, 0.0);
  for (int row = 0; row <= Order(); ++row) {
    const QTableWidgetItem* item = grid->item(row, 0);
    if (item != nullptr) {
      weights[row] = SignedCoefficient(ReadFieldNumber(item->text().toStdString()));
    }
  }
  return weights;
}

TarchSimulationWindow::TarchSimulationWindow()
    : SimulationWindow(QStringLiteral("TARCH simulation"), kClientWidth, DefaultSampleLength,
                       {.sampleLengthFrame = {4, 392, 181, 57},
                        .sampleLengthLabel = {12, 401},
                        .sampleLengthScrollBar = {14, 420, 81, 16},
                        .sampleLengthPageStep = 1000,
                        .sampleLengthField = {106, 418, 73, 21},
                        .generateButton = {44, 458, 93, 25},
                        .saveButton = {44, 492, 93, 25}}) {
  MakeLabel(this, QStringLiteral("Coefficients"), 64, 23);
  QToolButton* formulaButton = MakeFormulaButton(this, 7, 41, 24, 21);

  for (std::size_t k = 0; k < weights_.size(); ++k) {
    const ColumnPlace& place = kColumnPlaces[k];
    weights_[k].order = new ArrowSpinEdit(this, place.SpinLeft, 40, place.SpinWidth);
    weights_[k].order->setObjectName(QString::fromLatin1(place.Name) +
                                     QStringLiteral("OrderSpinBox"));
  }
  indexGrid_ = ColumnGrid(this, QString(), 5, 29, 26);
  indexGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  indexGrid_->setFocusPolicy(Qt::NoFocus);
  indexGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  indexGrid_->setObjectName(QStringLiteral("indexGrid"));
  for (std::size_t k = 0; k < weights_.size(); ++k) {
    const ColumnPlace& place = kColumnPlaces[k];
    QTableWidget*& grid = weights_[k].grid;
    grid = ColumnGrid(this, QString::fromLatin1(place.Header), place.GridLeft, 53, 47);
    grid->setObjectName(QString::fromLatin1(place.Name) + QStringLiteral("Grid"));
    SetOrder(grid, kInitialOrder);
    for (int row = 0; row <= kInitialOrder; ++row) grid->item(row, 0)->setText("0.01");
    grid->item(0, 0)->setText(QStringLiteral("0.001"));
    grid->installEventFilter(this);
  }

  MakeLabel(this, QStringLiteral("d="), 7, 359);
  delayField_ = new CoefficientField(QStringLiteral("0"), CoefficientField::Sign::Absolute, this);
  Place(delayField_, 22, 356, 61, 21);
  delayField_->setObjectName(QStringLiteral("delayField"));
  MakeLabel(this, QStringLiteral("T="), 105, 359);
  thresholdField_ = new CoefficientField(QStringLiteral("0"), CoefficientField::Sign::Kept, this);
  Place(thresholdField_, 121, 356, 61, 21);
  thresholdField_->setObjectName(QStringLiteral("thresholdField"));
  NormaliseGrids();

  connect(formulaButton, &QToolButton::clicked, this,
          [] { (new TarchFormulaViewer())->show(); });
  for (const WeightColumn& column : weights_) {
    connect(column.order, &QSpinBox::valueChanged, this, [this, column] {
      SetOrder(column.grid, column.Order());
      NormaliseGrids();
    });
    // Another cell chosen (a typed value is committed first), or a cell's text committed.
    connect(column.grid, &QTableWidget::currentCellChanged, this, [this] { NormaliseGrids(); });
    connect(column.grid, &QTableWidget::itemChanged, this, [this] { NormaliseGrids(); });
  }
}

// Tearing down a grid closes an open cell editor, which commits its text; that must not call
// back into this part of the window, which is gone by then.
TarchSimulationWindow::~TarchSimulationWindow() {
  // The QWidget destructor deletes the child widgets after this class's members have ended. Both
  // routes from a grid into NormaliseGrids have to be cut before that: the focus filter and the
  // connections received by this window.
  for (const WeightColumn& column : weights_) {
    column.grid->removeEventFilter(this);
    column.grid->disconnect(this);
  }
}

// The focus leaving a grid for a control outside it normalises the grids. (Text typed into a
// cell is committed as its editor loses the focus, and the commit normalises.)
bool TarchSimulationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    for (const WeightColumn& column : weights_) {
      // Qt has already set the new focus widget when FocusOut arrives, so a move into the grid's
      // own cell editor counts as inside and does not rewrite the cells as editing starts.
      if (watched == column.grid && !Inside(QApplication::focusWidget(), column.grid)) {
        NormaliseGrids();
      }
    }
  }
  return SimulationWindow::eventFilter(watched, event);
}

void TarchSimulationWindow::NormaliseGrids() {
  // Setting a cell's text emits itemChanged, which is connected to this method. The flag makes
  // that inner call return at once instead of recursing.
  if (normalising_) return;
  normalising_ = true;
  // The index grid is as long as the longest column: orders 2, 5 and 3 give indices 0 to 5, while
  // the weight grids keep 3, 6 and 4 rows.
  int n = 0;
  for (const WeightColumn& column : weights_) n = std::max(n, column.Order());
  SetOrder(indexGrid_, n);
  for (int index = 0; index <= n; ++index) {
    indexGrid_->item(index, 0)->setText(QString::number(index));
  }
  for (const WeightColumn& column : weights_) {
    SetOrder(column.grid, column.Order());
    for (int row = 0; row <= column.Order(); ++row) {
      QTableWidgetItem* item = column.grid->item(row, 0);
      const QString text =
          QString::fromStdString(SignedNumberText(item->text().toStdString()));
      // A cell already in normal form is not written again, so it emits no needless itemChanged.
      if (item->text() != text) item->setText(text);
    }
    column.grid->viewport()->update();
  }
  normalising_ = false;
}

TarchParams TarchSimulationWindow::Params() const {
  TarchParams params;
  params.a = weights_[0].Weights();
  params.aPrime = weights_[1].Weights();
  params.c = weights_[2].Weights();
  params.Threshold = SignedCoefficient(thresholdField_->Value());
  // Unlike the threshold, which keeps its sign, the delay goes through AbsoluteCoefficient before
  // TarchDelay converts it.
  params.Delay = TarchDelay(AbsoluteCoefficient(delayField_->Value()));
  return params;
}

void TarchSimulationWindow::Generate() {
  const int n = SampleLength();
  const TarchParams params = Params();
  DisableSave();
  const Status status = GenerateTarch(params, n, series_);
  if (!status) ShowError(status.error());
  // Runs after a failure as well, so that "Save", the range bar and the charts follow what series_
  // holds then.
  FinishGeneration();
}

std::string TarchSimulationWindow::SeriesTitle() const {
  return TarchSeriesTitle(weights_[0].Order(), weights_[1].Order(), weights_[2].Order());
}

}  // namespace krv
