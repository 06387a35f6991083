#pragma once

#include <array>
#include <string>

#include "core/models/simulation/garch_model.h"
#include "core/models/simulation/simulation_params.h"
#include "ui/simulation_window.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace krv {

class CoefficientField;

// The ARCH / GARCH simulation window ("ARCH / GARCH simulation"): the model type, "Model size"
// p = 1 .. 4, the coefficients c0 .. c4 and b1 .. b4 (kept non-negative), the sample length and
// "immediate preview"; "Generate" simulates GARCH(p,p) (ARCH(p) with every b zero) from the
// program's random stream, the charts show the returns and quotes, and "Save" writes the quotes
// as a data file titled "ARCH(p)" or "GARCH(p,p)" after the type chosen when saving.
//
// Controls by object name: "c0Field" .. "c4Field", "b1Field" .. "b4Field", "formulaButton",
// "archItem", "garchItem", "modelSizeScrollBar", "modelSizeField", "immediatePreviewCheckBox",
// and those of SimulationWindow.
class GarchSimulationWindow : public SimulationWindow {
  Q_OBJECT

 public:
  GarchSimulationWindow();

  // The model type the radio group shows.
  GarchModelType ModelType() const;

 protected:
  std::string SeriesTitle() const override;
  void Generate() override;
  void SampleLengthChanged() override;

 private:
  void ShowModelSize();
  void SwitchModelType();
  void SetImmediatePreview();
  void OpenFormulaViewer();
  void Regenerate();
  void RegenerateIfPreview();

  std::array<CoefficientField*, MaxGarchOrder + 1> cFields_{};  // c0 .. c4
  std::array<CoefficientField*, MaxGarchOrder> bFields_{};      // b1 .. b4
  QButtonGroup* modelTypes_ = nullptr;                          // "ARCH", "GARCH"
  QScrollBar* modelSizeScrollBar_ = nullptr;                    // p, 1 .. 4
  QLineEdit* modelSizeField_ = nullptr;
  QCheckBox* immediatePreviewCheckBox_ = nullptr;

  bool immediatePreview_ = false;
  std::array<double, MaxGarchOrder> bStash_{0.4, 0.1, 0.1, 0.1};
  int generatedOrder_ = 1;
};

}  // namespace krv
