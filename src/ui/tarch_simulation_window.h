#pragma once

#include <string>
#include <vector>

#include "core/tarch_model.h"
#include "ui/simulation_window.h"

class QFrame;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace krv {

// The TARCH simulation window ("TARCH simulation"): the orders m1, m2, m3 of the high-regime
// weights a, the low-regime weights a' and the error weights c (spin edits 1 .. 15), the three
// weight tables, the delay "d=" and the threshold "T=" and the sample length. "Generate"
// simulates TARCH from the program's random stream; "Save" writes the quotes titled
// "TARCH(m1,m2,m3)" after the orders shown when saving. Weights and threshold keep their sign;
// the delay is the integer part of the absolute value typed.
class TarchSimulationWindow : public SimulationWindow {
  Q_OBJECT

 public:
  TarchSimulationWindow();

  // The record "Generate" reads from the controls.
  TarchParams Params() const;

  QLabel* Label7 = nullptr;              // "Coefficients"
  QToolButton* SpeedButton1 = nullptr;   // opens the model\'s formula viewer
  QSpinBox* SpinEdit1 = nullptr;         // m1, the order of a
  QSpinBox* SpinEdit2 = nullptr;         // m2, the order of a'
  QSpinBox* SpinEdit3 = nullptr;         // m3, the order of c
  QTableWidget* StringGrid1 = nullptr;   // the coefficient index 0 .. N
  QTableWidget* StringGrid2 = nullptr;   // a[0 .. m1]
  QTableWidget* StringGrid3 = nullptr;   // a'[0 .. m2]
  QTableWidget* StringGrid4 = nullptr;   // c[0 .. m3]
  QLineEdit* Edit2 = nullptr;            // "d="
  QLineEdit* Edit1 = nullptr;            // "T="
  QFrame* Bevel4 = nullptr;              // frame around the sample length controls

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::string SeriesTitle() const override;
  void Generate() override;

 private:
  void SpinEditChange(QSpinBox* spinEdit, QTableWidget* grid);
  void NormaliseGrids();
  void Edit1Exit();
  void Edit2Exit();
  void SpeedButton1Click();

  bool normalising_ = false;
};

}  // namespace krv
