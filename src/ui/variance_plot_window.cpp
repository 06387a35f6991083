#include "ui/variance_plot_window.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "chart/chart_message.h"
#include "chart/variance_plot_painter.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/window_layout.h"

namespace krv {

VariancePlotWindow::VariancePlotWindow()
    : ChartWindow(QStringLiteral("Variance plot"), kVariancePlotClientWidth,
                   kVariancePlotClientHeight) {
  sourceDataBox_ = new SourceDataBox(this, 16, 20, 161, 101);
  sourceDataBox_->setTitle(QStringLiteral(" Source data  "));
  Place(sourceDataBox_->Label(), 4, 20, 153, 57);
  interpretationGroup_ =
      new InterpretationGroup(this, 16, 136, 76, 188, Interpretation::SquaredReturn);
  dotsGroup_ = new RadioGroup(this, QStringLiteral(" Dots "),
                              {QStringLiteral("Small"), QStringLiteral("Big")}, 2, 16, 248, 161,
                              37, 1);
  auto* legend = new LegendBox(this, QStringLiteral(" Legend "), 16, 408, 161, 71);
  legend->AddBar(8, 24, 33, 5, QColor(128, 128, 128),
                 QStringLiteral("Reference line (slope= -1,  H=0.5)"), 48, 108);
  legend->AddCircle(20, 48, 9, QStringLiteral("Variance scatterplot"), 48);

  // These default limits serve until SetupData knows the number of quotes and replaces them.
  const VarianceScrollBars bars;
  MakeLabel(this, QStringLiteral("Grid x"), 189, 489);
  gridScrollBar_ = MakeScrollBar(this, 224, 488, 414, 17,
                                 {bars.GridMinimum, bars.GridMaximum, bars.GridPosition});
  MakeLabel(this, QStringLiteral("Range"), 184, 513);
  rangeScrollBar_ = MakeScrollBar(this, 224, 512, 414, 17,
                                  {bars.RangeMinimum, bars.RangeMaximum, bars.RangePosition});
  saveChartButton_ = MakeExportButton(646, 496, [this] { SaveChart(); });
  saveChartButton_->resize(24, 25);
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 676, 496, 75, 25);

  NameControls({{sourceDataBox_, "sourceDataBox"},
                {interpretationGroup_, "interpretationGroup"},
                {dotsGroup_, "dotsGroup"},
                {gridScrollBar_, "gridScrollBar"},
                {rangeScrollBar_, "rangeScrollBar"},
                {saveChartButton_, "saveChartButton"},
                {closeButton_, "closeButton"}});

  connect(interpretationGroup_, &InterpretationGroup::Clicked, this, [this] { Recompute(); });
  connect(dotsGroup_, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(gridScrollBar_, &QScrollBar::valueChanged, this,
          [this](int position) { SetGridStep(position); });
  connect(rangeScrollBar_, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (plot_) {
      PaintVariancePlot(canvas, chart_, gridStep_, DotRadius());
    } else {
      PaintChartMessage(canvas, kVariancePlotBevel, message_);
    }
  });
}

QLabel* VariancePlotWindow::SourceTitleLabel() const { return sourceDataBox_->Label(); }

// The reversal works on the bar's current limits, so the result depends on the range SetupData
// gave the bar as well as on its position.
int VariancePlotWindow::Range() const {
  return ReversedValue(ScrollRangeOf(*rangeScrollBar_), rangeScrollBar_->value());
}

// Item index 0 gives radius 1 and index 1 gives radius 2.
int VariancePlotWindow::DotRadius() const { return dotsGroup_->ItemIndex() + 1; }

void VariancePlotWindow::SetupData(SharedQuotes quotes) {
  quotes_ = std::move(quotes);
  plots_.Forget();
  const VarianceScrollBars bars = VarianceScrollBarsFor(static_cast<int>(quotes_.size()));
  gridScrollBar_->setRange(bars.GridMinimum, bars.GridMaximum);
  gridScrollBar_->setValue(bars.GridPosition);
  SetGridStep(gridScrollBar_->value());
  rangeScrollBar_->setRange(bars.RangeMinimum, bars.RangeMaximum);
  rangeScrollBar_->setPageStep(std::max(1, (bars.RangeMaximum - bars.RangeMinimum) / 10));
  rangeScrollBar_->setValue(bars.RangePosition);
  interpretationGroup_->SetInterpretation(Interpretation::SquaredReturn);
  Recompute();
}

void VariancePlotWindow::Recompute() {
  if (quotes_.empty()) return;
  const Interpretation interpretation = interpretationGroup_->DataInterpretation();
  Result<VariancePlot> plot = plots_.Obtain(
      interpretation,
      {QStringLiteral("Variance plot is calculating..."), quotes_.size() * 0.5, 2},
      [&](const Progress& progress) {
        return ComputeVariancePlot(quotes_.Values(), interpretation, progress);
      });
  if (plot) {
    plot_ = std::move(plot).value();
    message_.clear();
  } else {
    plot_.reset();
    message_ = plot.error();
  }
  RebuildChart();
}

// The position counts hundredths, so 150 gives a step of 1.5.
void VariancePlotWindow::SetGridStep(int position) {
  gridStep_ = position * 0.01;
  ChartArea()->update();
}

void VariancePlotWindow::RebuildChart() {
  if (plot_) chart_ = BuildVariancePlotChart(*plot_, Range());
  ChartArea()->update();
}

void VariancePlotWindow::SaveChart() {
  // repaint draws at once where update only queues, so the window shows the current chart before
  // the export starts.
  ChartArea()->repaint();
  if (plot_) WriteChartExport(BuildVariancePlotExport(chart_));
}

}  // namespace krv
