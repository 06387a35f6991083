/*
 * Lays out a window at fixed pixel positions and turns quotes and a block size into either a chart
 * or an error text. Loading quotes and moving the scroll bar both lead to
 * ComputeVolatilityCorrelations, which updates chart_ and message_ and queues a redraw. The
 * painter lambda reads those two members later, when Qt paints, while the export goes back to
 * analysis_ itself. Until a load succeeds, moving the scroll bar changes only the number shown.
 */
#include "ui/volatility_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "chart/chart_frame.h"
#include "chart/chart_message.h"
#include "chart/volatility_painter.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/qpainter_canvas.h"
#include "ui/window_layout.h"

namespace krv {

VolatilityWindow::VolatilityWindow()
    : ChartWindow(QStringLiteral("Fine & coarse volatility"), kVolatilityClientWidth,
                   kVolatilityClientHeight) {
  sourceDataBox_ = new SourceDataBox(this, 16, 20, 161, 101);
  sourceDataBox_->setTitle(QStringLiteral(" Source data  "));
  Place(sourceDataBox_->Label(), 4, 20, 153, 57);

  auto* sampleSize = new QGroupBox(QStringLiteral(" Size of sample "), this);
  Place(sampleSize, 16, 136, 161, 57);
  blockSizeScrollBar_ = MakeScrollBar(sampleSize, 8, 26, 104, 17,
                                      {MinBlockSize, MaxBlockSize, DefaultBlockSize});
  blockSizeScrollBar_->setPageStep(1);
  blockSizeScrollBar_->setToolTip(QStringLiteral("Set number of data in sample"));
  blockSizeField_ = MakeReadOnlyField(sampleSize, QString::number(DefaultBlockSize), 118, 24, 33);
  // Click focus keeps the field out of the Tab order but still lets the user select and copy the
  // number.
  blockSizeField_->setFocusPolicy(Qt::ClickFocus);

  auto* legend = new LegendBox(this, QStringLiteral(" Legend "), 16, 208, 161, 104);
  legend->AddBar(8, 30, 27, 4, ToQColor(kBlack),
                 QStringLiteral("Lagged correlation of fine and coarse volatilities"), 42, 112);
  legend->AddBar(8, 74, 27, 4, ToQColor(kVolatilityDifferenceColour),
                 QStringLiteral("Difference at positive and corresponding negative lags"), 42,
                 112);

  saveChartButton_ = MakeExportButton(646, 496, [this] { SaveChart(); });
  saveChartButton_->resize(24, 25);
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 676, 496, 75, 25);

  NameControls({{sourceDataBox_, "sourceDataBox"},
                {blockSizeScrollBar_, "blockSizeScrollBar"},
                {blockSizeField_, "blockSizeField"},
                {saveChartButton_, "saveChartButton"},
                {closeButton_, "closeButton"}});

  // Connected only after the scroll bar holds its default and the field exists, because
  // SetBlockSize writes to the field.
  connect(blockSizeScrollBar_, &QScrollBar::valueChanged, this,
          [this](int position) { SetBlockSize(position); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    // The message has to be tested first: a failed computation leaves the previous chart in
    // chart_.
    if (message_.empty()) {
      PaintVolatilityChart(canvas, chart_);
    } else {
      PaintChartMessage(canvas, kVolatilityBevel, message_);
    }
  });
}

QLabel* VolatilityWindow::SourceTitleLabel() const { return sourceDataBox_->Label(); }

void VolatilityWindow::SetupData(std::span<const double> quotes) {
  const Status status = analysis_.SetupData(quotes);
  // A failed load also clears the flag of an earlier good one. Otherwise moving the scroll bar
  // would compute again and could replace the load's message.
  hasData_ = static_cast<bool>(status);
  if (!status) {
    message_ = status.error();
    ChartArea()->update();
    return;
  }
  ComputeVolatilityCorrelations();
}

void VolatilityWindow::SetBlockSize(int blockSize) {
  blockSizeField_->setText(QString::number(blockSize));
  ComputeVolatilityCorrelations();
}

void VolatilityWindow::ComputeVolatilityCorrelations() {
  if (!hasData_) return;
  const Status status = analysis_.ComputeVolatilityCorrelations(blockSizeScrollBar_->value());
  // Success empties the message, which lets the painter show the chart again after an error.
  message_ = status ? std::string() : status.error();
  if (status) chart_ = BuildVolatilityChart(analysis_);
  ChartArea()->update();
}

void VolatilityWindow::SaveChart() {
  // repaint() draws at once, whereas update() waits for the event loop, so the window is current
  // before the file is written.
  ChartArea()->repaint();
  if (!analysis_.Computed()) return;
  // A volatility series without variance writes no file; the chart says why.
  const Result<ExportFile> file = BuildVolatilityExport(analysis_);
  if (file) WriteChartExport(*file);
}

}  // namespace krv
