#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "window_test_support.h"

namespace krv::testing {

// The controls every simulation window has, found by their object names.
struct SimulationControls {
  explicit SimulationControls(const QWidget& window)
      : sampleLength(Control<QScrollBar>(window, "sampleLengthScrollBar")),
        sampleLengthField(Control<QLineEdit>(window, "sampleLengthField")),
        generate(Control<QPushButton>(window, "generateButton")),
        save(Control<QPushButton>(window, "saveButton")),
        gridX(Control<QScrollBar>(window, "gridScrollBar")),
        range(Control<QScrollBar>(window, "rangeScrollBar")),
        close(Control<QPushButton>(window, "closeButton")),
        formula(Control<QToolButton>(window, "formulaButton")) {}

  QScrollBar* sampleLength;
  QLineEdit* sampleLengthField;
  QPushButton* generate;
  QPushButton* save;
  QScrollBar* gridX;
  QScrollBar* range;
  QPushButton* close;
  QToolButton* formula;
};

}  // namespace krv::testing
