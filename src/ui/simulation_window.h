#pragma once

#include <string>

#include "chart/simulation_chart_data.h"
#include "core/simulated_series.h"
#include "ui/chart_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace krv {

// What the ARCH / GARCH, HARCH and TARCH simulation windows share: the window's series, the two
// charts of its returns and quotes, "Grid x" and "Range", "Length of sample", "Generate", "Save"
// (enabled only while the latest series has not Failed) and "Close". A window adds its own
// parameter controls, reads them into its model's record on "Generate", calls the generator and
// then FinishGeneration.
class SimulationWindow : public ChartWindow {
  Q_OBJECT

 public:
  const SimulatedSeries& Series() const { return series_; }
  // The range end R of the charts: t = 2 .. R are drawn.
  int RangeEnd() const;

  QScrollBar* ScrollBar4 = nullptr;  // "Length of sample" 50 .. 30000
  QLineEdit* Edit11 = nullptr;       // shows the sample length
  QPushButton* BitBtn2 = nullptr;    // "Generate"
  QPushButton* BitBtn1 = nullptr;    // "Save", disabled until a series that did not fail exists
  QScrollBar* ScrollBar1 = nullptr;  // "Grid x" 200 .. 5000
  QScrollBar* ScrollBar2 = nullptr;  // "Range"
  QPushButton* Button1 = nullptr;    // "Close"
  QLabel* Label1 = nullptr;          // "Length of sample"
  QLabel* Label2 = nullptr;          // "Grid x"
  QLabel* Label3 = nullptr;          // "Range"

 protected:
  SimulationWindow(const QString& caption, int clientWidth, int capacity);

  // The sample length "Length of sample" shows.
  int SampleLength() const;
  // After a generation: "Save" follows Failed, the range bar's maximum becomes the sample length
  // (the position kept within it) and both charts are redrawn.
  void FinishGeneration();
  // "Save": asks for a file (the dialog asks before it replaces one) and writes X[1..n] under
  // `title` as a data file, atomically; a failure is shown in the error dialog and leaves an
  // existing file as it was.
  void SaveSeries(const std::string& title);
  // The title of the file "Save" writes.
  virtual std::string SeriesTitle() const = 0;
  // "Generate".
  virtual void Generate() = 0;

  SimulatedSeries series_;

 private:
  void ScrollBar1Change(int position);
  void ScrollBar2Change(int position);
  void ScrollBar4Change(int position);
  void RebuildCharts();

  double gridX_ = 500;
  SimulationCharts charts_;
};

}  // namespace krv
