#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/frequency_distribution_painter.h"
#include "core/analysis/frequency_distribution.h"
#include "ui/chart_window.h"
#include "ui/shared_quotes.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace krv {

class InterpretationGroup;
class SourceDataBox;

// The frequency distribution window ("Frequency distribution"): a histogram of the data set
// under the chosen interpretation, with k sections set by the "Resolution" bar, drawn as bars, a
// line or both, optionally with dots; "Save chart to file" writes "frequency_distribution.prn".
class FrequencyDistributionWindow : public ChartWindow {
  Q_OBJECT

 public:
  FrequencyDistributionWindow();

  // Keeps the quotes (shared, not copied), sets the resolution to its default for the
  // count and computes the histogram under the return interpretation.
  void SetupData(SharedQuotes quotes);
  // The quotes the window reads, shared with the main window and every other window on them.
  const SharedQuotes& Quotes() const { return quotes_; }

  // The histogram shown, or nothing when it could not be computed (Message says why).
  const std::optional<FrequencyDistribution>& Histogram() const { return histogram_; }
  const std::string& Message() const { return message_; }

  // The label in " Source data " that shows the data set's title.
  QLabel* SourceTitleLabel() const;

 private:
  void SetSections(int sections);
  void SaveChart();
  void Recompute();
  HistogramView View() const;

  SourceDataBox* sourceDataBox_ = nullptr;
  InterpretationGroup* interpretationGroup_ = nullptr;
  QButtonGroup* histogramTypeGroup_ = nullptr;   // " Histogram type ": Bar, Line, Bar & line
  QCheckBox* dotsCheckBox_ = nullptr;            // "Dots"
  QScrollBar* resolutionScrollBar_ = nullptr;    // "Resolution": the number of sections
  QLineEdit* sectionsField_ = nullptr;           // shows it
  QPushButton* saveChartButton_ = nullptr;       // "Save chart to file"
  QPushButton* closeButton_ = nullptr;           // "Close"

  SharedQuotes quotes_;
  int sections_ = MinSections;
  std::optional<FrequencyDistribution> histogram_;
  std::string message_;
};

}  // namespace krv
