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
#include <cmath>

#include "chart/rs_painter.h"
#include "core/number_format.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/dialogs.h"
#include "ui/interpretation_group.h"
#include "ui/progress_dialog.h"
#include "ui/table_copy.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

constexpr int kInitialGridRows = 20;
constexpr int kGridRowHeight = 15;
constexpr int kGridColumnWidths[] = {20, 85, 188, 167, 149};

// A label whose text ends at `right` (exclusive).
QLabel* CaptionEndingAt(QWidget* parent, const QString& text, int right, int top) {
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

RsAnalysisWindow::RsAnalysisWindow() : ChartWindow(QStringLiteral("RS analysis"), kRsClientWidth, kRsClientHeight) {
  GroupBox2 = new SourceDataBox(this, 16, 19, 185, 150);
  GroupBox2->setTitle(QStringLiteral(" Source data  "));
  Place(GroupBox2->Label(), 13, 18, 159, 43);
  // The captions end 2 pixels left of their fields; the fields stand far enough right for the
  // longer caption to start inside the frame's line.
  Label7 = CaptionEndingAt(this, QStringLiteral("length of set ="), 131, 67);
  Edit1 = MakeReadOnlyField(this, {}, 133, 66, 56);
  Label6 = CaptionEndingAt(this, QStringLiteral("optimal length of set = "), 131, 90);
  Edit2 = MakeReadOnlyField(this, {}, 133, 88, 56);
  BitBtn1 = MakeButton(this, QStringLiteral("Calculate"), 39, 132, 142, 27);
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));

  GroupBox3 = new QGroupBox(QStringLiteral(" Points "), this);
  Place(GroupBox3, 16, 174, 185, 87);
  MakeLabel(this, QStringLiteral("Remove / Add"), 40, 201);
  MakeLabel(this, QStringLiteral("Move"), 72, 228);
  Button2 = BoldButton(this, QStringLiteral("-"), 126, 198);
  Button3 = BoldButton(this, QStringLiteral("+"), 147, 198);
  UpDown1 = new UpDown(this, 125, 225, 41, 19);

  RadioGroup2 = new QGroupBox(QStringLiteral(" Chart  "), this);
  Place(RadioGroup2, 16, 268, 185, 81);
  RadioButton3 = new QRadioButton(QStringLiteral("log (R/S) "), this);
  RadioButton4 = new QRadioButton(QStringLiteral("log (R/S) - log E(R/S)"), this);
  RadioButton5 = new QRadioButton(QStringLiteral("V-analysis"), this);
  chartModes_ = new QButtonGroup(this);
  const std::pair<QRadioButton*, int> modes[] = {
      {RadioButton3, 285}, {RadioButton4, 302}, {RadioButton5, 320}};
  for (int i = 0; i < 3; ++i) {
    modes[i].first->move(30, modes[i].second);
    modes[i].first->adjustSize();
    chartModes_->addButton(modes[i].first, i + 1);
  }
  RadioButton3->setChecked(true);

  GroupBox1 = new LegendBox(this, QStringLiteral(" Legend  "), 16, 360, 185, 40);
  GroupBox1->AddBar(10, 25, 27, 4, QColor(0, 64, 128), QStringLiteral("Chart"), 42);
  GroupBox1->AddBar(92, 25, 29, 4, QColor(128, 0, 0), QStringLiteral("E(R/S)"), 126);

  Label8 = MakeLabel(this, QStringLiteral("sqrt ( 1/N ) = "), 22, 417);
  Edit3 = MakeReadOnlyField(this, {}, 88, 414, 113);
  Label1 = MakeLabel(this, QStringLiteral("Log plot"), 462, 7);
  Label5 = MakeLabel(this, QStringLiteral("H plot"), 471, 335);
  Label9 = MakeLabel(this, QStringLiteral("Grid x"), 217, 417);
  const RsGridScrollBar grid;
  ScrollBar1 = MakeScrollBar(this, 250, 415, 397, 19, {grid.Minimum, grid.Maximum, grid.Position});

  StringGrid1 = new QTableWidget(kInitialGridRows, 5, this);
  Place(StringGrid1, 20, 448, 629, 73);
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setMinimumSectionSize(kGridRowHeight);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
  for (int column = 0; column < 5; ++column)
    StringGrid1->setColumnWidth(column, kGridColumnWidths[column]);
  const QString headings[] = {QString(), QStringLiteral("n"), QStringLiteral("H empirical"),
                              QStringLiteral("H theoretical"), QStringLiteral("Difference")};
  for (int column = 0; column < 5; ++column)
    StringGrid1->setItem(0, column, FixedCell(headings[column]));
  for (int row = 1; row < kInitialGridRows; ++row) StringGrid1->setItem(row, 0, FixedCell({}));
  InstallTableCopy(StringGrid1);

  BitBtn2 = MakeExportButton(655, 494, [this] { BitBtn2Click(); });
  BitBtn2->resize(27, 27);
  Button1 = MakeButton(this, QStringLiteral("Close"), 685, 494, 66, 27);

  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(chartModes_, &QButtonGroup::idClicked, this,
          [this](int mode) { ChartModeClick(static_cast<RsChartMode>(mode)); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar1Change(position); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(UpDown1, &UpDown::Clicked, this, [this](int position) { UpDown1Click(position); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter(
      [this](Canvas& canvas) { PaintRsCharts(canvas, logPlot_, hPlot_, gridStep_); });
}

QLabel* RsAnalysisWindow::Label4() const { return GroupBox2->Label(); }

Status RsAnalysisWindow::SetupData(std::span<const double> quotes) {
  const int count = static_cast<int>(quotes.size());
  Result<int> prepared = [&] {
    ProgressDialog progress(QStringLiteral("calculating optimal lenght of data..."),
                             std::trunc(0.98 * count - 20), count);
    return analysis_.PrepareSeries(quotes, ProgressWithoutStop(progress));
  }();
  if (!prepared) return Error{prepared.error()};
  const int analysedLength = *prepared;
  Edit1->setText(QString::number(count));
  Edit2->setText(Text(analysedLength));
  const RsGridScrollBar grid = RsGridScrollBarFor(analysedLength);
  ScrollBar1->setRange(grid.Minimum, grid.Maximum);
  ScrollBar1->setValue(grid.Position);
  ScrollBar1Change(ScrollBar1->value());
  return Success();
}

void RsAnalysisWindow::BitBtn1Click() {
  const RsResults& results = analysis_.Results();
  if (results.AnalysedLength == 0) return;
  Status status = [&] {
    ProgressDialog progress(QStringLiteral("RS analysis is calculating..."),
                             results.AnalysedLength, RsAnalysis::kFirstLength);
    return analysis_.ComputeStatistics(ProgressWithoutStop(progress));
  }();
  if (!status) {
    ShowError(status.error());
    return;
  }
  ShowFit();
}

void RsAnalysisWindow::ChartModeClick(RsChartMode mode) {
  mode_ = mode;
  RebuildCharts();
}

void RsAnalysisWindow::ScrollBar1Change(int position) {
  gridStep_ = position * 0.01;
  ChartArea()->update();
}

void RsAnalysisWindow::Button3Click() {
  if (analysis_.Results().Calculated && analysis_.AddPoint()) ShowFit();
}

void RsAnalysisWindow::Button2Click() {
  if (analysis_.Results().Calculated && analysis_.RemovePoint()) ShowFit();
}

void RsAnalysisWindow::UpDown1Click(int position) {
  if (analysis_.Results().Calculated && analysis_.MoveBreakpoint(position)) ShowFit();
}

void RsAnalysisWindow::ShowFit() {
  const RsMoveRange& move = analysis_.MoveRange();
  UpDown1->SetRange(move.Minimum, move.Maximum, move.Position);
  FillStringGrid();
  Edit3->setText(Text(analysis_.Results().SqrtInverseLength()));
  RebuildCharts();
}

void RsAnalysisWindow::FillStringGrid() {
  const std::vector<RsSegmentRow>& segments = analysis_.Results().Segments;
  StringGrid1->setRowCount(static_cast<int>(segments.size()) + 1);
  for (int i = 0; i < static_cast<int>(segments.size()); ++i) {
    const RsSegmentRow& segment = segments[i];
    const int row = i + 1;
    StringGrid1->setItem(row, 0, FixedCell(QString::fromStdString(segment.Flag)));
    const QString cells[] = {QString::fromStdString(segment.Range), Text(segment.HEmpirical),
                             Text(segment.HTheoretical), Text(segment.Difference)};
    for (int column = 1; column < 5; ++column)
      StringGrid1->setItem(row, column, new QTableWidgetItem(cells[column - 1]));
  }
}

void RsAnalysisWindow::RebuildCharts() {
  logPlot_ = BuildRsLogPlot(analysis_.Results(), mode_);
  hPlot_ = BuildRsHPlot(analysis_.Results());
  ChartArea()->update();
}

void RsAnalysisWindow::BitBtn2Click() {
  ChartArea()->repaint();
  const RsResults& results = analysis_.Results();
  if (!results.Calculated) return;
  if (WriteChartExport(BuildRsExport(results, mode_))) WriteChartExport(BuildHPlotExport(results));
}

}  // namespace krv
