#pragma once

#include <memory>
#include <QMainWindow>
#include <vector>

#include "core/data/data_file.h"
#include "ui/shared_quotes.h"
#include "ui/data_file_load_job.h"

class QAction;
class QLineEdit;
class QPushButton;

namespace krv {

// The main window ("Korvane"): the two data set rows with their load, edit, graph, returns and
// statistics commands, the analysis buttons and the menu. Every command that opens a window
// hands it a copy of the data set's values and the text of the row's title field; several
// windows of a kind may be open at once and none changes when a data set is loaded again.
// The window comes back where it was closed, on a screen. A local data file dropped on a row is
// loaded into that row's data set. Closing it (Ctrl+W, "Exit", or Ctrl+Q from any window) ends
// the program; while other windows are open it asks first. The file name fields show a long
// path elided in the middle, the whole path in their tooltips.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();

  // Loads `path` into data set `slot` (1 or 2) as the row's "Load data" does after its dialog:
  // the path becomes the row's file name; a delimited file first asks for its value column
  // (AskLoadOptions); a fault shows its message in the error dialog and leaves the data set and
  // its fields unchanged, as does a cancelled column dialog. The file is read on a worker thread
  // under the progress dialog "loading data..." (DataFileLoadJob) while the window's event loop
  // runs; a load stopped there, superseded by another load or ended by closing the window
  // leaves the data set, its fields and the commands as they were. Returns whether the data set
  // was replaced. `path` names the file as NativePath reads it.
  bool LoadDataSet(int slot, const QString& path);
  // The same for the file whose name is the system's bytes `fileName`, UTF-8 or not.
  bool LoadDataSetFile(int slot, const std::string& fileName);

  const DataSet& LoadedDataSet(int slot) const { return *(slot == 1 ? dataSet1_ : dataSet2_); }
  // The quotes of data set `slot` as every window opened on them shares them: the main window's
  // own copy, kept alive by each window that holds it after a later load replaces it here.
  SharedQuotes LoadedQuotes(int slot) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // One data set's row: "1"/"2" (its main statistical results), "Load data", the title, length
  // and file name fields, "Edit data", "Graph" and "Returns".
  struct DataSetRow {
    QPushButton* statisticsButton = nullptr;
    QPushButton* loadButton = nullptr;
    QLineEdit* titleField = nullptr;
    QLineEdit* lengthField = nullptr;
    QLineEdit* fileNameField = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* graphButton = nullptr;
    QPushButton* returnsButton = nullptr;
  };

  DataSetRow BuildDataSetRow(QWidget* client, int slot, int top);
  void BuildControls(QWidget* client);
  void BuildMenu();
  const DataSetRow& Row(int slot) const { return rows_[slot - 1]; }
  void ChooseAndLoadDataSet(int slot);
  void EditDataFile(int slot);
  void ShowQuotesGraph(int slot);
  void ShowReturnsGraph(int slot);
  void ShowStatistics(int slot);
  void ShowAbout();
  // The analysis windows of data set 1.
  void OpenFrequencyDistribution();
  void OpenRsAnalysis();
  void OpenLongMemory();
  void OpenVariancePlot();
  void OpenVariogram();
  void OpenPartialCorrelation();
  void OpenVolatility();
  // The model windows.
  void OpenGarchSimulation();
  void OpenHarchSimulation();
  void OpenTarchSimulation();
  void OpenEstimate();
  void EnableDataSet1Commands();
  // Says under the rows what loading a delimited file into data set `slot` read and did (its
  // decimal mark, the rows skipped, the order), beside the other data set's note.
  void NoteLoad(int slot, const DataSet& dataSet);
  // The question closing asks, or nothing when no other window is open.
  QString CloseQuestion() const;

  DataSetRow rows_[2];
  // The commands that need data set 1 (the analysis buttons among them, which need no member of
  // their own): disabled until it is loaded.
  std::vector<QPushButton*> dataSet1Buttons_;
  std::vector<QAction*> dataSet1Actions_;

  DataFileLoadJob* loadJob_ = nullptr;  // reads data files off the window thread
  // Each load puts a fresh data set in place of the pointer; the windows opened on the one before
  // keep its quotes through their SharedQuotes.
  std::shared_ptr<DataSet> dataSet1_ = std::make_shared<DataSet>();
  std::shared_ptr<DataSet> dataSet2_ = std::make_shared<DataSet>();
  QString lastFile_[2];
  int loadRequests_[2] = {0, 0};  // by data set: loads asked for, so that a stopped one knows
                                  // whether a later one took its place
  QString loadNotes_[2];  // by data set: what loading its delimited file did, or empty
};

}  // namespace krv
