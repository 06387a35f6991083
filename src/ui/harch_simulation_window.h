#pragma once

#include <string>
#include <vector>

#include "core/models/simulation/harch_model.h"
#include "ui/simulation_window.h"

class QLineEdit;
class QScrollBar;
class QTableWidget;

namespace krv {

class CoefficientField;

// The HARCH simulation window ("HARCH simulation"): c0, the table of aggregation ranges "from",
// " to ", "c(i)" (K rows, "Model size" 2 .. 16), kept a contiguous cover of the lags 1 .. L, and
// the sample length. "Generate" simulates HARCH from the program's random stream under the
// progress dialog "HARCH is calculating..."; a range end above the largest lag is refused
// through the error dialog and the previous series stays. "Save" writes the quotes titled
// "HARCH(L)" after the last generation.
//
// Controls by object name: "c0Field", "formulaButton", "rangeGrid", "modelSizeScrollBar",
// "modelSizeField", and those of SimulationWindow.
class HarchSimulationWindow : public SimulationWindow {
  Q_OBJECT

 public:
  HarchSimulationWindow();
  ~HarchSimulationWindow() override;

  // The record "Generate" reads from the controls: |c0| and the K rows of the table.
  HarchParams Params() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::string SeriesTitle() const override;
  void Generate() override;

 private:
  std::vector<HarchRange> GridRanges() const;
  void ShowRanges(const std::vector<HarchRange>& ranges);
  void NormaliseGrid();
  void SetModelSize(int ranges);

  CoefficientField* c0Field_ = nullptr;
  QTableWidget* rangeGrid_ = nullptr;          // "from", " to ", "c(i)", one row per range
  QScrollBar* modelSizeScrollBar_ = nullptr;  // K, 2 .. 16
  QLineEdit* modelSizeField_ = nullptr;

  bool normalising_ = false;
  HarchParams generated_;
};

}  // namespace krv
