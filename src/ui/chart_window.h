#pragma once

#include <QWidget>
#include <functional>

#include "chart/export_file.h"

class QPushButton;

namespace krv {

class ChartView;

// What every chart window shares: a top-level window without owner, the chart view under its
// controls, the "Save chart to file" button, and the closing animation: on close the window
// slides off the screen (down or up, chosen by a draw of the program's random stream) and is then
// hidden and released. Ctrl+W closes it.
class ChartWindow : public QWidget {
  Q_OBJECT

 public:
  // A window with a fixed client area; `resizable` windows may be sized by the user.
  ChartWindow(const QString& caption, int clientWidth, int clientHeight, bool resizable = false);

  ChartView* ChartArea() const { return chartView_; }
  // True while the closing animation runs.
  bool Closing() const { return closing_; }

 protected:
  // A small button at its place with the disk glyph and the hint "Save chart to file"; a click
  // calls `onClick`.
  QPushButton* MakeExportButton(int left, int top, std::function<void()> onClick);
  // Writes `file` into the export folder (the folder of the data file opened last). A failure is
  // shown in the error dialog, naming the file and the reason; nothing existing is damaged.
  // Returns whether the file was written.
  bool WriteChartExport(const ExportFile& file);

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SlideOffScreen();

  ChartView* chartView_ = nullptr;
  bool closing_ = false;
};

}  // namespace krv
