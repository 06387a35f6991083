#pragma once

#include <span>
#include <string>

#include "chart/volatility_chart_data.h"
#include "core/analysis/volatility_analysis.h"
#include "ui/chart_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace krv {

class SourceDataBox;

// The fine and coarse volatility window ("Fine & coarse volatility"): the lagged correlation of
// the blocks' fine volatility (mean absolute return) and coarse volatility (absolute summed
// return) for lags -20 .. 20 blocks, with the difference between each positive lag and its
// negative twin. The block size ("Size of sample", 3 .. 20) recomputes at once. "Save chart to
// file" writes "fine_coarse_volatilities.prn" unless a volatility series has no variance.
class VolatilityWindow : public ChartWindow {
  Q_OBJECT

 public:
  VolatilityWindow();

  // Keeps the quotes' returns and computes the correlations for the block size shown.
  void SetupData(std::span<const double> quotes);

  const VolatilityAnalysis& Analysis() const { return analysis_; }
  const VolatilityChart& Chart() const { return chart_; }

  // The label in " Source data  " that shows the data set's title.
  QLabel* SourceTitleLabel() const;

 private:
  void SetBlockSize(int blockSize);
  void ComputeVolatilityCorrelations();
  void SaveChart();

  SourceDataBox* sourceDataBox_ = nullptr;
  QScrollBar* blockSizeScrollBar_ = nullptr;  // " Size of sample ": the block size s
  QLineEdit* blockSizeField_ = nullptr;       // shows s
  QPushButton* saveChartButton_ = nullptr;    // "Save chart to file"
  QPushButton* closeButton_ = nullptr;        // "Close"

  VolatilityAnalysis analysis_;
  VolatilityChart chart_;
  std::string message_;
  bool hasData_ = false;
};

}  // namespace krv
