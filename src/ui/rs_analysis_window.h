#pragma once

#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "chart/rs_chart_data.h"
#include "core/result.h"
#include "core/analysis/rs_analysis.h"
#include "ui/chart_window.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTableWidget;

namespace krv {

class SourceDataBox;
class UpDown;

// The R/S analysis window ("RS analysis"): the rescaled-range analysis of data set 1 with a
// piecewise Hurst exponent. Set-up chooses the analysed length; nothing is computed or drawn
// until "Calculate". The log plot shows log10 (R/S)_n, the ratio to E(R/S)_n or the V statistic
// against log10 n, the H plot the difference of H empirical and H theoretical in its band, and
// the table one row per segment. "+", "-" and Move edit the breakpoints and refit at once;
// "Save chart to file" writes "rs.prn" and "h_plot.prn". After every fit the table's "p" column
// is filled in the background with each segment's permutation p-value (kDefaultPermutations
// shuffles, one seed per window drawn from the program's stream); it stays empty until the
// values are ready, and a later fit supersedes a running test.
class RsAnalysisWindow : public ChartWindow {
  Q_OBJECT

 public:
  RsAnalysisWindow();
  ~RsAnalysisWindow() override;

  // Keeps the quotes' returns and chooses the analysed length under the progress dialog, then
  // shows Q and N and sets up the "Grid x" bar. Fails with the analysis's message on a data set
  // it cannot use (fewer than 49 quotes, constant returns); the window is then not to be shown.
  Status SetupData(std::span<const double> quotes);

  // The label in " Source data  " that shows the data set's title.
  QLabel* SourceTitleLabel() const;
  const RsAnalysis& Analysis() const { return analysis_; }
  RsChartMode ChartMode() const { return mode_; }
  // The x grid step in log10 units: "Grid x" position * 0.01.
  double GridStep() const { return gridStep_; }
  // The seed of the segment tests (drawn at the first calculation).
  std::uint64_t TestSeed() const { return testSeed_; }
  // The p-values shown, one per segment; empty while a test runs.
  const std::vector<double>& SegmentPValues() const { return pvalues_; }

 signals:
  // The p column has been filled for the segments shown.
  void SegmentPValuesShown();

 private:
  void Calculate();
  void SetChartMode(RsChartMode mode);
  void SetGridStep(int position);
  void AddBreakpoint();
  void RemoveBreakpoint();
  void MoveBreakpoint(int position);
  void SaveChart();
  // After a fit: the up-down's range, the table, sqrt(1/N) and both charts.
  void ShowFit();
  void FillHurstTable();
  // Starts the segment test of the fit shown, stopping the one that runs.
  void StartSegmentTest();
  void ShowSegmentPValues(int job, std::vector<double> pvalues);
  void RebuildCharts();

  SourceDataBox* sourceDataBox_ = nullptr;        // " Source data  " with the data set's title
  QLineEdit* lengthField_ = nullptr;              // "length of set =": Q
  QLineEdit* optimalLengthField_ = nullptr;       // "optimal length of set = ": N
  QPushButton* calculateButton_ = nullptr;        // "Calculate"
  QPushButton* removeBreakpointButton_ = nullptr; // "-"
  QPushButton* addBreakpointButton_ = nullptr;    // "+"
  UpDown* moveBreakpointUpDown_ = nullptr;        // Move
  QRadioButton* logRsButton_ = nullptr;           // "log (R/S) "
  QRadioButton* rsRatioButton_ = nullptr;         // "log (R/S) - log E(R/S)"
  QRadioButton* vAnalysisButton_ = nullptr;       // "V-analysis"
  QButtonGroup* chartModeGroup_ = nullptr;        // the three chart modes, ids 1 .. 3
  QLineEdit* sqrtInverseLengthField_ = nullptr;   // "sqrt ( 1/N ) = "
  QScrollBar* gridScrollBar_ = nullptr;           // "Grid x"
  QTableWidget* hurstTable_ = nullptr;            // one row per segment
  QPushButton* saveChartButton_ = nullptr;        // "Save chart to file"
  QPushButton* closeButton_ = nullptr;            // "Close"

  RsAnalysis analysis_;
  RsChartMode mode_ = RsChartMode::LogRs;
  double gridStep_ = 0.46;
  RsLogPlotData logPlot_;
  RsHPlotData hPlot_;

  std::vector<double> testSeries_;   // the analysed series, kept for the segment tests
  std::uint64_t testSeed_ = 0;
  std::vector<double> pvalues_;      // of the fit shown, once its test has ended
  int testJob_ = 0;                  // numbers the tests; a result of another is dropped
  std::shared_ptr<std::atomic<bool>> testStop_;  // the running test's stop flag
  QThreadPool testThread_;
};

}  // namespace krv
