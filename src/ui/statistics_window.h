#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/main_statistics.h"
#include "ui/chart_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace krv {

class InterpretationGroup;
class SourceDataBox;

// The main statistical results window ("Main statistical results"): sum, square sum, mean,
// standard deviations, variances, minimum and maximum of the data set under the chosen
// interpretation, recomputed at every change of interpretation. "Close" and Esc close it.
class StatisticsWindow : public ChartWindow {
  Q_OBJECT

 public:
  StatisticsWindow();

  // Keeps a copy of the quotes and their returns and computes the statistics of the quotes.
  void SetupData(std::span<const double> quotes);

  SourceDataBox* GroupBox1 = nullptr;  // Label1: the data set's title
  InterpretationGroup* RadioGroup1 = nullptr;
  QLineEdit* Edit2 = nullptr;   // sum
  QLineEdit* Edit3 = nullptr;   // square sum
  QLineEdit* Edit4 = nullptr;   // mean
  QLineEdit* Edit5 = nullptr;   // standard deviation (unbiased)
  QLineEdit* Edit6 = nullptr;   // standard deviation (biased)
  QLineEdit* Edit7 = nullptr;   // variance (unbiased)
  QLineEdit* Edit8 = nullptr;   // variance (biased)
  QLineEdit* Edit9 = nullptr;   // minimum
  QLineEdit* Edit10 = nullptr;  // maximum
  QPushButton* Button1 = nullptr;  // "Close"

  QLabel* Label1() const;

 private:
  void RadioGroup1Click();
  void Recompute();

  std::vector<double> quotes_;
  std::vector<double> returns_;
};

}  // namespace krv
