/*
 * Draws line charts in a resizable window and keeps the plot area in step with its size.
 * SetupGraph stores the chart and shows the window, a resize recomputes plotArea_, and the painter
 * uses both. The painter also writes back: the grid spacings it gets stay in chart_ until the next
 * SetupGraph replaces it.
 */
#include "ui/graph_window.h"

#include <QResizeEvent>
#include <cmath>

#include "core/data/data_file.h"
#include "ui/chart_view.h"

namespace krv {

GraphWindow::GraphWindow()
    : ChartWindow(QStringLiteral("Graph"), kGraphClientWidth, kGraphClientHeight, true) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  move(150, 440);
  plotArea_ = GraphPlotShape(kGraphOuterWidth, kGraphOuterHeight);
  // setMinimumSize takes a client size, so the frame is subtracted from the outer minimum. QSize()
  // is (-1, -1), not zero, but it cancels out and leaves just the frame.
  setMinimumSize(QSize(kGraphMinimumOuterWidth, kGraphMinimumOuterHeight) -
                 (OuterSize(QSize()) - QSize()));
  ChartArea()->SetPainter([this](Canvas& canvas) {
    const GraphSpacings spacings = PaintGraph(canvas, chart_, plotArea_);
    // The spacings found at the first paint become the requests of every later paint.
    chart_.GridX = spacings.GridX;
    chart_.GridY = spacings.GridY;
    // A title too wide for the window shows whole in the chart's tooltip.
    const QString tip = spacings.TitleCut ? QString::fromStdString(chart_.Title) : QString();
    if (ChartArea()->toolTip() != tip) ChartArea()->setToolTip(tip);
  });
}

QSize GraphWindow::OuterSize(const QSize& clientSize) {
  return clientSize + QSize(kGraphOuterWidth - kGraphClientWidth,
                            kGraphOuterHeight - kGraphClientHeight);
}

void GraphWindow::SetupGraph(GraphChart chart) {
  if (chart.Title.size() > static_cast<std::size_t>(MaxTitleLength)) {
    chart.Title.resize(MaxTitleLength);
  }
  for (std::vector<double>& series : chart.Series) {
    if (chart.LogY) {
      // A value of 100 is stored as 2, and LogY stays set, so a chart taken from Chart() would be
      // converted twice if passed in again. Only values above zero give a finite result.
      for (double& v : series) v = std::log10(v);
    }
  }
  chart_ = std::move(chart);
  ChartArea()->update();
  show();
}

void GraphWindow::resizeEvent(QResizeEvent* event) {
  ChartWindow::resizeEvent(event);
  FitPlotArea();
}

void GraphWindow::FitPlotArea() {
  if (Closing()) return;
  const QSize outer = OuterSize(size());
  plotArea_ = GraphPlotShape(outer.width(), outer.height());
  ChartArea()->update();
}

}  // namespace krv
