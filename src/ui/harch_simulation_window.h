#pragma once

#include <string>
#include <vector>

#include "core/harch_model.h"
#include "ui/simulation_window.h"

class QFrame;
class QTableWidget;
class QToolButton;

namespace krv {

// The HARCH simulation window ("HARCH simulation"): c0, the table of aggregation ranges "from",
// " to ", "c(i)" (K rows, "Model size" 2 .. 16), kept a contiguous cover of the lags 1 .. L, and
// the sample length. "Generate" simulates HARCH from the program's random stream under the
// progress dialog "HARCH is calculating..."; a range end above the largest lag is refused
// through the error dialog and the previous series stays. "Save" writes the quotes titled
// "HARCH(L)" after the last generation.
class HarchSimulationWindow : public SimulationWindow {
  Q_OBJECT

 public:
  HarchSimulationWindow();

  // The record "Generate" reads from the controls: |c0| and the K rows of the table.
  HarchParams Params() const;

  QLabel* Label7 = nullptr;             // "Coefficients"
  QLabel* Label8 = nullptr;             // "c0="
  QLineEdit* Edit1 = nullptr;           // c0
  QToolButton* SpeedButton1 = nullptr;  // opens the model\'s formula viewer
  QTableWidget* StringGrid1 = nullptr;  // the ranges: "from", " to ", "c(i)"
  QFrame* Bevel4 = nullptr;             // frame around the size and length controls
  QLabel* Label4 = nullptr;             // "Model size"
  QScrollBar* ScrollBar3 = nullptr;     // K, 2 .. 16
  QLineEdit* Edit10 = nullptr;          // shows K

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::string SeriesTitle() const override;
  void Generate() override;

 private:
  std::vector<HarchRange> GridRanges() const;
  void ShowRanges(const std::vector<HarchRange>& ranges);
  void NormaliseGrid();
  void ScrollBar3Change(int position);
  void SpeedButton1Click();

  bool normalising_ = false;
  HarchParams generated_;
};

}  // namespace krv
