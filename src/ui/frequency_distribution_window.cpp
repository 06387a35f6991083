#include "ui/frequency_distribution_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "chart/frequency_distribution_export.h"
#include "chart/chart_message.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/window_layout.h"

namespace krv {

TForm10::TForm10()
    : TChartWindow(QStringLiteral("Frequency distribution"), kFrequencyDistributionClientWidth,
                   kFrequencyDistributionClientHeight) {
  GroupBox1 = new TSourceDataBox(this, 16, 20, 161, 101);
  RadioGroup1 = new TInterpretationGroup(this, 16, 140, 76, 188, TInterpretation::Return);

  RadioGroup2 = new QGroupBox(QStringLiteral(" Histogram type "), this);
  Place(RadioGroup2, 16, 256, 161, 81);
  HistogramTypes = new QButtonGroup(this);
  const QString types[] = {QStringLiteral("Bar"), QStringLiteral("Line"),
                           QStringLiteral("Bar && line")};
  for (int i = 0; i < 3; ++i) {
    auto* item = new QRadioButton(types[i], RadioGroup2);
    Place(item, 8, 16 + 19 * i, 100, 17);
    HistogramTypes->addButton(item, i);
  }
  HistogramTypes->button(static_cast<int>(THistogramType::Line))->setChecked(true);
  CheckBox1 = new QCheckBox(QStringLiteral("Dots"), this);
  Place(CheckBox1, 124, 272, 49, 17);

  Label3 = MakeLabel(this, QStringLiteral("Resolution"), 193, 497);
  ScrollBar2 = new QScrollBar(Qt::Horizontal, this);
  Place(ScrollBar2, 248, 496, 349, 17);
  ScrollBar2->setRange(MinSections, MaxSections);
  ScrollBar2->setSingleStep(1);
  ScrollBar2->setPageStep(2);
  ScrollBar2->setToolTip(QStringLiteral("Set histogram resolution"));
  Edit2 = new QLineEdit(QStringLiteral("12"), this);
  Place(Edit2, 601, 495, 32, 19);
  Edit2->setReadOnly(true);
  Edit2->setToolTip(QStringLiteral("Number of histogram sections"));
  BitBtn1 = MakeExportButton(644, 492, [this] { BitBtn1Click(); });
  Button1 = MakeButton(this, QStringLiteral("Close"), 676, 492, 75, 25);

  connect(RadioGroup1, &TInterpretationGroup::Clicked, this, [this] { RadioGroup1Click(); });
  connect(HistogramTypes, &QButtonGroup::idClicked, this, [this] { ChartView()->update(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { ChartView()->update(); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar2Change(position); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartView()->SetPainter([this](TCanvas& canvas) {
    if (histogram_) {
      PaintFrequencyDistribution(canvas, *histogram_, View());
    } else {
      PaintChartMessage(canvas, kFrequencyDistributionBevel, message_);
    }
  });
}

QLabel* TForm10::Label1() const { return GroupBox1->Label(); }

void TForm10::SetupData(std::span<const double> quotes) {
  quotes_.assign(quotes.begin(), quotes.end());
  returns_ = ComputeReturns(quotes_);
  const int position = DefaultSections(static_cast<int>(quotes_.size()));
  if (ScrollBar2->value() == position) {
    ScrollBar2Change(position);
  } else {
    ScrollBar2->setValue(position);  // recomputes through ScrollBar2Change
  }
}

void TForm10::ScrollBar2Change(int position) {
  sections_ = position;
  Edit2->setText(QString::number(position));
  Recompute();
}

void TForm10::RadioGroup1Click() { Recompute(); }

void TForm10::Recompute() {
  if (quotes_.empty()) return;
  const std::vector<double> series =
      DeriveSeries(quotes_, returns_, RadioGroup1->Interpretation());
  Result<TFrequencyDistribution> histogram = ComputeFrequencyDistribution(series, sections_);
  if (histogram) {
    histogram_ = std::move(histogram).value();
    message_.clear();
  } else {
    histogram_.reset();
    message_ = histogram.error();
  }
  ChartView()->update();
}

THistogramView TForm10::View() const {
  THistogramView view;
  view.Type = static_cast<THistogramType>(std::max(0, HistogramTypes->checkedId()));
  view.Dots = CheckBox1->isChecked();
  return view;
}

void TForm10::BitBtn1Click() {
  ChartView()->repaint();
  if (histogram_) WriteChartExport(BuildFrequencyDistributionExport(*histogram_));
}

}  // namespace krv
