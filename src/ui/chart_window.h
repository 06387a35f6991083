#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "chart/export_file.h"

class QLabel;
class QPushButton;
class QTimer;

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

  // How long the save note stays.
  static constexpr int kSaveNoteMilliseconds = 8000;

  ChartView* ChartArea() const { return chartView_; }
  // True while the closing animation runs.
  bool Closing() const { return closing_; }

 protected:
  // A small button at its place with the disk glyph and the hint "Save chart to file"; a click
  // calls `onClick`.
  QPushButton* MakeExportButton(int left, int top, std::function<void()> onClick);
  // Writes `file` into the export folder (the folder of the data file opened last). A failure is
  // shown in the error dialog, naming the file and the reason; nothing existing is damaged.
  // A written file is named in the save note ("Saved /folder/rs.prn"), which shows above the
  // export button for kSaveNoteMilliseconds; files written while it shows are added to it
  // ("Saved /folder/rs.prn, h_plot.prn"). Returns whether the file was written.
  bool WriteChartExport(const ExportFile& file);

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SlideOffScreen();
  void ShowSaveNote(const QString& path);

  ChartView* chartView_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QLabel* saveNote_ = nullptr;  // "Saved ...", above the export button while saveNoteTimer_ runs
  QTimer* saveNoteTimer_ = nullptr;
  QStringList savedPaths_;      // the files the note names
  bool closing_ = false;
};

}  // namespace krv
