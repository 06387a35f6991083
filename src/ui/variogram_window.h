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

class TInterpretationGroup;
class TLegendBox;
class TRadioGroup;
class TSourceDataBox;

// The variogram window ("Variogram"): the standardised semivariogram of data set 1 against the
// lag on linear axes, as points, a smoothed line or both, with the reference line v = 1.
// Changing the interpretation recomputes; every other control only redraws. "Save chart to
// file" writes "variogram.prn".
class TForm9 : public TChartWindow {
  Q_OBJECT

 public:
  TForm9();

  // Keeps a copy of the quotes, sets up "Grid x" and "Range" for their count and computes the
  // variogram of the absolute returns.
  void SetupData(std::span<const double> quotes);

  const std::optional<TVariogram>& Variogram() const { return variogram_; }
  const TVariogramChart& Chart() const { return chart_; }
  // The settings the controls stand at.
  TVariogramSettings Settings() const;

  TSourceDataBox* GroupBox1 = nullptr;  // Label1: the data set's title
  TInterpretationGroup* RadioGroup1 = nullptr;
  TRadioGroup* RadioGroup2 = nullptr;   // " Graph type  "
  TRadioGroup* RadioGroup3 = nullptr;   // " Dots "
  QCheckBox* CheckBox1 = nullptr;       // "reference line"
  QLabel* Label13 = nullptr;            // "exact"
  QLabel* Label12 = nullptr;            // "smooth"
  QLabel* Label8 = nullptr;             // "Line fitting"
  QScrollBar* ScrollBar3 = nullptr;
  TLegendBox* GroupBox2 = nullptr;      // " Legend "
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
  std::optional<TVariogram> variogram_;
  std::string message_;
  TVariogramChart chart_;
};

}  // namespace krv
