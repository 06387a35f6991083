#pragma once

#include <span>
#include <string>

#include "chart/volatility_chart_data.h"
#include "core/volatility_analysis.h"
#include "ui/chart_window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace krv {

class LegendBox;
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

  SourceDataBox* GroupBox1 = nullptr;  // Label4: the data set's title
  QGroupBox* GroupBox2 = nullptr;       // " Size of sample "
  QScrollBar* ScrollBar1 = nullptr;     // the block size s
  QLineEdit* Edit1 = nullptr;           // shows s
  LegendBox* GroupBox3 = nullptr;      // " Legend "
  QPushButton* BitBtn2 = nullptr;       // "Save chart to file"
  QPushButton* Button1 = nullptr;       // "Close"

  QLabel* Label4() const;

 private:
  void ScrollBar1Change(int position);
  void ComputeVolatilityCorrelations();
  void BitBtn2Click();

  VolatilityAnalysis analysis_;
  VolatilityChart chart_;
  std::string message_;
  bool hasData_ = false;
};

}  // namespace krv
