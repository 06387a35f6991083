#pragma once

#include <QFutureWatcher>
#include <QThreadPool>
#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/calendar_date.h"
#include "core/models/estimation/estimate_models.h"
#include "core/models/estimation/garch_estimator.h"
#include "ui/chart_window.h"
#include "ui/shared_quotes.h"

class QCheckBox;
class QComboBox;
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

// The estimate window ("ARCH / GARCH estimate"): fits ARCH(1) .. ARCH(4), GARCH(1,1) ..
// GARCH(4,4), GJR(1,1) and GJR(2,2) to data set 1 with the estimator's grid search ("Force
// search precision" sets the passes, optionally followed by the local refinement), shows ln L,
// AIC and SC of every computed model, names the optimal model and shows the coefficients of any
// computed model. " Model options " chooses the innovation density, a constant mean and the
// sample variance start of every model; the defaults are the normal, zero-mean model started at
// h1 = c0, and changing an option clears every result, since the optimal model is chosen among
// models fitted with the same options. "Fit
// details" under the coefficient table, or a double-click on a model's result fields, opens the
// fit details window for the model the table shows.
// A search runs off the window thread: the window keeps painting, the gauge, the model's name
// and the coefficient table follow every pass, and the other controls take no input until it
// ends. "Stop" (or Esc) ends it at once and leaves the row of the stopped model as it was; a
// search that fails does the same and shows why in the error dialog. Closing the window (quitting
// the program closes it too) stops the search and waits for its thread.
class EstimateWindow : public ChartWindow {
  Q_OBJECT

 public:
  // One of the ten models, ARCH(1) .. ARCH(4), GARCH(1,1) .. GARCH(4,4), GJR(1,1), GJR(2,2).
  struct ModelKey {
    ModelFamily Family;
    int Order;
  };

  EstimateWindow();
  ~EstimateWindow() override;

  // Hands the quotes of data set 1 to the estimator and shows the search precision; `dates`, the
  // quotes' dates when the data set has them, label the fit details' charts.
  void SetupData(SharedQuotes quotes, std::span<const CalendarDate> dates = {});
  // The quotes the window reads, shared with the main window and every other window on them.
  const SharedQuotes& Quotes() const { return quotes_; }
  // The " Source data " box's label, which shows the title of data set 1.
  QLabel* SourceTitleLabel() const;

  // True from the start of a search until the window has taken its end (SearchFinished).
  bool Searching() const { return searching_; }
  // The grid search runs on `threads` threads (0: one per processor), the search thread and
  // those `startThread` starts (empty: std::thread). Tests pass a starter that fails.
  void SetSearchThreads(int threads, ThreadStarter startThread);
  const GarchEstimator& Estimator() const { return estimator_; }
  // The computed model whose stored fit the coefficient table shows; none while the table is
  // empty or follows a running search.
  std::optional<ModelKey> ShownModel() const;

 signals:
  // A search has ended (completed, stopped or failed) and the window takes input again.
  void SearchFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls of one model's row. The coefficient button ("ARCH(1)" ...) and the result
  // fields sit in the family's group box, the calculate button right of it.
  struct ModelRow {
    ModelKey model;
    QPushButton* coefficientsButton = nullptr;  // "ARCH(1)" ...: shows the model's coefficients
    QToolButton* calculateButton = nullptr;     // "Calculate only this model "
    QLineEdit* lnLField = nullptr;
    QLineEdit* aicField = nullptr;
    QLineEdit* scField = nullptr;
  };
  class WindowObserver;

  void BuildModelRows(QGroupBox* group, int groupTop, ModelFamily family);
  const ModelRow& Row(ModelKey model) const;

  void ShowPrecision(int passes);
  // Hands the options of " Model options " to the estimator; when they differ from its own,
  // every row, the optimal model and the table are cleared.
  void ApplyModelOptions();
  void ClearResults();
  void CalculateAll();
  void CalculateModel(ModelKey model);
  void ShowModelCoefficients(ModelKey model);
  void ShowOptimalModelCoefficients();
  // Opens a fit details window for ShownModel(); nothing while there is none.
  void OpenFitDetails();
  void UpdateFitDetailsButton();
  // Runs the models of "Calculate all" (the request's default list), or `model` alone.
  void StartSearch(std::optional<ModelChoice> model);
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
  void ShowFitInRow(ModelKey model);
  void SetInputEnabled(bool enabled);
  void ShowOptimalModel(bool showMessages);
  // The table: c0 .. cp in column "c", for GARCH and GJR b1 .. bp in column "b" from row 1;
  // the parameters beyond them (gamma1 .. gammap, mu, nu) by name in the field below it.
  void ShowCoefficients(ModelKey model, std::span<const double> c, std::span<const double> b,
                        const ModelFit* fit = nullptr);
  void ClearTable();

  // Called on the window thread by the observer's queued calls.
  void OnModelStarted(int job, ModelKey model);
  void OnPassStarted(int job, int percent);
  void OnPassFinished(int job, ModelKey model, std::vector<double> c, std::vector<double> b);
  void OnModelFinished(int job, ModelKey model, double aic, double sc, const ModelFit& fit);

  SourceDataBox* sourceDataBox_ = nullptr;      // " Source data ": the title of data set 1
  // ARCH(1) .. ARCH(4), GARCH(1,1) .. GARCH(4,4), GJR(1,1), GJR(2,2)
  std::vector<ModelRow> rows_;
  QComboBox* densityBox_ = nullptr;              // "Normal", "Student t", "GED"
  QCheckBox* constantMeanCheckBox_ = nullptr;    // "constant mean"
  QCheckBox* sampleStartCheckBox_ = nullptr;     // "sample start"
  QGroupBox* resultsGroup_ = nullptr;            // " Results ": a click shows the optimal model
  QPushButton* optimalModelButton_ = nullptr;    // "optimal model"
  QLineEdit* optimalFamilyField_ = nullptr;      // "ARCH", "GARCH", "GJR" or "none"
  QPushButton* optimalOrderButton_ = nullptr;    // "optimal q"
  QLineEdit* optimalOrderField_ = nullptr;
  QLabel* shownModelLabel_ = nullptr;            // the name of the model in the table
  QTableWidget* coefficientTable_ = nullptr;     // column 0: b_j, column 1: c_j of row j
  QLineEdit* otherParametersField_ = nullptr;    // "gamma1 = ..  mu = ..  nu = .."
  QScrollBar* precisionScrollBar_ = nullptr;     // the passes, 2 .. 40
  QLineEdit* precisionField_ = nullptr;          // 1 / 2^passes
  QCheckBox* refineCheckBox_ = nullptr;          // "Refine to the likelihood maximum"
  QPushButton* calculateAllButton_ = nullptr;    // "Calculate all"
  QPushButton* stopButton_ = nullptr;            // "Stop"
  QProgressBar* searchGauge_ = nullptr;          // the passes of the model being searched
  QPushButton* fitDetailsButton_ = nullptr;      // "Fit details"
  QPushButton* closeButton_ = nullptr;           // "Close"

  SharedQuotes quotes_;  // data set 1, for the fit details
  std::vector<CalendarDate> dates_;
  GarchEstimator estimator_;
  // The model the table's label names, from its first pass or from its coefficient button.
  std::optional<ModelKey> tableModel_;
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
