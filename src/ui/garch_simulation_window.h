#pragma once

#include <array>
#include <string>

#include "core/garch_model.h"
#include "core/simulation_params.h"
#include "ui/simulation_window.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QRadioButton;
class QToolButton;

namespace krv {

// The ARCH / GARCH simulation window ("ARCH / GARCH simulation"): the model type, "Model size"
// p = 1 .. 4, the coefficients c0 .. c4 and b1 .. b4 (kept non-negative), the sample length and
// "immediate preview"; "Generate" simulates GARCH(p,p) (ARCH(p) with every b zero) from the
// program's random stream, the charts show the returns and quotes, and "Save" writes the quotes
// as a data file titled "ARCH(p)" or "GARCH(p,p)" after the type chosen when saving.
class GarchSimulationWindow : public SimulationWindow {
  Q_OBJECT

 public:
  GarchSimulationWindow();

  // The model type the radio group shows.
  GarchModelType ModelType() const;

  QGroupBox* GroupBox1 = nullptr;   // " Coefficients "
  QLineEdit* Edit1 = nullptr;       // c0
  QLineEdit* Edit2 = nullptr;       // c1
  QLineEdit* Edit3 = nullptr;       // c2
  QLineEdit* Edit4 = nullptr;       // c3
  QLineEdit* Edit5 = nullptr;       // c4
  QLineEdit* Edit6 = nullptr;       // b1
  QLineEdit* Edit7 = nullptr;       // b2
  QLineEdit* Edit8 = nullptr;       // b3
  QLineEdit* Edit9 = nullptr;       // b4
  QToolButton* SpeedButton1 = nullptr;  // opens the model\'s formula viewer
  QGroupBox* RadioGroup1 = nullptr;     // " Model type "
  QRadioButton* ArchItem = nullptr;     // its item "ARCH"
  QRadioButton* GarchItem = nullptr;    // its item "GARCH"
  QFrame* Bevel4 = nullptr;             // frame around the size and length controls
  QLabel* Label4 = nullptr;             // "Model size"
  QScrollBar* ScrollBar3 = nullptr;     // "Model size" 1 .. 4
  QLineEdit* Edit10 = nullptr;          // shows p
  QCheckBox* CheckBox1 = nullptr;       // "immediate preview"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::string SeriesTitle() const override;
  void Generate() override;

 private:
  void EditEnter(QLineEdit* edit);
  void EditExit(QLineEdit* edit);
  void ScrollBar3Change();
  void RadioGroup1Click();
  void CheckBox1Click();
  void SpeedButton1Click();
  void Regenerate();
  void RegenerateIfPreview();

  std::array<QLineEdit*, 5> cEdits_{};
  std::array<QLineEdit*, 4> bEdits_{};
  QButtonGroup* modelTypes_ = nullptr;
  bool immediatePreview_ = false;
  double entryValue_ = 0;
  std::array<double, MaxGarchOrder> bStash_{0.4, 0.1, 0.1, 0.1};
  int generatedOrder_ = 1;
};

}  // namespace krv
