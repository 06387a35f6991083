#pragma once

#include <QFutureWatcher>
#include <QThreadPool>
#include <atomic>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "chart/long_memory_chart_data.h"
#include "core/analysis/long_memory/long_memory_table.h"
#include "ui/chart_window.h"
#include "ui/shared_quotes.h"

class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace krv {

class InterpretationGroup;
class RadioGroup;
class SourceDataBox;

// The long-memory window ("Long memory") of data set 1: the table of Lo's modified R/S, GPH,
// local Whittle, DFA-1 and DFA-2 (core long_memory_table.h) for the returns, squared or absolute
// returns, one row per method with H (and d), its 95 % interval, the test statistic, its p-value
// and the verdict at 5 %, and a chart of the DFA fluctuation functions or the log-periodogram
// with their fitted lines. The table is computed off the GUI thread with a progress bar and
// "Stop"; a change of a setting during a computation stops it and starts the new one, and a
// result computed once for a setting is kept. "Save chart to file" writes "long_memory.prn";
// the table copies like every result table.
class LongMemoryWindow : public ChartWindow {
  Q_OBJECT

 public:
  LongMemoryWindow();
  ~LongMemoryWindow() override;

  // Keeps the quotes (shared, not copied), forgets earlier results, draws the permutation seed from the
  // program's stream and computes the table of the returns.
  void SetupData(SharedQuotes quotes);
  // The quotes the window reads, shared with the main window and every other window on them.
  const SharedQuotes& Quotes() const { return quotes_; }

  QLabel* SourceTitleLabel() const;
  // The table shown, nothing while none is (before the first result, or after a failure).
  const std::optional<LongMemoryTable>& Table() const { return table_; }
  const LongMemoryChart& Chart() const { return chart_; }
  const std::string& Message() const { return message_; }
  // The seed of the R/S row's shuffles, drawn from the program stream when the data is set up.
  std::uint64_t Seed() const { return seed_; }
  LongMemorySettings Settings() const;
  bool Computing() const { return running_; }

 signals:
  // A computation ended (shown, failed or stopped).
  void Finished();

 private:
  using Key = std::tuple<int, double, int>;
  Key KeyOf(const LongMemorySettings& settings) const;
  void Recompute();
  void Start(const LongMemorySettings& settings);
  void Ended();
  void Show(const LongMemoryTable& table);
  void ShowFailure(const std::string& message);
  void RebuildChart();
  void SaveChart();

  SourceDataBox* sourceDataBox_ = nullptr;
  InterpretationGroup* interpretationGroup_ = nullptr;
  QDoubleSpinBox* bandwidthBox_ = nullptr;   // alpha of m = floor(n^alpha)
  QSpinBox* permutationsBox_ = nullptr;
  RadioGroup* chartGroup_ = nullptr;         // " Chart "
  QTableWidget* resultTable_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QLabel* basisLabel_ = nullptr;
  QPushButton* saveChartButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;

  SharedQuotes quotes_;
  std::uint64_t seed_ = 0;
  std::map<Key, LongMemoryTable> kept_;
  std::optional<LongMemoryTable> table_;
  std::string message_;
  LongMemoryChart chart_;

  QThreadPool pool_;
  QFutureWatcher<Result<LongMemoryTable>> watcher_;
  std::atomic<bool> stop_{false};
  std::atomic<int> percent_{-1};
  bool running_ = false;
  bool restart_ = false;
  LongMemorySettings running_settings_;
};

}  // namespace krv
