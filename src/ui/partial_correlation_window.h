#pragma once

#include <span>
#include <string>
#include <vector>

#include "chart/correlation_chart_data.h"
#include "core/analysis/correlation_analysis.h"
#include "ui/chart_window.h"
#include "ui/title_label.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace krv {

class InterpretationGroup;
class RadioGroup;

// The partial correlation window ("Partial correlation"): the autocorrelation of data set 1 or 2,
// or the lagged correlation between them in either direction ("Between..."), against the lag with
// the 95 % band. Changing the interpretation recomputes all arrays under the progress dialogs of
// the passes; the choice, "Grid x", the reversed "Range" bar, the dots, the graph type and the
// line fitting only redraw. Without data set 2 only "1 -> 1" can be chosen. With it, a note above
// the plot says how the two were paired (by date, or by position and why). "Save chart to file"
// writes "lagged_correlation.prn". "robust band" replaces the i.i.d. band 1.96 / sqrt(L) by the
// heteroskedasticity-robust band of every lag (CorrelationAnalysis::RobustBandHalfWidths) in the
// chart and the export; it is off when the window opens.
class PartialCorrelationWindow : public ChartWindow {
  Q_OBJECT

 public:
  PartialCorrelationWindow();

  // Keeps copies of both data sets (`quotes2` empty when data set 2 is not loaded), pairs them by
  // their calendars (by date when both have dates, else by position) and shows how in the
  // pairing note, sets up the scroll bars, applies the choice and computes the correlations under
  // the interpretation chosen (squared returns at first).
  void SetupData(std::span<const double> quotes1, std::span<const double> quotes2,
                 QuoteCalendar calendar1 = {}, QuoteCalendar calendar2 = {});

  const CorrelationAnalysis& Analysis() const { return analysis_; }
  const CorrelationChart& Chart() const { return chart_; }
  // The robust half-widths of the current interpretation and choice; empty while the i.i.d.
  // band is shown.
  const std::vector<double>& RobustBand() const { return robustBand_; }
  // The display settings the controls stand at.
  CorrelationSettings Settings() const;
  // The label in " Source data  " that shows the title of data set 1 or 2.
  QLabel* SourceTitleLabel(int dataSet) const;

 private:
  void ChangeInterpretation();
  void ChooseCorrelation(int index);
  void SaveChart();
  void ComputeCorrelations();
  void ShowChoice();
  void RebuildChart();
  // The robust band of the current interpretation and choice when "robust band" is checked.
  void UpdateRobustBand();

  TitleLabel* sourceTitles_[2] = {};            // after "1 :" and "2 :", each with its colour mark
  InterpretationGroup* interpretationGroup_ = nullptr;
  RadioGroup* choiceGroup_ = nullptr;           // "Between...": 1 -> 1, 2 -> 1, 1 -> 2, 2 -> 2
  RadioGroup* graphTypeGroup_ = nullptr;        // " Graph type  "
  RadioGroup* dotsGroup_ = nullptr;             // " Dots "
  QScrollBar* smoothingScrollBar_ = nullptr;    // "Line fitting", from "exact" to "smooth"
  TitleLabel* upperLagBar_ = nullptr;           // after "< lag >"
  TitleLabel* lowerLagBar_ = nullptr;
  QLineEdit* correlationField_ = nullptr;       // "correlation = ": the value at lag 0
  QLabel* chartTitleLabel_ = nullptr;           // "Autocorrelation" or "Lagged Correlation"
  QLabel* pairingLabel_ = nullptr;              // how the two data sets were paired
  QScrollBar* gridScrollBar_ = nullptr;         // "Grid x"
  QScrollBar* rangeScrollBar_ = nullptr;        // "Range", read in reverse
  QCheckBox* robustBandCheckBox_ = nullptr;     // "robust band"
  QPushButton* saveChartButton_ = nullptr;      // "Save chart to file"
  QPushButton* closeButton_ = nullptr;          // "Close"

  CorrelationAnalysis analysis_;
  CorrelationChart chart_;
  std::string message_;
  std::vector<double> robustBand_;
};

}  // namespace krv
