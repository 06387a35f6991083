#pragma once

#include "chart/graph_painter.h"
#include "ui/chart_window.h"

namespace krv {

// The graph window ("Graph"): one to three series as line charts against an evenly spaced x axis,
// with a title, axis captions, grid and labels. Resizable: the plot area follows the window's
// size, except while the closing animation runs; the window is never smaller than the size at
// which the plot area is 200 x 100 pixels (kGraphMinimumOuterWidth, kGraphMinimumOuterHeight).
// A title too wide for the window ends in "…" and shows whole in the chart's tooltip.
class GraphWindow : public ChartWindow {
  Q_OBJECT

 public:
  GraphWindow();

  // Keeps the chart (title cut to 99 characters, y values replaced by their base-10 logarithm
  // when chart.LogY is set) and shows the window, not modal.
  void SetupGraph(GraphChart chart);

  const GraphChart& Chart() const { return chart_; }
  // The plot area in client pixels, right and bottom exclusive.
  const Rect& PlotArea() const { return plotArea_; }
  // The outer size the plot area is computed from: the client size plus the sizeable frame.
  static QSize OuterSize(const QSize& clientSize);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Fits the plot area to the window's size.
  void FitPlotArea();

  GraphChart chart_;
  Rect plotArea_;
};

}  // namespace krv
