#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/analysis/main_statistics.h"
#include "ui/chart_window.h"
#include "ui/shared_quotes.h"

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

  // Keeps the quotes (shared, not copied) and computes the statistics of the quotes.
  void SetupData(SharedQuotes quotes);
  // The quotes the window reads, shared with the main window and every other window on them.
  const SharedQuotes& Quotes() const { return quotes_; }

  // The label in " Source data " that shows the data set's title.
  QLabel* SourceTitleLabel() const;

 private:
  void Recompute();

  SourceDataBox* sourceDataBox_ = nullptr;
  InterpretationGroup* interpretationGroup_ = nullptr;
  // The framed rows, in their order: sum, square sum, mean, standard deviation (unbiased and
  // biased), variance (unbiased and biased).
  std::array<QLineEdit*, 7> resultFields_ = {};
  QLineEdit* minimumField_ = nullptr;   // "min  ="
  QLineEdit* maximumField_ = nullptr;   // "max ="
  QPushButton* closeButton_ = nullptr;  // "Close"

  SharedQuotes quotes_;
};

}  // namespace krv
