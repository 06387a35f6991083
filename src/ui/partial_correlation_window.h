#pragma once

#include <span>
#include <string>

#include "chart/correlation_chart_data.h"
#include "core/correlation_analysis.h"
#include "ui/chart_window.h"
#include "ui/title_label.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace krv {

class InterpretationGroup;
class LegendBox;
class RadioGroup;

// The partial correlation window ("Partial correlation"): the autocorrelation of data set 1 or 2,
// or the lagged correlation between them in either direction ("Between..."), against the lag with
// the 95 % band. Changing the interpretation recomputes all arrays under the progress dialogs of
// the passes; the choice, "Grid x", the reversed "Range" bar, the dots, the graph type and the
// line fitting only redraw. Without data set 2 only "1 -> 1" can be chosen. "Save chart to file"
// writes "lagged_correlation.prn".
class PartialCorrelationWindow : public ChartWindow {
  Q_OBJECT

 public:
  PartialCorrelationWindow();

  // Keeps copies of both data sets (`quotes2` empty when data set 2 is not loaded), sets up the
  // scroll bars, applies the choice and computes the correlations under the interpretation
  // chosen (squared returns at first).
  void SetupData(std::span<const double> quotes1, std::span<const double> quotes2);

  const CorrelationAnalysis& Analysis() const { return analysis_; }
  const CorrelationChart& Chart() const { return chart_; }
  // The display settings the controls stand at.
  CorrelationSettings Settings() const;

  QGroupBox* GroupBox1 = nullptr;       // " Source data  "
  TitleLabel* Label4 = nullptr;         // after "1 :": the title of data set 1
  TitleLabel* Label9 = nullptr;         // after "2 :": the title of data set 2
  QWidget* Shape6 = nullptr;            // the purple mark of data set 1
  QWidget* Shape5 = nullptr;            // the teal mark of data set 2
  InterpretationGroup* RadioGroup1 = nullptr;
  RadioGroup* RadioGroup2 = nullptr;   // "Between..."
  RadioGroup* RadioGroup4 = nullptr;   // " Graph type  "
  RadioGroup* RadioGroup3 = nullptr;   // " Dots "
  QLabel* Label10 = nullptr;            // "Line fitting"
  QLabel* Label11 = nullptr;            // "exact"
  QLabel* Label12 = nullptr;            // "smooth"
  QScrollBar* ScrollBar3 = nullptr;
  QLabel* Label15 = nullptr;            // "< lag >"
  TitleLabel* Shape4 = nullptr;             // the lag chart's upper bar, with Label14's text
  TitleLabel* Shape3 = nullptr;             // the lag chart's lower bar, with Label13's text
  LegendBox* GroupBox2 = nullptr;      // " Legend  "
  QLabel* Label5 = nullptr;             // "correlation = "
  QLineEdit* Edit1 = nullptr;           // the shown array's value at lag 0
  QLabel* Label1 = nullptr;             // "Autocorrelation" or "Lagged Correlation"
  QLabel* Label2 = nullptr;             // "Grid x"
  QScrollBar* ScrollBar1 = nullptr;
  QLabel* Label3 = nullptr;             // "Range"
  QScrollBar* ScrollBar2 = nullptr;
  QPushButton* BitBtn2 = nullptr;       // "Save chart to file"
  QPushButton* Button1 = nullptr;       // "Close"

 private:
  void RadioGroup1Click();
  void RadioGroup2Click(int index);
  void BitBtn2Click();
  void ComputeCorrelations();
  void ShowChoice();
  void RebuildChart();

  CorrelationAnalysis analysis_;
  CorrelationChart chart_;
  std::string message_;
};

}  // namespace krv
