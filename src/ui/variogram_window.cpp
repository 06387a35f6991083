#include "ui/variogram_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "chart/chart_message.h"
#include "chart/variogram_painter.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/progress_dialog.h"
#include "ui/window_layout.h"

namespace krv {

VariogramWindow::VariogramWindow()
    : ChartWindow(QStringLiteral("Variogram"), kVariogramClientWidth, kVariogramClientHeight) {
  GroupBox1 = new SourceDataBox(this, 16, 20, 169, 81);
  Place(GroupBox1->Label(), 4, 20, 153, 57);
  RadioGroup1 = new InterpretationGroup(this, 16, 112, 76, 160, Interpretation::AbsoluteReturn);
  Place(RadioGroup1, 16, 112, 169, 93);
  RadioGroup2 = new RadioGroup(this, QStringLiteral(" Graph type  "),
                                {QStringLiteral("Scatterplot"), QStringLiteral("Line"),
                                 QStringLiteral("Scatterplot && line")},
                                1, 16, 216, 169, 69, 2);
  RadioGroup3 = new RadioGroup(this, QStringLiteral(" Dots "),
                                {QStringLiteral("Small"), QStringLiteral("Big")}, 2, 16, 298,
                                169, 35, 1);
  CheckBox1 = new QCheckBox(QStringLiteral("reference line"), this);
  CheckBox1->move(25, 336);
  CheckBox1->adjustSize();
  CheckBox1->setChecked(true);
  Label13 = MakeLabel(this, QStringLiteral("exact"), 72, 360);
  Label12 = MakeLabel(this, QStringLiteral("smooth"), 149, 360);
  Label8 = MakeLabel(this, QStringLiteral("Line fitting"), 20, 377);
  ScrollBar3 = MakeScrollBar(this, 72, 377, 113, 17, {0, 95, 50});
  GroupBox2 = new LegendBox(this, QStringLiteral(" Legend "), 16, 404, 169, 69);
  GroupBox2->AddBar(8, 23, 33, 5, QColor(0, 0, 255), QStringLiteral("Reference line (v=1)"), 48);
  GroupBox2->AddBar(8, 38, 33, 5, QColor(136, 136, 136), QStringLiteral("Fitted line"), 48);
  GroupBox2->AddCircle(18, 50, 13, QStringLiteral("Variogram scatterplot"), 48);

  Label4 = new QLabel(this);
  Label4->setTextFormat(Qt::RichText);
  Label4->setText(QStringLiteral("(X<sub>t</sub> \u2212 X<sub>t\u2212k</sub>)<sup>2</sup>"));
  Label4->move(432, 0);
  Label4->adjustSize();
  Label14 = MakeLabel(this, QStringLiteral("(standardized by sample variance)"),
                      Label4->x() + Label4->width() + 8, 4);

  const VariogramScrollBars bars;
  Label2 = MakeLabel(this, QStringLiteral("Grid x"), 189, 489);
  ScrollBar1 = MakeScrollBar(this, 224, 488, 409, 17, bars.Grid);
  Label3 = MakeLabel(this, QStringLiteral("Range"), 184, 513);
  ScrollBar2 = MakeScrollBar(this, 224, 512, 409, 17, bars.Range);
  BitBtn1 = MakeExportButton(640, 496, [this] { BitBtn1Click(); });
  BitBtn1->resize(26, 25);
  Button1 = MakeButton(this, QStringLiteral("Close"), 671, 496, 73, 25);

  connect(RadioGroup1, &InterpretationGroup::Clicked, this, [this] { RadioGroup1Click(); });
  connect(RadioGroup2, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(RadioGroup3, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { ChartArea()->update(); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(ScrollBar3, &QScrollBar::valueChanged, this, [this] { ScrollBar3Change(); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (variogram_) {
      PaintVariogramChart(canvas, chart_, Settings());
    } else {
      PaintChartMessage(canvas, kVariogramBevel, message_);
    }
  });
}

QLabel* VariogramWindow::Label1() const { return GroupBox1->Label(); }

VariogramSettings VariogramWindow::Settings() const {
  VariogramSettings settings;
  settings.DataInterpretation = RadioGroup1->DataInterpretation();
  settings.GridStep = ScrollBar1->value();
  settings.Range = ReversedValue(ScrollRangeOf(*ScrollBar2), ScrollBar2->value());
  settings.GraphType = static_cast<GraphKind>(RadioGroup2->ItemIndex());
  settings.SmoothingPosition = ScrollBar3->value();
  settings.DotRadius = RadioGroup3->ItemIndex() + 1;
  settings.ReferenceLine = CheckBox1->isChecked();
  return settings;
}

void VariogramWindow::SetupData(std::span<const double> quotes) {
  quotes_.assign(quotes.begin(), quotes.end());
  const VariogramScrollBars bars = VariogramScrollBarsFor(static_cast<int>(quotes_.size()));
  ScrollBar1->setRange(bars.Grid.Min, bars.Grid.Max);
  ScrollBar1->setValue(bars.Grid.Position);
  ScrollBar2->setRange(bars.Range.Min, bars.Range.Max);
  ScrollBar2->setPageStep(std::max(1, (bars.Range.Max - bars.Range.Min) / 10));
  ScrollBar2->setValue(bars.Range.Position);
  RadioGroup1->SetInterpretation(Interpretation::AbsoluteReturn);
  RadioGroup1Click();
}

void VariogramWindow::RadioGroup1Click() {
  if (quotes_.empty()) return;
  Result<Variogram> variogram = [&] {
    ProgressDialog progress(QStringLiteral("Variogram is calculating..."),
                             static_cast<double>(quotes_.size()), 1);
    return ComputeVariogram(quotes_, RadioGroup1->DataInterpretation(),
                            ProgressWithoutStop(progress));
  }();
  if (variogram) {
    variogram_ = std::move(variogram).value();
    message_.clear();
  } else {
    variogram_.reset();
    message_ = variogram.error();
  }
  RebuildChart();
}

void VariogramWindow::ScrollBar3Change() {
  if (DrawsLine(static_cast<GraphKind>(RadioGroup2->ItemIndex()))) ChartArea()->update();
}

void VariogramWindow::RebuildChart() {
  if (variogram_) {
    const VariogramSettings settings = Settings();
    chart_ = BuildVariogramChart(*variogram_, settings.Range, settings.GridStep);
  }
  ChartArea()->update();
}

void VariogramWindow::BitBtn1Click() {
  ChartArea()->repaint();
  if (variogram_) WriteChartExport(BuildVariogramExport(*variogram_, Settings().Range));
}

}  // namespace krv
