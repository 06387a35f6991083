/*
 * Builds the window's controls, passes user actions to the shared `analysis_` object and turns its
 * results into text fields, a table and two plots. SetupData must succeed before Calculate does
 * anything, and the breakpoint buttons act only once a calculation has been made. Calculate and
 * the breakpoint edits end in ShowFit, which refreshes what is displayed and starts a background
 * p-value test. That test works on copies and posts its result back to the window's thread, where
 * a job number decides whether it still belongs to the fit on display.
 */
#include "ui/rs_analysis_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "chart/rs_painter.h"
#include "core/number_format.h"
#include "core/analysis/rs_hurst_test.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/dialogs.h"
#include "ui/interpretation_group.h"
#include "ui/pictures.h"
#include "ui/progress_dialog.h"
#include "ui/table_copy.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

constexpr int kInitialGridRows = 20;
constexpr int kGridRowHeight = 15;
// The five columns of the segment table, narrowed to leave room for the p column.
constexpr int kGridColumns = 6;
// Pixels per column. They add up to 609 of the table's 629.
constexpr int kGridColumnWidths[] = {20, 75, 140, 140, 150, 84};

// A label whose text ends at `right` (exclusive).
QLabel* CaptionEndingAt(QWidget* parent, const QString& text, int right, int top) {
  // The label is first made at x = 0 because its width is known only once it exists. With `right`
  // = 131, a label 80 pixels wide moves to x = 51 and covers 51 to 130.
  QLabel* label = MakeLabel(parent, text, 0, top);
  label->move(right - label->width(), top);
  return label;
}

QPushButton* BoldButton(QWidget* parent, const QString& caption, int left, int top) {
  QPushButton* button = MakeButton(parent, caption, left, top, 19, 19);
  QFont bold = button->font();
  bold.setBold(true);
  button->setFont(bold);
  return button;
}

// A cell of the grid's fixed row or column: face-coloured, neither selectable nor editable.
QTableWidgetItem* FixedCell(const QString& text) {
  auto* cell = new QTableWidgetItem(text);
  cell->setFlags(Qt::ItemIsEnabled);
  cell->setBackground(WindowFaceColour());
  return cell;
}

QString Text(double value) { return QString::fromStdString(FormatGeneral(value)); }

}  // namespace

// The signals are connected last, so setting initial values while the controls are built runs none
// of the handlers. `mode_` and `gridStep_` therefore keep their member defaults until the user or
// SetupData changes them.
RsAnalysisWindow::RsAnalysisWindow()
    : ChartWindow(QStringLiteral("RS analysis"), kRsClientWidth, kRsClientHeight) {
  sourceDataBox_ = new SourceDataBox(this, 16, 19, 185, 150);
  sourceDataBox_->setTitle(QStringLiteral(" Source data  "));
  Place(sourceDataBox_->Label(), 13, 18, 159, 43);
  // The captions end 2 pixels left of their fields; the fields stand far enough right for the
  // longer caption to start inside the frame's line.
  CaptionEndingAt(this, QStringLiteral("length of set ="), 131, 67);
  lengthField_ = MakeReadOnlyField(this, {}, 133, 66, 56);
  CaptionEndingAt(this, QStringLiteral("optimal length of set = "), 131, 90);
  optimalLengthField_ = MakeReadOnlyField(this, {}, 133, 88, 56);
  calculateButton_ = MakeButton(this, QStringLiteral("Calculate"), 39, 132, 142, 27);
  calculateButton_->setIcon(StandardGlyph(QStyle::SP_MediaPlay));

  Place(new QGroupBox(QStringLiteral(" Points "), this), 16, 174, 185, 87);
  MakeLabel(this, QStringLiteral("Remove / Add"), 40, 201);
  MakeLabel(this, QStringLiteral("Move"), 72, 228);
  removeBreakpointButton_ = BoldButton(this, QStringLiteral("-"), 126, 198);
  addBreakpointButton_ = BoldButton(this, QStringLiteral("+"), 147, 198);
  moveBreakpointUpDown_ = new UpDown(this, 125, 225, 41, 19);

  // The chart modes lie on a frame of their own, with ids 1 .. 3 as RsChartMode counts them.
  Place(new QGroupBox(QStringLiteral(" Chart  "), this), 16, 268, 185, 81);
  logRsButton_ = new QRadioButton(QStringLiteral("log (R/S) "), this);
  rsRatioButton_ = new QRadioButton(QStringLiteral("log (R/S) - log E(R/S)"), this);
  vAnalysisButton_ = new QRadioButton(QStringLiteral("V-analysis"), this);
  chartModeGroup_ = new QButtonGroup(this);
  const std::pair<QRadioButton*, int> modes[] = {
      {logRsButton_, 285}, {rsRatioButton_, 302}, {vAnalysisButton_, 320}};
  // The button's id is its index plus one, and the idClicked handler casts that id straight to
  // RsChartMode. Reordering `modes` would therefore make the buttons select the wrong chart.
  for (int i = 0; i < 3; ++i) {
    modes[i].first->move(30, modes[i].second);
    modes[i].first->adjustSize();
    chartModeGroup_->addButton(modes[i].first, i + 1);
  }
  logRsButton_->setChecked(true);

  auto* legend = new LegendBox(this, QStringLiteral(" Legend  "), 16, 360, 185, 40);
  legend->AddBar(10, 25, 27, 4, QColor(0, 64, 128), QStringLiteral("Chart"), 42);
  legend->AddBar(92, 25, 29, 4, QColor(128, 0, 0), QStringLiteral("E(R/S)"), 126);

  MakeLabel(this, QStringLiteral("sqrt ( 1/N ) = "), 22, 417);
  sqrtInverseLengthField_ = MakeReadOnlyField(this, {}, 88, 414, 113);
  MakeLabel(this, QStringLiteral("Log plot"), 462, 7);
  MakeLabel(this, QStringLiteral("H plot"), 471, 335);
  MakeLabel(this, QStringLiteral("Grid x"), 217, 417);
  const RsGridScrollBar grid;
  gridScrollBar_ =
      MakeScrollBar(this, 250, 415, 397, 19, {grid.Minimum, grid.Maximum, grid.Position});

  hurstTable_ = new QTableWidget(kInitialGridRows, kGridColumns, this);
  Place(hurstTable_, 20, 448, 629, 73);
  hurstTable_->horizontalHeader()->hide();
  hurstTable_->verticalHeader()->hide();
  // The minimum is lowered as well as the default, since a style's own minimum row height can be
  // larger than 15 pixels.
  hurstTable_->verticalHeader()->setMinimumSectionSize(kGridRowHeight);
  hurstTable_->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
  for (int column = 0; column < kGridColumns; ++column)
    hurstTable_->setColumnWidth(column, kGridColumnWidths[column]);
  const QString headings[] = {QString(),
                              QStringLiteral("n"),
                              QStringLiteral("H empirical"),
                              QStringLiteral("H theoretical"),
                              QStringLiteral("Difference"),
                              QStringLiteral("p")};
  // Row 0 holds the headings as ordinary cells, because the table's real headers are hidden.
  // Segment rows therefore start at row 1 throughout this class.
  for (int column = 0; column < kGridColumns; ++column)
    hurstTable_->setItem(0, column, FixedCell(headings[column]));
  for (int row = 1; row < kInitialGridRows; ++row) hurstTable_->setItem(row, 0, FixedCell({}));
  InstallTableCopy(hurstTable_);
  // This needs the heading cell that the loop above has put at row 0, column 5.
  hurstTable_->item(0, 5)->setToolTip(
      QStringLiteral("Two-sided permutation p-value of the difference under the null of no "
                     "dependence (%1 shuffles of the returns)")
          .arg(kDefaultPermutations));

  saveChartButton_ = MakeExportButton(655, 494, [this] { SaveChart(); });
  saveChartButton_->resize(27, 27);
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 685, 494, 66, 27);

  NameControls({{sourceDataBox_, "sourceDataBox"},
                {lengthField_, "lengthField"},
                {optimalLengthField_, "optimalLengthField"},
                {calculateButton_, "calculateButton"},
                {removeBreakpointButton_, "removeBreakpointButton"},
                {addBreakpointButton_, "addBreakpointButton"},
                {moveBreakpointUpDown_, "moveBreakpointUpDown"},
                {logRsButton_, "logRsButton"},
                {rsRatioButton_, "rsRatioButton"},
                {vAnalysisButton_, "vAnalysisButton"},
                {chartModeGroup_, "chartModeGroup"},
                {sqrtInverseLengthField_, "sqrtInverseLengthField"},
                {gridScrollBar_, "gridScrollBar"},
                {hurstTable_, "hurstTable"},
                {saveChartButton_, "saveChartButton"},
                {closeButton_, "closeButton"}});

  connect(calculateButton_, &QPushButton::clicked, this, [this] { Calculate(); });
  connect(chartModeGroup_, &QButtonGroup::idClicked, this,
          [this](int mode) { SetChartMode(static_cast<RsChartMode>(mode)); });
  connect(gridScrollBar_, &QScrollBar::valueChanged, this,
          [this](int position) { SetGridStep(position); });
  connect(addBreakpointButton_, &QPushButton::clicked, this, [this] { AddBreakpoint(); });
  connect(removeBreakpointButton_, &QPushButton::clicked, this, [this] { RemoveBreakpoint(); });
  connect(moveBreakpointUpDown_, &UpDown::Clicked, this,
          [this](int position) { MoveBreakpoint(position); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  // With a single thread the tests run one after another: a new test waits in the pool until the
  // one before it has returned.
  testThread_.setMaxThreadCount(1);

  // The painter reads the members each time it is called, so a change to the plots or the grid
  // step needs only a repaint, not a new painter.
  ChartArea()->SetPainter(
      [this](Canvas& canvas) { PaintRsCharts(canvas, logPlot_, hPlot_, gridStep_); });
}

// The job uses `this` to post its result, so it must have ended before the window is taken apart.
// Setting the stop flag first keeps the wait short. A result already queued for the window is
// discarded by Qt together with the object.
RsAnalysisWindow::~RsAnalysisWindow() {
  if (testStop_) *testStop_ = true;
  testThread_.waitForDone();
}

QLabel* RsAnalysisWindow::SourceTitleLabel() const { return sourceDataBox_->Label(); }

Status RsAnalysisWindow::SetupData(std::span<const double> quotes) {
  const int count = static_cast<int>(quotes.size());
  // The lambda limits the life of the progress dialog, which is gone before the error is returned
  // or the fields are filled. For 1000 quotes the dialog's first number is trunc(980 - 20) = 960.
  Result<int> prepared = [&] {
    ProgressDialog progress(QStringLiteral("calculating optimal lenght of data..."),
                             std::trunc(0.98 * count - 20), count);
    return analysis_.PrepareSeries(quotes, ProgressWithoutStop(progress));
  }();
  if (!prepared) return Error{prepared.error()};
  const int analysedLength = *prepared;
  lengthField_->setText(QString::number(count));
  optimalLengthField_->setText(Text(analysedLength));
  const RsGridScrollBar grid = RsGridScrollBarFor(analysedLength);
  // The range comes first because setValue clamps to the range in force.
  gridScrollBar_->setRange(grid.Minimum, grid.Maximum);
  gridScrollBar_->setValue(grid.Position);
  // Called directly because valueChanged is not emitted when the bar already stands at the new
  // position. The grid step and the bar then agree in either case.
  SetGridStep(gridScrollBar_->value());
  return Success();
}

void RsAnalysisWindow::Calculate() {
  const RsResults& results = analysis_.Results();
  // The length is zero until a series has been prepared, so there is nothing to calculate yet.
  if (results.AnalysedLength == 0) return;
  // As in SetupData, the dialog is destroyed at the end of the lambda, so the error box does not
  // open over a progress dialog that is still showing.
  Status status = [&] {
    ProgressDialog progress(QStringLiteral("RS analysis is calculating..."),
                             results.AnalysedLength, RsAnalysis::kFirstLength);
    return analysis_.ComputeStatistics(ProgressWithoutStop(progress));
  }();
  if (!status) {
    ShowError(status.error());
    return;
  }
  // Taken once, at the first calculation that succeeds. Later tests reuse the same series and
  // seed, so their inputs differ only in the segment boundaries.
  if (testSeries_.empty()) {
    testSeries_ = analysis_.AnalysedSeries();
    testSeed_ = DrawTestSeed();
  }
  ShowFit();
}

// Only the presentation changes: there is no refit, and a running segment test goes on
// undisturbed.
void RsAnalysisWindow::SetChartMode(RsChartMode mode) {
  mode_ = mode;
  RebuildCharts();
}

// Position 46 gives a step of 0.46. The plot data does not depend on the step, so a repaint is
// enough.
void RsAnalysisWindow::SetGridStep(int position) {
  gridStep_ = position * 0.01;
  ChartArea()->update();
}

// As in the two methods below, the analysis is touched only after a calculation, and a false
// return leaves the display and the running test as they are.
void RsAnalysisWindow::AddBreakpoint() {
  if (analysis_.Results().Calculated && analysis_.AddPoint()) ShowFit();
}

void RsAnalysisWindow::RemoveBreakpoint() {
  if (analysis_.Results().Calculated && analysis_.RemovePoint()) ShowFit();
}

// `position` comes from the up-down, whose range ShowFit renews after each fit.
void RsAnalysisWindow::MoveBreakpoint(int position) {
  if (analysis_.Results().Calculated && analysis_.MoveBreakpoint(position)) ShowFit();
}

// The table is filled before the test starts, because that gives each segment a row with an empty
// p cell for the test's results.
void RsAnalysisWindow::ShowFit() {
  const RsMoveRange& move = analysis_.MoveRange();
  moveBreakpointUpDown_->SetRange(move.Minimum, move.Maximum, move.Position);
  FillHurstTable();
  sqrtInverseLengthField_->setText(Text(analysis_.Results().SqrtInverseLength()));
  RebuildCharts();
  StartSegmentTest();
}

// Runs on the window's thread, as do the changes to `testJob_` and `pvalues_`, so those need no
// lock. The stop flag is the only object both threads use while the test computes, hence the
// atomic.
void RsAnalysisWindow::StartSegmentTest() {
  if (testStop_) *testStop_ = true;
  pvalues_.clear();
  // Each test gets a flag of its own. Resetting the old one to false could let the superseded job
  // carry on, since that job still holds it.
  testStop_ = std::make_shared<std::atomic<bool>>(false);
  const int job = ++testJob_;
  // The thread works on copies: the window may refit or close while it runs.
  (void)QtConcurrent::run(&testThread_, [this, job, stop = testStop_, series = testSeries_,
                                         boundaries = analysis_.Results().Boundaries,
                                         seed = testSeed_]() noexcept {
    // The job may have been superseded while it waited for the single thread.
    if (*stop) return;
    std::vector<double> pvalues;
    try {
      // The callback ignores its progress counts and only answers whether to go on. It returns
      // false once the flag is set.
      const Result<std::vector<double>> tested = ComputeRsSegmentPValues(
          series, boundaries, kDefaultPermutations, seed,
          [&stop](std::int64_t, std::int64_t) { return !stop->load(); });
      if (!tested) return;  // stopped, or no test possible: the column stays empty
      pvalues = *tested;
    } catch (...) {
      return;  // out of memory: the column stays empty
    }
    if (*stop) return;
    // Widgets may be touched only on the window's thread, so the values are queued to it instead
    // of being shown from here.
    QMetaObject::invokeMethod(
        this, [this, job, pvalues = std::move(pvalues)]() mutable {
          ShowSegmentPValues(job, std::move(pvalues));
        },
        Qt::QueuedConnection);
  });
}

// The stop flag alone is not enough, since a result may already be queued when a new fit is made.
// If job 1 has posted its values and a breakpoint is then added, `testJob_` becomes 2 and the late
// values are dropped. The size check keeps the values matched one to one with the table's segment
// rows.
void RsAnalysisWindow::ShowSegmentPValues(int job, std::vector<double> pvalues) {
  Q_ASSERT(QThread::currentThread() == thread());
  if (job != testJob_ || pvalues.size() != analysis_.Results().Segments.size()) return;
  pvalues_ = std::move(pvalues);
  for (int i = 0; i < static_cast<int>(pvalues_.size()); ++i)
    hurstTable_->setItem(i + 1, 5, new QTableWidgetItem(Text(pvalues_[i])));
  emit SegmentPValuesShown();
}

void RsAnalysisWindow::FillHurstTable() {
  const std::vector<RsSegmentRow>& segments = analysis_.Results().Segments;
  // One extra row for the headings: three segments give four rows. Row 0 survives the resize, so
  // the headings are not set again.
  hurstTable_->setRowCount(static_cast<int>(segments.size()) + 1);
  for (int i = 0; i < static_cast<int>(segments.size()); ++i) {
    const RsSegmentRow& segment = segments[i];
    const int row = i + 1;
    hurstTable_->setItem(row, 0, FixedCell(QString::fromStdString(segment.Flag)));
    const QString cells[] = {QString::fromStdString(segment.Range), Text(segment.HEmpirical),
                             Text(segment.HTheoretical), Text(segment.Difference)};
    // Columns 1 to 4 take cells[0] to cells[3]. The table owns its items, and setItem deletes the
    // one it replaces.
    for (int column = 1; column < 5; ++column)
      hurstTable_->setItem(row, column, new QTableWidgetItem(cells[column - 1]));
    // Blanks the p-value of the previous fit, which would otherwise stand beside the new figures
    // until the test ends.
    hurstTable_->setItem(row, 5, new QTableWidgetItem(QString()));
  }
}

// Both plots are rebuilt from the current results, though only the log plot depends on the mode.
void RsAnalysisWindow::RebuildCharts() {
  logPlot_ = BuildRsLogPlot(analysis_.Results(), mode_);
  hPlot_ = BuildRsHPlot(analysis_.Results());
  ChartArea()->update();
}

// The log plot is exported in the mode selected at the moment. The H plot follows only if the
// first export reports success, so a failure there ends the whole save.
void RsAnalysisWindow::SaveChart() {
  ChartArea()->repaint();
  const RsResults& results = analysis_.Results();
  if (!results.Calculated) return;
  if (WriteChartExport(BuildRsExport(results, mode_))) WriteChartExport(BuildHPlotExport(results));
}

}  // namespace krv
