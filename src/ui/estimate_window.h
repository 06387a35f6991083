#pragma once

#include <QFutureWatcher>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/garch_estimator.h"
#include "ui/chart_window.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QToolButton;

namespace krv {

class SourceDataBox;

// The estimate window ("ARCH / GARCH estimate"): fits ARCH(1) .. ARCH(4) and GARCH(1,1) ..
// GARCH(4,4) to data set 1 with the estimator's grid search ("Force search precision" sets the
// passes, optionally followed by the local refinement), shows ln L, AIC and SC of every computed
// model, names the optimal model and shows the coefficients of any computed model.
// A search runs off the window thread: the window keeps painting, the gauge, the model's name
// and the coefficient table follow every pass, and the other controls take no input until it
// ends. "Stop" (or Esc) ends it at once and leaves the row of the stopped model as it was; a
// search that fails does the same and shows why in the error dialog. Closing the window (quitting
// the program closes it too) stops the search and waits for its thread.
class EstimateWindow : public ChartWindow {
  Q_OBJECT

 public:
  EstimateWindow();
  ~EstimateWindow() override;

  // Hands the quotes of data set 1 to the estimator and shows the search precision.
  void SetupData(std::span<const double> quotes);

  // The widgets of one model's row.
  struct ModelRow {
    ModelFamily Family;
    int Order;
    QPushButton* Show;        // the coefficient button: "ARCH(1)" ...
    QToolButton* Calculate;   // "Calculate only this model "
    QLineEdit* LnL;
    QLineEdit* AIC;
    QLineEdit* SC;
  };
  const ModelRow& Row(ModelFamily family, int order) const;
  // True from the start of a search until the window has taken its end (SearchFinished).
  bool Searching() const { return searching_; }
  // The grid search runs on `threads` threads (0: one per processor), the search thread and
  // those `startThread` starts (empty: std::thread). Tests pass a starter that fails.
  void SetSearchThreads(int threads, ThreadStarter startThread);
  const GarchEstimator& Estimator() const { return estimator_; }

  SourceDataBox* GroupBox1 = nullptr;  // " Source data ", Label1: the title of data set 1
  QGroupBox* GroupBox3 = nullptr;       // the ARCH rows
  QGroupBox* GroupBox4 = nullptr;       // the GARCH rows
  QGroupBox* GroupBox2 = nullptr;       // " Results "
  QPushButton* Button13 = nullptr;      // "optimal model"
  QLineEdit* Edit26 = nullptr;          // family of the optimal model
  QPushButton* Button12 = nullptr;      // "optimal q"
  QLineEdit* Edit25 = nullptr;          // order of the optimal model
  QGroupBox* GroupBox5 = nullptr;       // " Coefficients "
  QLabel* Label45 = nullptr;            // the model shown in the table
  QTableWidget* StringGrid1 = nullptr;  // column 0: b_j, column 1: c_j of row j
  QLabel* Label44 = nullptr;            // "Force search precision:"
  QScrollBar* ScrollBar1 = nullptr;     // passes 2 .. 40
  QLineEdit* Edit27 = nullptr;          // 1 / 2^passes
  QCheckBox* CheckBox1 = nullptr;       // "Refine to the likelihood maximum"
  QPushButton* BitBtn1 = nullptr;       // "Calculate all"
  QPushButton* BitBtn2 = nullptr;       // "Stop"
  QLabel* Label46 = nullptr;            // the warning
  QProgressBar* Gauge1 = nullptr;
  QPushButton* Button1 = nullptr;       // "Close"
  // The row controls by their designer names (the table in Row gives them by model).
  QPushButton *Button4, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10, *Button11;
  QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5,
      *SpeedButton6, *SpeedButton7, *SpeedButton8;

  QLabel* Label1() const;

 signals:
  // A search has ended (completed or stopped) and the window takes input again.
  void SearchFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ModelKey {
    ModelFamily Family;
    int Order;
  };
  class WindowObserver;

  void BuildRows(QGroupBox* group, int groupTop, ModelFamily family);
  void ScrollBar1Change(int position);
  void BitBtn1Click();
  void BitBtn2Click();
  void CalculateClick(ModelFamily family, int order);
  void ShowClick(ModelFamily family, int order);
  void OptimalModelClick();
  void StartSearch(std::vector<ModelKey> models);
  void StopSearch();
  // Takes the end of the search: rows and table from the estimator's stored fits, the optimal
  // model, input enabled again, SearchFinished. With `showMessages` an error, or the lack of
  // an optimal model, is shown in the error dialog. Does nothing unless a search was running.
  void SearchEnded(bool showMessages);
  // Stops the search, if one runs, waits for its thread and takes its end without a dialog (the
  // window is going); throws nothing, as closing must not.
  void EndSearch() noexcept;
  // Waits for the search thread; throws nothing.
  void WaitForSearchThread() noexcept;
  void ShowFitInRow(ModelFamily family, int order);
  void SetInputEnabled(bool enabled);
  void ShowOptimalModel(bool showMessages);
  void ShowCoefficients(std::string_view name, ModelFamily family, int order,
                        std::span<const double> c, std::span<const double> b);
  void ClearTable();

  // Called on the window thread by the observer's queued calls.
  void OnModelStarted(int job, ModelKey model, QString name);
  void OnPassStarted(int job, int percent);
  void OnPassFinished(int job, ModelKey model, std::vector<double> c, std::vector<double> b);
  void OnModelFinished(int job, ModelKey model, double lnL, double aic, double sc,
                       bool admissible);

  GarchEstimator estimator_;
  std::vector<ModelRow> rows_;
  std::atomic<bool> stop_{false};
  bool searching_ = false;
  int job_ = 0;
  int searchThreads_ = 0;
  ThreadStarter startThread_;
  // Written by the search, read on the window thread once it has ended: the model whose search
  // was stopped or failed, and the failure's message.
  std::optional<ModelKey> interruptedModel_;
  std::string searchError_;
  // The search runs on this pool's one thread, at a priority a little below the window's.
  QThreadPool searchThread_;
  QFutureWatcher<void> watcher_;
};

}  // namespace krv
