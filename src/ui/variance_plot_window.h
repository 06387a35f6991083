#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/variance_plot_chart_data.h"
#include "core/variance_plot.h"
#include "ui/chart_window.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace krv {

class InterpretationGroup;
class LegendBox;
class RadioGroup;
class SourceDataBox;

// The variance plot window ("Variance plot"): log10 of the variance of block means against the
// block size on log-log axes, with the reference line of slope -1 under the return
// interpretations. Changing the interpretation recomputes; "Grid x", the reversed "Range" bar
// and the dot size only redraw. "Save chart to file" writes "variance_plot.prn".
class VariancePlotWindow : public ChartWindow {
  Q_OBJECT

 public:
  VariancePlotWindow();

  // Keeps a copy of the quotes, sets up both scroll bars for their count and computes the plot
  // under the squared-return interpretation.
  void SetupData(std::span<const double> quotes);

  const std::optional<VariancePlot>& Plot() const { return plot_; }
  const VariancePlotChartData& Chart() const { return chart_; }
  // R, the largest block size shown: the "Range" bar read in reverse.
  int Range() const;
  // The x grid step in log10 units: "Grid x" position * 0.01.
  double GridStep() const { return gridStep_; }
  int DotRadius() const;

  SourceDataBox* GroupBox1 = nullptr;  // Label1: the data set's title
  InterpretationGroup* RadioGroup1 = nullptr;
  RadioGroup* RadioGroup3 = nullptr;   // " Dots ": "Small", "Big"
  LegendBox* GroupBox2 = nullptr;      // " Legend "
  QLabel* Label2 = nullptr;             // "Grid x"
  QScrollBar* ScrollBar1 = nullptr;
  QLabel* Label3 = nullptr;             // "Range"
  QScrollBar* ScrollBar2 = nullptr;
  QPushButton* BitBtn2 = nullptr;       // "Save chart to file"
  QPushButton* Button1 = nullptr;       // "Close"

  QLabel* Label1() const;

 private:
  void RadioGroup1Click();
  void ScrollBar1Change(int position);
  void ScrollBar2Change();
  void BitBtn2Click();
  void RebuildChart();

  std::vector<double> quotes_;
  std::optional<VariancePlot> plot_;
  std::string message_;
  VariancePlotChartData chart_;
  double gridStep_ = 2;
};

}  // namespace krv
