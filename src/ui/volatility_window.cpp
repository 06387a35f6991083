#include "ui/volatility_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "chart/chart_message.h"
#include "chart/volatility_painter.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/window_layout.h"

namespace krv {

VolatilityWindow::VolatilityWindow()
    : ChartWindow(QStringLiteral("Fine & coarse volatility"), kVolatilityClientWidth,
                   kVolatilityClientHeight) {
  GroupBox1 = new SourceDataBox(this, 16, 20, 161, 101);
  GroupBox1->setTitle(QStringLiteral(" Source data  "));
  Place(GroupBox1->Label(), 4, 20, 153, 57);

  GroupBox2 = new QGroupBox(QStringLiteral(" Size of sample "), this);
  Place(GroupBox2, 16, 136, 161, 57);
  ScrollBar1 = MakeScrollBar(GroupBox2, 8, 26, 104, 17,
                             {MinBlockSize, MaxBlockSize, DefaultBlockSize});
  ScrollBar1->setPageStep(1);
  ScrollBar1->setToolTip(QStringLiteral("Set number of data in sample"));
  Edit1 = MakeReadOnlyField(GroupBox2, QString::number(DefaultBlockSize), 118, 24, 33);
  Edit1->setFocusPolicy(Qt::ClickFocus);

  GroupBox3 = new LegendBox(this, QStringLiteral(" Legend "), 16, 208, 161, 104);
  GroupBox3->AddBar(8, 30, 27, 4, QColor(0, 0, 0),
                    QStringLiteral("Lagged correlation of fine and coarse volatilities"), 42,
                    112);
  GroupBox3->AddBar(8, 74, 27, 4, QColor(149, 55, 57),
                    QStringLiteral("Difference at positive and corresponding negative lags"), 42,
                    112);

  BitBtn2 = MakeExportButton(646, 496, [this] { BitBtn2Click(); });
  BitBtn2->resize(24, 25);
  Button1 = MakeButton(this, QStringLiteral("Close"), 676, 496, 75, 25);

  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar1Change(position); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (message_.empty()) {
      PaintVolatilityChart(canvas, chart_);
    } else {
      PaintChartMessage(canvas, kVolatilityBevel, message_);
    }
  });
}

QLabel* VolatilityWindow::Label4() const { return GroupBox1->Label(); }

void VolatilityWindow::SetupData(std::span<const double> quotes) {
  const Status status = analysis_.SetupData(quotes);
  hasData_ = static_cast<bool>(status);
  if (!status) {
    message_ = status.error();
    ChartArea()->update();
    return;
  }
  ComputeVolatilityCorrelations();
}

void VolatilityWindow::ScrollBar1Change(int position) {
  Edit1->setText(QString::number(position));
  ComputeVolatilityCorrelations();
}

void VolatilityWindow::ComputeVolatilityCorrelations() {
  if (!hasData_) return;
  const Status status = analysis_.ComputeVolatilityCorrelations(ScrollBar1->value());
  message_ = status ? std::string() : status.error();
  if (status) chart_ = BuildVolatilityChart(analysis_);
  ChartArea()->update();
}

void VolatilityWindow::BitBtn2Click() {
  ChartArea()->repaint();
  if (!analysis_.Computed()) return;
  // A volatility series without variance writes no file; the chart says why.
  const Result<ExportFile> file = BuildVolatilityExport(analysis_);
  if (file) WriteChartExport(*file);
}

}  // namespace krv
