#pragma once

#include <span>

#include "chart/rs_chart_data.h"
#include "core/result.h"
#include "core/rs_analysis.h"
#include "ui/chart_window.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTableWidget;

namespace krv {

class LegendBox;
class SourceDataBox;
class UpDown;

// The R/S analysis window ("RS analysis"): the rescaled-range analysis of data set 1 with a
// piecewise Hurst exponent. Set-up chooses the analysed length; nothing is computed or drawn
// until "Calculate". The log plot shows log10 (R/S)_n, the ratio to E(R/S)_n or the V statistic
// against log10 n, the H plot the difference of H empirical and H theoretical in its band, and
// the table one row per segment. "+", "-" and Move edit the breakpoints and refit at once;
// "Save chart to file" writes "rs.prn" and "h_plot.prn".
class RsAnalysisWindow : public ChartWindow {
  Q_OBJECT

 public:
  RsAnalysisWindow();

  // Keeps the quotes' returns and chooses the analysed length under the progress dialog, then
  // shows Q and N and sets up the "Grid x" bar. Fails with the analysis's message on a data set
  // it cannot use (fewer than 49 quotes, constant returns); the window is then not to be shown.
  Status SetupData(std::span<const double> quotes);

  const RsAnalysis& Analysis() const { return analysis_; }
  RsChartMode ChartMode() const { return mode_; }
  // The x grid step in log10 units: "Grid x" position * 0.01.
  double GridStep() const { return gridStep_; }

  SourceDataBox* GroupBox2 = nullptr;  // " Source data  ", Label4: the data set's title
  QLabel* Label7 = nullptr;             // "length of set ="
  QLineEdit* Edit1 = nullptr;           // Q
  QLabel* Label6 = nullptr;             // "optimal length of set = "
  QLineEdit* Edit2 = nullptr;           // N
  QPushButton* BitBtn1 = nullptr;       // "Calculate"
  QGroupBox* GroupBox3 = nullptr;       // " Points "
  QPushButton* Button2 = nullptr;       // "-"
  QPushButton* Button3 = nullptr;       // "+"
  UpDown* UpDown1 = nullptr;           // Move
  QGroupBox* RadioGroup2 = nullptr;     // " Chart  "
  QRadioButton* RadioButton3 = nullptr; // "log (R/S) "
  QRadioButton* RadioButton4 = nullptr; // "log (R/S) - log E(R/S)"
  QRadioButton* RadioButton5 = nullptr; // "V-analysis"
  LegendBox* GroupBox1 = nullptr;      // " Legend  "
  QLabel* Label8 = nullptr;             // "sqrt ( 1/N ) = "
  QLineEdit* Edit3 = nullptr;           // sqrt(1/N)
  QLabel* Label1 = nullptr;             // "Log plot"
  QLabel* Label5 = nullptr;             // "H plot"
  QLabel* Label9 = nullptr;             // "Grid x"
  QScrollBar* ScrollBar1 = nullptr;
  QTableWidget* StringGrid1 = nullptr;  // the segment table
  QPushButton* BitBtn2 = nullptr;       // "Save chart to file"
  QPushButton* Button1 = nullptr;       // "Close"

  QLabel* Label4() const;

 private:
  void BitBtn1Click();
  void ChartModeClick(RsChartMode mode);
  void ScrollBar1Change(int position);
  void Button3Click();
  void Button2Click();
  void UpDown1Click(int position);
  void BitBtn2Click();
  // After a fit: the up-down's range, the table, sqrt(1/N) and both charts.
  void ShowFit();
  void FillStringGrid();
  void RebuildCharts();

  RsAnalysis analysis_;
  RsChartMode mode_ = RsChartMode::LogRs;
  double gridStep_ = 0.46;
  RsLogPlotData logPlot_;
  RsHPlotData hPlot_;
  QButtonGroup* chartModes_ = nullptr;
};

}  // namespace krv
