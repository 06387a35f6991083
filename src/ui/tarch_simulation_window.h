#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/models/simulation/tarch_model.h"
#include "ui/simulation_window.h"

class QSpinBox;
class QTableWidget;

namespace krv {

class CoefficientField;

// The TARCH simulation window ("TARCH simulation"): the orders m1, m2, m3 of the high-regime
// weights a, the low-regime weights a' and the error weights c (spin edits 1 .. 15), the three
// weight tables, the delay "d=" and the threshold "T=" and the sample length. "Generate"
// simulates TARCH from the program's random stream; "Save" writes the quotes titled
// "TARCH(m1,m2,m3)" after the orders shown when saving. Weights and threshold keep their sign;
// the delay is the integer part of the absolute value typed.
//
// Controls by object name: "formulaButton", "aOrderSpinBox", "aPrimeOrderSpinBox",
// "cOrderSpinBox", "indexGrid", "aGrid", "aPrimeGrid", "cGrid", "delayField",
// "thresholdField", and those of SimulationWindow.
class TarchSimulationWindow : public SimulationWindow {
  Q_OBJECT

 public:
  TarchSimulationWindow();
  ~TarchSimulationWindow() override;

  // The record "Generate" reads from the controls.
  TarchParams Params() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::string SeriesTitle() const override;
  void Generate() override;

 private:
  // One weight vector: the spin edit of its order and the grid of its weights [0 .. order].
  struct WeightColumn {
    QSpinBox* order = nullptr;
    QTableWidget* grid = nullptr;
    int Order() const;
    std::vector<double> Weights() const;
  };

  void NormaliseGrids();

  QTableWidget* indexGrid_ = nullptr;  // the coefficient index 0 .. N
  std::array<WeightColumn, 3> weights_;  // a, a', c
  CoefficientField* delayField_ = nullptr;
  CoefficientField* thresholdField_ = nullptr;

  bool normalising_ = false;
};

}  // namespace krv
