/*
 * Shows a histogram of shared quotes and lets the user change its resolution, interpretation and
 * drawing style. A new section count or interpretation goes through Recompute, which derives the
 * series and counts it again, while bar, line and dots only ask for a repaint. The chart's painter
 * reads histogram_, message_ and View() at the moment it draws, so handlers store their result
 * first and then call update(). SetupData has to supply quotes before anything is computed; until
 * then Recompute does nothing.
 */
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
#include "ui/kept_results.h"
#include "ui/window_layout.h"

namespace krv {

FrequencyDistributionWindow::FrequencyDistributionWindow()
    : ChartWindow(QStringLiteral("Frequency distribution"), kFrequencyDistributionClientWidth,
                   kFrequencyDistributionClientHeight) {
  sourceDataBox_ = new SourceDataBox(this, 16, 20, 161, 101);
  interpretationGroup_ = new InterpretationGroup(this, 16, 140, 76, 188, Interpretation::Return);

  auto* histogramType = new QGroupBox(QStringLiteral(" Histogram type "), this);
  Place(histogramType, 16, 256, 161, 81);
  histogramTypeGroup_ = new QButtonGroup(this);
  // The position in this list becomes the button id, and View casts that id straight to
  // HistogramType, so the rows must keep the order of that enum. The doubled ampersand shows as
  // one; a single one would be taken as a keyboard shortcut mark.
  const std::pair<QString, const char*> types[] = {
      {QStringLiteral("Bar"), "barButton"},
      {QStringLiteral("Line"), "lineButton"},
      {QStringLiteral("Bar && line"), "barAndLineButton"}};
  for (int i = 0; i < 3; ++i) {
    auto* item = new QRadioButton(types[i].first, histogramType);
    item->setObjectName(QLatin1String(types[i].second));
    Place(item, 8, 16 + 19 * i, 100, 17);
    histogramTypeGroup_->addButton(item, i);
  }
  histogramTypeGroup_->button(static_cast<int>(HistogramType::Line))->setChecked(true);
  dotsCheckBox_ = new QCheckBox(QStringLiteral("Dots"), this);
  Place(dotsCheckBox_, 124, 272, 49, 17);

  MakeLabel(this, QStringLiteral("Resolution"), 193, 497);
  resolutionScrollBar_ = new QScrollBar(Qt::Horizontal, this);
  Place(resolutionScrollBar_, 248, 496, 349, 17);
  // Set before valueChanged is connected, so fitting the bar's value to the range runs no handler
  // here.
  resolutionScrollBar_->setRange(MinSections, MaxSections);
  resolutionScrollBar_->setSingleStep(1);
  resolutionScrollBar_->setPageStep(2);
  resolutionScrollBar_->setToolTip(QStringLiteral("Set histogram resolution"));
  sectionsField_ = MakeReadOnlyField(this, QStringLiteral("12"), 601, 495, 32, 19);
  sectionsField_->setToolTip(QStringLiteral("Number of histogram sections"));
  saveChartButton_ = MakeExportButton(644, 492, [this] { SaveChart(); });
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 676, 492, 75, 25);

  NameControls({{sourceDataBox_, "sourceDataBox"},
                {interpretationGroup_, "interpretationGroup"},
                {histogramTypeGroup_, "histogramTypeGroup"},
                {dotsCheckBox_, "dotsCheckBox"},
                {resolutionScrollBar_, "resolutionScrollBar"},
                {sectionsField_, "sectionsField"},
                {saveChartButton_, "saveChartButton"},
                {closeButton_, "closeButton"}});

  connect(interpretationGroup_, &InterpretationGroup::Clicked, this, [this] { Recompute(); });
  connect(histogramTypeGroup_, &QButtonGroup::idClicked, this, [this] { ChartArea()->update(); });
  connect(dotsCheckBox_, &QCheckBox::toggled, this, [this] { ChartArea()->update(); });
  connect(resolutionScrollBar_, &QScrollBar::valueChanged, this,
          [this](int position) { SetSections(position); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (histogram_) {
      PaintFrequencyDistribution(canvas, *histogram_, View());
    } else {
      PaintChartMessage(canvas, kFrequencyDistributionBevel, message_);
    }
  });
}

QLabel* FrequencyDistributionWindow::SourceTitleLabel() const { return sourceDataBox_->Label(); }

void FrequencyDistributionWindow::SetupData(SharedQuotes quotes) {
  quotes_ = std::move(quotes);
  const int position = DefaultSections(static_cast<int>(quotes_.size()));
  // A scroll bar emits valueChanged only when its value really changes. If the previous data set
  // left it at the new default, setValue would be silent and the chart would still show the old
  // quotes, so SetSections is called directly.
  if (resolutionScrollBar_->value() == position) {
    SetSections(position);
  } else {
    resolutionScrollBar_->setValue(position);  // recomputes through SetSections
  }
}

void FrequencyDistributionWindow::SetSections(int sections) {
  sections_ = sections;
  sectionsField_->setText(QString::number(sections));
  Recompute();
}

void FrequencyDistributionWindow::Recompute() {
  if (quotes_.empty()) return;
  // Interpretation and section count are fixed before the computation starts, so the lambda reads
  // no widget; the quotes are reached through this.
  const Interpretation interpretation = interpretationGroup_->DataInterpretation();
  Result<FrequencyDistribution> histogram = ComputeForSeries<FrequencyDistribution>(
      quotes_.size(), QStringLiteral("calculating frequency distribution..."),
      [this, interpretation, sections = sections_]() -> Result<FrequencyDistribution> {
        // The one derived array lives only while the histogram is computed.
        const std::vector<double> series = DeriveSeries(quotes_.Values(), interpretation);
        return ComputeFrequencyDistribution(series, sections);
      });
  if (histogram.cancelled()) return;  // the chart stays as it was
  if (histogram) {
    histogram_ = std::move(histogram).value();
    message_.clear();
  } else {
    // The old histogram has to go, since the painter looks at message_ only when histogram_ is
    // empty.
    histogram_.reset();
    message_ = histogram.error();
  }
  ChartArea()->update();
}

HistogramView FrequencyDistributionWindow::View() const {
  HistogramView view;
  // checkedId() is -1 when no button is checked; max turns that into 0, the id of "Bar", so the
  // cast gets an id from 0 to 2.
  view.Type = static_cast<HistogramType>(std::max(0, histogramTypeGroup_->checkedId()));
  view.Dots = dotsCheckBox_->isChecked();
  return view;
}

void FrequencyDistributionWindow::SaveChart() {
  // repaint() draws at once, where update() would wait for the event loop. Without a histogram
  // nothing is written.
  ChartArea()->repaint();
  if (histogram_) WriteChartExport(BuildFrequencyDistributionExport(*histogram_));
}

}  // namespace krv
