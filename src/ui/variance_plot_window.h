#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/variance_plot_chart_data.h"
#include "core/analysis/variance_plot.h"
#include "ui/chart_window.h"
#include "ui/shared_quotes.h"
#include "ui/kept_results.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace krv {

class InterpretationGroup;
class RadioGroup;
class SourceDataBox;

// The variance plot window ("Variance plot"): log10 of the variance of block means against the
// block size on log-log axes, with the reference line of slope -1 under the return
// interpretations. Changing the interpretation computes the plot the first time and then shows
// the kept one; "Grid x", the reversed "Range" bar and the dot size only redraw. "Save chart to
// file" writes "variance_plot.prn".
class VariancePlotWindow : public ChartWindow {
  Q_OBJECT

 public:
  VariancePlotWindow();

  // Keeps the quotes (shared, not copied), forgets the plots kept for earlier data, sets up both scroll
  // bars for the count and computes the plot under the squared-return interpretation.
  void SetupData(SharedQuotes quotes);
  // The quotes the window reads, shared with the main window and every other window on them.
  const SharedQuotes& Quotes() const { return quotes_; }

  const std::optional<VariancePlot>& Plot() const { return plot_; }
  const VariancePlotChartData& Chart() const { return chart_; }
  // R, the largest block size shown: the "Range" bar read in reverse.
  int Range() const;
  // The x grid step in log10 units: "Grid x" position * 0.01.
  double GridStep() const { return gridStep_; }
  int DotRadius() const;

  // The label in " Source data  " that shows the data set's title.
  QLabel* SourceTitleLabel() const;

 private:
  void Recompute();
  void SetGridStep(int position);
  void SaveChart();
  void RebuildChart();

  SourceDataBox* sourceDataBox_ = nullptr;
  InterpretationGroup* interpretationGroup_ = nullptr;
  RadioGroup* dotsGroup_ = nullptr;          // " Dots ": "Small", "Big"
  QScrollBar* gridScrollBar_ = nullptr;      // "Grid x"
  QScrollBar* rangeScrollBar_ = nullptr;     // "Range", read in reverse
  QPushButton* saveChartButton_ = nullptr;   // "Save chart to file"
  QPushButton* closeButton_ = nullptr;       // "Close"

  SharedQuotes quotes_;
  ResultsByInterpretation<VariancePlot> plots_;  // every plot computed since SetupData
  std::optional<VariancePlot> plot_;
  std::string message_;
  VariancePlotChartData chart_;
  double gridStep_ = 2;
};

}  // namespace krv
