#pragma once

#include <QMainWindow>
#include <functional>

#include "core/data_file.h"

class QAction;
class QLineEdit;
class QPushButton;

namespace krv {

// The main window ("Korvane"): the two data set rows with their load, edit, graph, returns and
// statistics commands, the analysis buttons and the menu. Every command that opens a window
// hands it a copy of the data set's values and the text of the row's title field; several
// windows of a kind may be open at once and none changes when a data set is loaded again.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();

  // Loads `path` into data set `slot` (1 or 2) as the row's "Load data" does after its dialog:
  // the path becomes the row's file name; a fault shows its message in the error dialog and
  // leaves the data set and its fields unchanged. Returns whether the data set was replaced.
  bool LoadDataSet(int slot, const QString& path);

  const DataSet& LoadedDataSet(int slot) const { return slot == 1 ? dataSet1_ : dataSet2_; }

  // Replaces how "Edit data" starts the editor (tests): it receives the program and arguments.
  static void SetEditorStarter(std::function<void(const QString&, const QStringList&)> starter);
  // The editor "Edit data" starts: $VISUAL, else $EDITOR, else xdg-open.
  static QString EditorProgram();

  // Row 1.
  QPushButton* Button8 = nullptr;  // "1"
  QPushButton* BitBtn1 = nullptr;  // "Load data"
  QLineEdit* Edit1 = nullptr;      // title
  QLineEdit* Edit2 = nullptr;      // length
  QLineEdit* Edit3 = nullptr;      // file name
  QPushButton* BitBtn3 = nullptr;  // "Edit data"
  QPushButton* BitBtn2 = nullptr;  // "Graph"
  QPushButton* BitBtn4 = nullptr;  // "Returns"
  // Row 2.
  QPushButton* Button9 = nullptr;
  QPushButton* BitBtn5 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QPushButton* BitBtn6 = nullptr;
  QPushButton* BitBtn7 = nullptr;
  QPushButton* BitBtn8 = nullptr;
  // Analyses.
  QPushButton* Button1 = nullptr;  // "RS analysis"
  QPushButton* Button5 = nullptr;  // "Variance plot"
  QPushButton* Button3 = nullptr;  // "Fine & coarse volatility"
  QPushButton* Button4 = nullptr;  // "Partial correlation"
  QPushButton* Button6 = nullptr;  // "Variogram"
  QPushButton* Button7 = nullptr;  // "Frequency distribution"
  QPushButton* Button2 = nullptr;  // "Exit"
  // Menu items.
  QAction* Loaddataset11 = nullptr;
  QAction* Loaddataset21 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Graph1 = nullptr;
  QAction* Returns1 = nullptr;
  QAction* RSanalysis1 = nullptr;
  QAction* Partialcorrelation1 = nullptr;
  QAction* Varianceplot1 = nullptr;
  QAction* Fine1 = nullptr;
  QAction* Variogram1 = nullptr;
  QAction* Empiricaldensity1 = nullptr;
  QAction* GARCH1 = nullptr;
  QAction* TARCH1 = nullptr;
  QAction* HARCH1 = nullptr;
  QAction* EstimateARCHGARCH1 = nullptr;
  QAction* About2 = nullptr;

 signals:
  // The main window was activated for the first time (the splash goes then).
  void FirstActivation();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls(QWidget* client);
  void BuildMenu();
  void LoadCommand(int slot);
  void EditCommand(int slot);
  void GraphCommand(int slot);
  void ReturnsCommand(int slot);
  void StatisticsCommand(int slot);
  void FrequencyDistributionCommand();
  // The analysis windows of data set 1.
  void RsAnalysisCommand();
  void VariancePlotCommand();
  void VariogramCommand();
  void PartialCorrelationCommand();
  void VolatilityCommand();
  // The model windows.
  void GarchSimulationCommand();
  void HarchSimulationCommand();
  void TarchSimulationCommand();
  void EstimateCommand();
  void EnableDataSet1Commands();

  DataSet dataSet1_;
  DataSet dataSet2_;
  QString lastFile_[2];
  bool activated_ = false;
};

}  // namespace krv
