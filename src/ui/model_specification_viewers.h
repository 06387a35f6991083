#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace krv {

// A specification viewer: a fixed-size window holding one picture of a model's formula, drawn
// by the program itself (sub- and superscripts set in code) and stretched to the client area.
// It has no controls; it is closed from its system menu and released when closed.
class TSpecificationViewer : public QWidget {
  Q_OBJECT

 public:
  const QPixmap& Picture() const { return picture_; }

 protected:
  TSpecificationViewer(const QString& caption, int clientWidth, int clientHeight,
                       QPixmap picture);
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

// "ARCH specification": sigma^2_t = c0 + c1 Z^2_{t-1} + ... + cp Z^2_{t-p}, Z_t = sigma_t eps_t.
class TForm12 : public TSpecificationViewer {
  Q_OBJECT
 public:
  TForm12();
};

// "GARCH specification": the ARCH variance plus b1 sigma^2_{t-1} + ... + bp sigma^2_{t-p}.
class TForm14 : public TSpecificationViewer {
  Q_OBJECT
 public:
  TForm14();
};

// "HARCH specification": sigma^2_t = c0 + sum_l q_l (Z_{t-1} + ... + Z_{t-l})^2.
class TForm16 : public TSpecificationViewer {
  Q_OBJECT
 public:
  TForm16();
};

// "TARCH specification": the two autoregressive regimes chosen by Z_{t-d} against T, with ARCH
// errors.
class TForm19 : public TSpecificationViewer {
  Q_OBJECT
 public:
  TForm19();
};

// The glyph of the "Model specification" buttons that open the viewers: a small sigma squared.
QIcon SpecificationGlyph();

}  // namespace krv
