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
#include "ui/window_layout.h"

namespace krv {

VariogramWindow::VariogramWindow()
    : ChartWindow(QStringLiteral("Variogram"), kVariogramClientWidth, kVariogramClientHeight) {
  sourceDataBox_ = new SourceDataBox(this, 16, 20, 169, 81);
  Place(sourceDataBox_->Label(), 4, 20, 153, 57);
  interpretationGroup_ =
      new InterpretationGroup(this, 16, 112, 76, 160, Interpretation::AbsoluteReturn);
  // Sets the group's final rectangle over the one its constructor was given, making it 169 wide
  // like the boxes above and below it.
  Place(interpretationGroup_, 16, 112, 169, 93);
  // Settings casts the item index to GraphKind, so the captions must stay in the order of that
  // enumeration. The doubled ampersand is Qt's escape for a single visible one, which would
  // otherwise mark a shortcut key.
  graphTypeGroup_ = new RadioGroup(this, QStringLiteral(" Graph type  "),
                                   {QStringLiteral("Scatterplot"), QStringLiteral("Line"),
                                    QStringLiteral("Scatterplot && line")},
                                   1, 16, 216, 169, 69, 2);
  dotsGroup_ = new RadioGroup(this, QStringLiteral(" Dots "),
                              {QStringLiteral("Small"), QStringLiteral("Big")}, 2, 16, 298, 169,
                              35, 1);
  referenceLineCheckBox_ = new QCheckBox(QStringLiteral("reference line"), this);
  referenceLineCheckBox_->move(25, 336);
  referenceLineCheckBox_->adjustSize();
  referenceLineCheckBox_->setChecked(true);
  MakeLabel(this, QStringLiteral("exact"), 72, 360);
  MakeLabel(this, QStringLiteral("smooth"), 149, 360);
  MakeLabel(this, QStringLiteral("Line fitting"), 20, 377);
  // The limits 0 to 95 and the start at 50 do not depend on the data, so SetupData leaves this bar
  // where the user put it.
  smoothingScrollBar_ = MakeScrollBar(this, 72, 377, 113, 17, {0, 95, 50});
  auto* legend = new LegendBox(this, QStringLiteral(" Legend "), 16, 404, 169, 69);
  legend->AddBar(8, 23, 33, 5, QColor(0, 0, 255), QStringLiteral("Reference line (v=1)"), 48);
  legend->AddBar(8, 38, 33, 5, QColor(136, 136, 136), QStringLiteral("Fitted line"), 48);
  legend->AddCircle(18, 50, 13, QStringLiteral("Variogram scatterplot"), 48);

  auto* formula = new QLabel(this);
  formula->setTextFormat(Qt::RichText);
  formula->setText(QStringLiteral("(X<sub>t</sub> \u2212 X<sub>t\u2212k</sub>)<sup>2</sup>"));
  formula->move(432, 0);
  // The label must take its final size here, because the caption after it is placed 8 pixels past
  // its right edge.
  formula->adjustSize();
  MakeLabel(this, QStringLiteral("(standardized by sample variance)"),
            formula->x() + formula->width() + 8, 4);

  const VariogramScrollBars bars;
  MakeLabel(this, QStringLiteral("Grid x"), 189, 489);
  gridScrollBar_ = MakeScrollBar(this, 224, 488, 409, 17, bars.Grid);
  MakeLabel(this, QStringLiteral("Range"), 184, 513);
  rangeScrollBar_ = MakeScrollBar(this, 224, 512, 409, 17, bars.Range);
  saveChartButton_ = MakeExportButton(640, 496, [this] { SaveChart(); });
  saveChartButton_->resize(26, 25);
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 671, 496, 73, 25);

  NameControls({{sourceDataBox_, "sourceDataBox"},
                {interpretationGroup_, "interpretationGroup"},
                {graphTypeGroup_, "graphTypeGroup"},
                {dotsGroup_, "dotsGroup"},
                {referenceLineCheckBox_, "referenceLineCheckBox"},
                {smoothingScrollBar_, "smoothingScrollBar"},
                {gridScrollBar_, "gridScrollBar"},
                {rangeScrollBar_, "rangeScrollBar"},
                {saveChartButton_, "saveChartButton"},
                {closeButton_, "closeButton"}});

  // The handlers are connected after the controls have their starting values, so building the
  // window starts no computation.
  connect(interpretationGroup_, &InterpretationGroup::Clicked, this, [this] { Recompute(); });
  connect(graphTypeGroup_, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(dotsGroup_, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(referenceLineCheckBox_, &QCheckBox::toggled, this, [this] { ChartArea()->update(); });
  // The grid step is an input of BuildVariogramChart, so a repaint alone would keep the old grid.
  connect(gridScrollBar_, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(rangeScrollBar_, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(smoothingScrollBar_, &QScrollBar::valueChanged, this, [this] { RedrawLine(); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (variogram_) {
      PaintVariogramChart(canvas, chart_, Settings());
    } else {
      PaintChartMessage(canvas, kVariogramBevel, message_);
    }
  });
}

QLabel* VariogramWindow::SourceTitleLabel() const { return sourceDataBox_->Label(); }

VariogramSettings VariogramWindow::Settings() const {
  VariogramSettings settings;
  settings.DataInterpretation = interpretationGroup_->DataInterpretation();
  settings.GridStep = gridScrollBar_->value();
  // The bar is read backwards between its current limits, so this value is meaningful only
  // together with the range set in SetupData.
  settings.Range = ReversedValue(ScrollRangeOf(*rangeScrollBar_), rangeScrollBar_->value());
  settings.GraphType = static_cast<GraphKind>(graphTypeGroup_->ItemIndex());
  settings.SmoothingPosition = smoothingScrollBar_->value();
  // Index 0 gives radius 1 and index 1 gives radius 2.
  settings.DotRadius = dotsGroup_->ItemIndex() + 1;
  settings.ReferenceLine = referenceLineCheckBox_->isChecked();
  return settings;
}

void VariogramWindow::SetupData(SharedQuotes quotes) {
  quotes_ = std::move(quotes);
  variograms_.Forget();
  const VariogramScrollBars bars = VariogramScrollBarsFor(static_cast<int>(quotes_.size()));
  gridScrollBar_->setRange(bars.Grid.Min, bars.Grid.Max);
  gridScrollBar_->setValue(bars.Grid.Position);
  rangeScrollBar_->setRange(bars.Range.Min, bars.Range.Max);
  rangeScrollBar_->setPageStep(std::max(1, (bars.Range.Max - bars.Range.Min) / 10));
  rangeScrollBar_->setValue(bars.Range.Position);
  interpretationGroup_->SetInterpretation(Interpretation::AbsoluteReturn);
  Recompute();
}

void VariogramWindow::Recompute() {
  if (quotes_.empty()) return;
  const Interpretation interpretation = interpretationGroup_->DataInterpretation();
  Result<Variogram> variogram = variograms_.Obtain(
      interpretation,
      {QStringLiteral("Variogram is calculating..."), static_cast<double>(quotes_.size()), 1},
      [&](const Progress& progress) {
        return ComputeVariogram(quotes_.Values(), interpretation, progress);
      });
  if (variogram) {
    variogram_ = std::move(variogram).value();
    message_.clear();
  } else {
    variogram_.reset();
    message_ = variogram.error();
  }
  RebuildChart();
}

// Smoothing affects only the line, so a graph type without one skips the repaint. The bar's
// position is not lost: Settings reads it at the next paint, for instance after a switch to a type
// with a line.
void VariogramWindow::RedrawLine() {
  if (DrawsLine(static_cast<GraphKind>(graphTypeGroup_->ItemIndex()))) ChartArea()->update();
}

void VariogramWindow::RebuildChart() {
  if (variogram_) {
    const VariogramSettings settings = Settings();
    chart_ = BuildVariogramChart(*variogram_, settings.Range, settings.GridStep);
  }
  // The update is needed without a variogram too, since the painter then has a message to show.
  ChartArea()->update();
}

void VariogramWindow::SaveChart() {
  ChartArea()->repaint();
  // The export is built from the variogram and the range rather than from chart_, so the grid step
  // is not passed to it.
  if (variogram_) WriteChartExport(BuildVariogramExport(*variogram_, Settings().Range));
}

}  // namespace krv
