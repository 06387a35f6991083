#include "ui/variance_plot_window.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "chart/chart_message.h"
#include "chart/variance_plot_painter.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/progress_dialog.h"
#include "ui/window_layout.h"

namespace krv {

VariancePlotWindow::VariancePlotWindow()
    : ChartWindow(QStringLiteral("Variance plot"), kVariancePlotClientWidth,
                   kVariancePlotClientHeight) {
  GroupBox1 = new SourceDataBox(this, 16, 20, 161, 101);
  GroupBox1->setTitle(QStringLiteral(" Source data  "));
  Place(GroupBox1->Label(), 4, 20, 153, 57);
  RadioGroup1 = new InterpretationGroup(this, 16, 136, 76, 188, Interpretation::SquaredReturn);
  RadioGroup3 = new RadioGroup(this, QStringLiteral(" Dots "),
                                {QStringLiteral("Small"), QStringLiteral("Big")}, 2, 16, 248,
                                161, 37, 1);
  GroupBox2 = new LegendBox(this, QStringLiteral(" Legend "), 16, 408, 161, 71);
  GroupBox2->AddBar(8, 24, 33, 5, QColor(128, 128, 128),
                    QStringLiteral("Reference line (slope= -1,  H=0.5)"), 48, 108);
  GroupBox2->AddCircle(20, 48, 9, QStringLiteral("Variance scatterplot"), 48);

  const VarianceScrollBars bars;
  Label2 = MakeLabel(this, QStringLiteral("Grid x"), 189, 489);
  ScrollBar1 = MakeScrollBar(this, 224, 488, 414, 17,
                             {bars.GridMinimum, bars.GridMaximum, bars.GridPosition});
  Label3 = MakeLabel(this, QStringLiteral("Range"), 184, 513);
  ScrollBar2 = MakeScrollBar(this, 224, 512, 414, 17,
                             {bars.RangeMinimum, bars.RangeMaximum, bars.RangePosition});
  BitBtn2 = MakeExportButton(646, 496, [this] { BitBtn2Click(); });
  BitBtn2->resize(24, 25);
  Button1 = MakeButton(this, QStringLiteral("Close"), 676, 496, 75, 25);

  connect(RadioGroup1, &InterpretationGroup::Clicked, this, [this] { RadioGroup1Click(); });
  connect(RadioGroup3, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar1Change(position); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2Change(); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (plot_) {
      PaintVariancePlot(canvas, chart_, gridStep_, DotRadius());
    } else {
      PaintChartMessage(canvas, kVariancePlotBevel, message_);
    }
  });
}

QLabel* VariancePlotWindow::Label1() const { return GroupBox1->Label(); }

int VariancePlotWindow::Range() const { return ReversedValue(ScrollRangeOf(*ScrollBar2), ScrollBar2->value()); }

int VariancePlotWindow::DotRadius() const { return RadioGroup3->ItemIndex() + 1; }

void VariancePlotWindow::SetupData(std::span<const double> quotes) {
  quotes_.assign(quotes.begin(), quotes.end());
  const VarianceScrollBars bars = VarianceScrollBarsFor(static_cast<int>(quotes_.size()));
  ScrollBar1->setRange(bars.GridMinimum, bars.GridMaximum);
  ScrollBar1->setValue(bars.GridPosition);
  ScrollBar1Change(ScrollBar1->value());
  ScrollBar2->setRange(bars.RangeMinimum, bars.RangeMaximum);
  ScrollBar2->setPageStep(std::max(1, (bars.RangeMaximum - bars.RangeMinimum) / 10));
  ScrollBar2->setValue(bars.RangePosition);
  RadioGroup1->SetInterpretation(Interpretation::SquaredReturn);
  RadioGroup1Click();
}

void VariancePlotWindow::RadioGroup1Click() {
  if (quotes_.empty()) return;
  Result<VariancePlot> plot = [&] {
    ProgressDialog progress(QStringLiteral("Variance plot is calculating..."),
                             quotes_.size() * 0.5, 2);
    return ComputeVariancePlot(quotes_, RadioGroup1->DataInterpretation(),
                               ProgressWithoutStop(progress));
  }();
  if (plot) {
    plot_ = std::move(plot).value();
    message_.clear();
  } else {
    plot_.reset();
    message_ = plot.error();
  }
  RebuildChart();
}

void VariancePlotWindow::ScrollBar1Change(int position) {
  gridStep_ = position * 0.01;
  ChartArea()->update();
}

void VariancePlotWindow::ScrollBar2Change() { RebuildChart(); }

void VariancePlotWindow::RebuildChart() {
  if (plot_) chart_ = BuildVariancePlotChart(*plot_, Range());
  ChartArea()->update();
}

void VariancePlotWindow::BitBtn2Click() {
  ChartArea()->repaint();
  if (plot_) WriteChartExport(BuildVariancePlotExport(chart_));
}

}  // namespace krv
