#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/variogram_chart_data.h"
#include "core/analysis/variogram.h"
#include "ui/chart_window.h"
#include "ui/shared_quotes.h"
#include "ui/kept_results.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace krv {

class InterpretationGroup;
class RadioGroup;
class SourceDataBox;

// The variogram window ("Variogram"): the standardised semivariogram of data set 1 against the
// lag on linear axes, as points, a smoothed line or both, with the reference line v = 1.
// Changing the interpretation computes the variogram the first time and then shows the kept
// one; every other control only redraws. "Save chart to file" writes "variogram.prn".
class VariogramWindow : public ChartWindow {
  Q_OBJECT

 public:
  VariogramWindow();

  // Keeps the quotes (shared, not copied), forgets the variograms kept for earlier data, sets up "Grid x"
  // and "Range" for the count and computes the variogram of the absolute returns.
  void SetupData(SharedQuotes quotes);
  // The quotes the window reads, shared with the main window and every other window on them.
  const SharedQuotes& Quotes() const { return quotes_; }

  const std::optional<Variogram>& ComputedVariogram() const { return variogram_; }
  const VariogramChart& Chart() const { return chart_; }
  // The settings the controls stand at.
  VariogramSettings Settings() const;

  // The label in " Source data " that shows the data set's title.
  QLabel* SourceTitleLabel() const;

 private:
  void Recompute();
  void RedrawLine();
  void SaveChart();
  void RebuildChart();

  SourceDataBox* sourceDataBox_ = nullptr;
  InterpretationGroup* interpretationGroup_ = nullptr;
  RadioGroup* graphTypeGroup_ = nullptr;          // " Graph type  "
  RadioGroup* dotsGroup_ = nullptr;               // " Dots "
  QCheckBox* referenceLineCheckBox_ = nullptr;    // "reference line"
  QScrollBar* smoothingScrollBar_ = nullptr;      // "Line fitting", from "exact" to "smooth"
  QScrollBar* gridScrollBar_ = nullptr;           // "Grid x"
  QScrollBar* rangeScrollBar_ = nullptr;          // "Range", read in reverse
  QPushButton* saveChartButton_ = nullptr;        // "Save chart to file"
  QPushButton* closeButton_ = nullptr;            // "Close"

  SharedQuotes quotes_;
  ResultsByInterpretation<Variogram> variograms_;  // every variogram computed since SetupData
  std::optional<Variogram> variogram_;
  std::string message_;
  VariogramChart chart_;
};

}  // namespace krv
