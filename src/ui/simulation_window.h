#pragma once

#include <QPoint>
#include <QRect>
#include <string>

#include "chart/simulation_chart_data.h"
#include "core/models/simulation/simulated_series.h"
#include "ui/chart_window.h"

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace krv {

// Where a simulation window puts the controls that every simulation window has (left, top,
// width, height in client pixels). The defaults are those of the ARCH / GARCH window.
struct SimulationLayout {
  QRect sampleLengthFrame{4, 264, 181, 109};  // also frames the window's own controls above
  QPoint sampleLengthLabel{20, 323};
  QRect sampleLengthScrollBar{20, 340, 77, 16};
  int sampleLengthPageStep = 100;
  QRect sampleLengthField{104, 338, 73, 21};
  QRect generateButton{44, 452, 93, 25};
  QRect saveButton{44, 488, 93, 25};
  QRect closeButton{676, 496, 75, 25};
};

// What the ARCH / GARCH, HARCH and TARCH simulation windows share: the window's series, the two
// charts of its returns and quotes, "Grid x" and "Range", "Length of sample", "Generate", "Save"
// (enabled only while the latest series has not Failed) and "Close". A window adds its own
// parameter controls, reads them into its model's record on "Generate", calls the generator and
// then FinishGeneration.
//
// Controls by object name: "sampleLengthScrollBar", "sampleLengthField", "generateButton",
// "saveButton", "gridScrollBar", "rangeScrollBar", "closeButton".
class SimulationWindow : public ChartWindow {
  Q_OBJECT

 public:
  const SimulatedSeries& Series() const { return series_; }
  // The range end R of the charts: t = 2 .. R are drawn.
  int RangeEnd() const;

 protected:
  SimulationWindow(const QString& caption, int clientWidth, int capacity,
                   const SimulationLayout& layout = {});

  // The sample length "Length of sample" shows.
  int SampleLength() const;
  // Before a generation: "Save" stays disabled until FinishGeneration.
  void DisableSave();
  // After a generation: "Save" follows Failed, the range bar's maximum becomes the sample length
  // (the position kept within it) and both charts are redrawn.
  void FinishGeneration();
  // The title of the file "Save" writes.
  virtual std::string SeriesTitle() const = 0;
  // "Generate".
  virtual void Generate() = 0;
  // Called after "Length of sample" has moved.
  virtual void SampleLengthChanged() {}

  SimulatedSeries series_;

 private:
  // "Save": asks for a file (the dialog asks before it replaces one) and writes X[1..n] under
  // the series title as a data file, atomically; a failure is shown in the error dialog and
  // leaves an existing file as it was.
  void SaveSeries();
  void ShowSampleLength(int length);
  void SetGridSpacing(int spacing);
  void RebuildCharts();

  QScrollBar* sampleLengthScrollBar_ = nullptr;  // MinSampleLength .. MaxSampleLength
  QLineEdit* sampleLengthField_ = nullptr;
  QPushButton* generateButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QScrollBar* gridScrollBar_ = nullptr;   // "Grid x" 200 .. 5000
  QScrollBar* rangeScrollBar_ = nullptr;  // "Range": its position counts back from the end
  QPushButton* closeButton_ = nullptr;

  double gridX_ = 500;
  SimulationCharts charts_;
};

}  // namespace krv
