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

FrequencyDistributionWindow::FrequencyDistributionWindow()
    : ChartWindow(QStringLiteral("Frequency distribution"), kFrequencyDistributionClientWidth,
                   kFrequencyDistributionClientHeight) {
  GroupBox1 = new SourceDataBox(this, 16, 20, 161, 101);
  RadioGroup1 = new InterpretationGroup(this, 16, 140, 76, 188, Interpretation::Return);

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
  HistogramTypes->button(static_cast<int>(HistogramType::Line))->setChecked(true);
  CheckBox1 = new QCheckBox(QStringLiteral("Dots"), this);
  Place(CheckBox1, 124, 272, 49, 17);

  Label3 = MakeLabel(this, QStringLiteral("Resolution"), 193, 497);
  ScrollBar2 = new QScrollBar(Qt::Horizontal, this);
  Place(ScrollBar2, 248, 496, 349, 17);
  ScrollBar2->setRange(MinSections, MaxSections);
  ScrollBar2->setSingleStep(1);
  ScrollBar2->setPageStep(2);
  ScrollBar2->setToolTip(QStringLiteral("Set histogram resolution"));
  Edit2 = MakeReadOnlyField(this, QStringLiteral("12"), 601, 495, 32, 19);
  Edit2->setToolTip(QStringLiteral("Number of histogram sections"));
  BitBtn1 = MakeExportButton(644, 492, [this] { BitBtn1Click(); });
  Button1 = MakeButton(this, QStringLiteral("Close"), 676, 492, 75, 25);

  connect(RadioGroup1, &InterpretationGroup::Clicked, this, [this] { RadioGroup1Click(); });
  connect(HistogramTypes, &QButtonGroup::idClicked, this, [this] { ChartArea()->update(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { ChartArea()->update(); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar2Change(position); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (histogram_) {
      PaintFrequencyDistribution(canvas, *histogram_, View());
    } else {
      PaintChartMessage(canvas, kFrequencyDistributionBevel, message_);
    }
  });
}

QLabel* FrequencyDistributionWindow::Label1() const { return GroupBox1->Label(); }

void FrequencyDistributionWindow::SetupData(std::span<const double> quotes) {
  quotes_.assign(quotes.begin(), quotes.end());
  returns_ = ComputeReturns(quotes_);
  const int position = DefaultSections(static_cast<int>(quotes_.size()));
  if (ScrollBar2->value() == position) {
    ScrollBar2Change(position);
  } else {
    ScrollBar2->setValue(position);  // recomputes through ScrollBar2Change
  }
}

void FrequencyDistributionWindow::ScrollBar2Change(int position) {
  sections_ = position;
  Edit2->setText(QString::number(position));
  Recompute();
}

void FrequencyDistributionWindow::RadioGroup1Click() { Recompute(); }

void FrequencyDistributionWindow::Recompute() {
  if (quotes_.empty()) return;
  const std::vector<double> series =
      DeriveSeries(quotes_, returns_, RadioGroup1->DataInterpretation());
  Result<FrequencyDistribution> histogram = ComputeFrequencyDistribution(series, sections_);
  if (histogram) {
    histogram_ = std::move(histogram).value();
    message_.clear();
  } else {
    histogram_.reset();
    message_ = histogram.error();
  }
  ChartArea()->update();
}

HistogramView FrequencyDistributionWindow::View() const {
  HistogramView view;
  view.Type = static_cast<HistogramType>(std::max(0, HistogramTypes->checkedId()));
  view.Dots = CheckBox1->isChecked();
  return view;
}

void FrequencyDistributionWindow::BitBtn1Click() {
  ChartArea()->repaint();
  if (histogram_) WriteChartExport(BuildFrequencyDistributionExport(*histogram_));
}

}  // namespace krv
