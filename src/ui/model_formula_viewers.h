#pragma once

#include <QPixmap>
#include <QWidget>

class QToolButton;

namespace krv {

// A formula viewer: a fixed-size window holding one picture of a model's defining equations,
// drawn by the program itself (sub- and superscripts set in code) and stretched to the client
// area. Its caption is the model's name followed by FormulaViewerCaptionSuffix. It has no
// controls; it is closed from its system menu, with Esc or with the platform's Close keys
// (Ctrl+W), and released when closed.
class FormulaViewer : public QWidget {
  Q_OBJECT

 public:
  const QPixmap& Picture() const { return picture_; }

 protected:
  FormulaViewer(const QString& modelName, int clientWidth, int clientHeight, QPixmap picture);
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

// ARCH: sigma^2_t = c0 + c1 Z^2_{t-1} + ... + cp Z^2_{t-p}, Z_t = sigma_t eps_t.
class ArchFormulaViewer : public FormulaViewer {
  Q_OBJECT
 public:
  ArchFormulaViewer();
};

// GARCH: the ARCH variance plus b1 sigma^2_{t-1} + ... + bp sigma^2_{t-p}.
class GarchFormulaViewer : public FormulaViewer {
  Q_OBJECT
 public:
  GarchFormulaViewer();
};

// HARCH: sigma^2_t = c0 + sum_l q_l (Z_{t-1} + ... + Z_{t-l})^2.
class HarchFormulaViewer : public FormulaViewer {
  Q_OBJECT
 public:
  HarchFormulaViewer();
};

// TARCH: the two autoregressive regimes chosen by Z_{t-d} against T, with ARCH
// errors.
class TarchFormulaViewer : public FormulaViewer {
  Q_OBJECT
 public:
  TarchFormulaViewer();
};

// What follows the model's name in a formula viewer's caption, so that the caption names the
// model whose formula the viewer shows.
inline constexpr const char* FormulaViewerCaptionSuffix = " specification";

// The simulation windows' button that opens their model's formula viewer: a flat tool button
// at its place (left, top, width, height) with the glyph of a small sigma squared, a hint that
// it shows the model, and the object name "formulaButton".
QToolButton* MakeFormulaButton(QWidget* parent, int left, int top, int width, int height);

}  // namespace krv
