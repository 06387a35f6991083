#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/frequency_distribution_painter.h"
#include "core/frequency_distribution.h"
#include "ui/chart_window.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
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

  // Keeps a copy of the quotes and their returns, sets the resolution to its default for the
  // count and computes the histogram under the return interpretation.
  void SetupData(std::span<const double> quotes);

  // The histogram shown, or nothing when it could not be computed (Message says why).
  const std::optional<FrequencyDistribution>& Histogram() const { return histogram_; }
  const std::string& Message() const { return message_; }

  SourceDataBox* GroupBox1 = nullptr;       // Label1: the data set's title
  InterpretationGroup* RadioGroup1 = nullptr;
  QGroupBox* RadioGroup2 = nullptr;          // " Histogram type "
  QButtonGroup* HistogramTypes = nullptr;    // its items Bar, Line, Bar & line
  QCheckBox* CheckBox1 = nullptr;            // "Dots"
  QLabel* Label3 = nullptr;                  // "Resolution"
  QScrollBar* ScrollBar2 = nullptr;          // the number of sections
  QLineEdit* Edit2 = nullptr;                // shows it
  QPushButton* BitBtn1 = nullptr;            // "Save chart to file"
  QPushButton* Button1 = nullptr;            // "Close"

  QLabel* Label1() const;

 private:
  void RadioGroup1Click();
  void ScrollBar2Change(int position);
  void BitBtn1Click();
  void Recompute();
  HistogramView View() const;

  std::vector<double> quotes_;
  std::vector<double> returns_;
  int sections_ = MinSections;
  std::optional<FrequencyDistribution> histogram_;
  std::string message_;
};

}  // namespace krv
