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

TForm7::TForm7()
    : TChartWindow(QStringLiteral("Variance plot"), kVariancePlotClientWidth,
                   kVariancePlotClientHeight) {
  GroupBox1 = new TSourceDataBox(this, 16, 20, 161, 101);
  GroupBox1->setTitle(QStringLiteral(" Source data  "));
  Place(GroupBox1->Label(), 4, 20, 153, 57);
  RadioGroup1 = new TInterpretationGroup(this, 16, 136, 76, 188, TInterpretation::SquaredReturn);
  RadioGroup3 = new TRadioGroup(this, QStringLiteral(" Dots "),
                                {QStringLiteral("Small"), QStringLiteral("Big")}, 2, 16, 248,
                                161, 37, 1);
  GroupBox2 = new TLegendBox(this, QStringLiteral(" Legend "), 16, 408, 161, 71);
  GroupBox2->AddBar(8, 24, 33, 5, QColor(128, 128, 128),
                    QStringLiteral("Reference line (slope= -1,  H=0.5)"), 48, 108);
  GroupBox2->AddCircle(20, 48, 9, QStringLiteral("Variance scatterplot"), 48);

  const TVarianceScrollBars bars;
  Label2 = MakeLabel(this, QStringLiteral("Grid x"), 189, 489);
  ScrollBar1 = MakeScrollBar(this, 224, 488, 414, 17,
                             {bars.GridMinimum, bars.GridMaximum, bars.GridPosition});
  Label3 = MakeLabel(this, QStringLiteral("Range"), 184, 513);
  ScrollBar2 = MakeScrollBar(this, 224, 512, 414, 17,
                             {bars.RangeMinimum, bars.RangeMaximum, bars.RangePosition});
  BitBtn2 = MakeExportButton(646, 496, [this] { BitBtn2Click(); });
  BitBtn2->resize(24, 25);
  Button1 = MakeButton(this, QStringLiteral("Close"), 676, 496, 75, 25);

  connect(RadioGroup1, &TInterpretationGroup::Clicked, this, [this] { RadioGroup1Click(); });
  connect(RadioGroup3, &TRadioGroup::Clicked, this, [this] { ChartView()->update(); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar1Change(position); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2Change(); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartView()->SetPainter([this](TCanvas& canvas) {
    if (plot_) {
      PaintVariancePlot(canvas, chart_, gridStep_, DotRadius());
    } else {
      PaintChartMessage(canvas, kVariancePlotBevel, message_);
    }
  });
}

QLabel* TForm7::Label1() const { return GroupBox1->Label(); }

int TForm7::Range() const { return ReversedValue(ScrollRangeOf(*ScrollBar2), ScrollBar2->value()); }

int TForm7::DotRadius() const { return RadioGroup3->ItemIndex() + 1; }

void TForm7::SetupData(std::span<const double> quotes) {
  quotes_.assign(quotes.begin(), quotes.end());
  const TVarianceScrollBars bars = VarianceScrollBars(static_cast<int>(quotes_.size()));
  ScrollBar1->setRange(bars.GridMinimum, bars.GridMaximum);
  ScrollBar1->setValue(bars.GridPosition);
  ScrollBar1Change(ScrollBar1->value());
  ScrollBar2->setRange(bars.RangeMinimum, bars.RangeMaximum);
  ScrollBar2->setPageStep(std::max(1, (bars.RangeMaximum - bars.RangeMinimum) / 10));
  ScrollBar2->setValue(bars.RangePosition);
  RadioGroup1->SetInterpretation(TInterpretation::SquaredReturn);
  RadioGroup1Click();
}

void TForm7::RadioGroup1Click() {
  if (quotes_.empty()) return;
  Result<TVariancePlot> plot = [&] {
    TProgressDialog progress(QStringLiteral("Variance plot is calculating..."),
                             quotes_.size() * 0.5, 2);
    return ComputeVariancePlot(quotes_, RadioGroup1->Interpretation(),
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

void TForm7::ScrollBar1Change(int position) {
  gridStep_ = position * 0.01;
  ChartView()->update();
}

void TForm7::ScrollBar2Change() { RebuildChart(); }

void TForm7::RebuildChart() {
  if (plot_) chart_ = BuildVariancePlotChart(*plot_, Range());
  ChartView()->update();
}

void TForm7::BitBtn2Click() {
  ChartView()->repaint();
  if (plot_) WriteChartExport(BuildVariancePlotExport(chart_));
}

}  // namespace krv
