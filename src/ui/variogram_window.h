#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/variogram_chart_data.h"
#include "core/variogram.h"
#include "ui/chart_window.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace krv {

class InterpretationGroup;
class LegendBox;
class RadioGroup;
class SourceDataBox;

// The variogram window ("Variogram"): the standardised semivariogram of data set 1 against the
// lag on linear axes, as points, a smoothed line or both, with the reference line v = 1.
// Changing the interpretation recomputes; every other control only redraws. "Save chart to
// file" writes "variogram.prn".
class VariogramWindow : public ChartWindow {
  Q_OBJECT

 public:
  VariogramWindow();

  // Keeps a copy of the quotes, sets up "Grid x" and "Range" for their count and computes the
  // variogram of the absolute returns.
  void SetupData(std::span<const double> quotes);

  const std::optional<Variogram>& ComputedVariogram() const { return variogram_; }
  const VariogramChart& Chart() const { return chart_; }
  // The settings the controls stand at.
  VariogramSettings Settings() const;

  SourceDataBox* GroupBox1 = nullptr;  // Label1: the data set's title
  InterpretationGroup* RadioGroup1 = nullptr;
  RadioGroup* RadioGroup2 = nullptr;   // " Graph type  "
  RadioGroup* RadioGroup3 = nullptr;   // " Dots "
  QCheckBox* CheckBox1 = nullptr;       // "reference line"
  QLabel* Label13 = nullptr;            // "exact"
  QLabel* Label12 = nullptr;            // "smooth"
  QLabel* Label8 = nullptr;             // "Line fitting"
  QScrollBar* ScrollBar3 = nullptr;
  LegendBox* GroupBox2 = nullptr;      // " Legend "
  QLabel* Label4 = nullptr;             // the formula
  QLabel* Label14 = nullptr;            // "(standardized by sample variance)"
  QLabel* Label2 = nullptr;             // "Grid x"
  QScrollBar* ScrollBar1 = nullptr;
  QLabel* Label3 = nullptr;             // "Range"
  QScrollBar* ScrollBar2 = nullptr;
  QPushButton* BitBtn1 = nullptr;       // "Save chart to file"
  QPushButton* Button1 = nullptr;       // "Close"

  QLabel* Label1() const;

 private:
  void RadioGroup1Click();
  void ScrollBar3Change();
  void BitBtn1Click();
  void RebuildChart();

  std::vector<double> quotes_;
  std::optional<Variogram> variogram_;
  std::string message_;
  VariogramChart chart_;
};

}  // namespace krv
