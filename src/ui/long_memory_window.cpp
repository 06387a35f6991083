/*
 * Computes a table of long-memory estimates for a shared series on a worker thread and shows it as
 * a grid, a note on its basis and a chart. Changes of interpretation, bandwidth or permutations go
 * to Recompute, which shows a kept table, starts a job, or asks the running one to stop so that a
 * new one can follow. The job talks to the window through two atomics and queued calls to the
 * progress bar. Its end reaches Ended on the GUI thread, which shows the table or the error. The
 * flags running_ and restart_ and the map kept_ are used on the GUI thread only, so they need no
 * lock.
 */
#include "ui/long_memory_window.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "chart/chart_message.h"
#include "chart/long_memory_painter.h"
#include "core/number_format.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/table_copy.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// The unrounded figure for the tooltips; NaN marks a figure that does not exist and becomes "-".
QString Number(double value) {
  return std::isnan(value) ? QStringLiteral("-") : QString::fromStdString(FormatGeneral(value));
}

// A figure rounded to four decimals for the table; the copy carries the same text.
QString Short(double value) {
  if (std::isnan(value)) return QStringLiteral("-");
  // 0.61237 is scaled to 6123.7, rounded to 6124 and shown as 0.6124.
  return QString::fromStdString(FormatGeneral(std::round(value * 1e4) / 1e4));
}

QString PValue(double p) {
  // Four decimals would turn 0.00003 into 0, so smaller values skip the rounding. NaN fails this
  // comparison and gets its "-" from Short.
  if (p < 1e-4) return QString::fromStdString(FormatGeneral(p));
  return Short(p);
}

}  // namespace

LongMemoryWindow::LongMemoryWindow()
    : ChartWindow(QStringLiteral("Long memory"), kLongMemoryClientWidth, kLongMemoryClientHeight) {
  pool_.setMaxThreadCount(1);
  sourceDataBox_ = new SourceDataBox(this, 16, 20, 169, 81);
  Place(sourceDataBox_->Label(), 4, 20, 153, 57);
  interpretationGroup_ = new InterpretationGroup(this, 16, 112, 76, 160, Interpretation::Return);
  Place(interpretationGroup_, 16, 112, 169, 93);
  // Long memory is measured on returns; the quote item stays visible but is not offered.
  interpretationGroup_->Item(Interpretation::Quote)->setEnabled(false);

  MakeLabel(this, QStringLiteral("Bandwidth m = n^"), 16, 222);
  bandwidthBox_ = new QDoubleSpinBox(this);
  bandwidthBox_->setRange(kMinBandwidthExponent, kMaxBandwidthExponent);
  bandwidthBox_->setSingleStep(0.05);
  bandwidthBox_->setDecimals(2);
  bandwidthBox_->setValue(kDefaultBandwidthExponent);
  // Without keyboard tracking valueChanged waits until the entry is finished, so half-typed
  // numbers start no computation.
  bandwidthBox_->setKeyboardTracking(false);
  Place(bandwidthBox_, 120, 218, 65, 23);
  MakeLabel(this, QStringLiteral("Permutations"), 16, 254);
  permutationsBox_ = new QSpinBox(this);
  permutationsBox_->setRange(19, 100000);
  permutationsBox_->setValue(199);
  permutationsBox_->setKeyboardTracking(false);
  Place(permutationsBox_, 120, 250, 65, 23);
  chartGroup_ = new RadioGroup(this, QStringLiteral(" Chart "),
                               {QStringLiteral("DFA fluctuation"), QStringLiteral("Log-periodogram")},
                               1, 16, 284, 169, 60, 0);
  progressBar_ = new QProgressBar(this);
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  Place(progressBar_, 16, 356, 169, 20);
  stopButton_ = MakeButton(this, QStringLiteral("Stop"), 16, 382, 73, 25);
  stopButton_->setEnabled(false);
  basisLabel_ = new QLabel(this);
  basisLabel_->setWordWrap(true);
  basisLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Place(basisLabel_, 16, 416, 169, 136);

  resultTable_ = new QTableWidget(0, 7, this);
  resultTable_->setHorizontalHeaderLabels({QStringLiteral("Method"), QStringLiteral("H"),
                                           QStringLiteral("95 % interval"), QStringLiteral("d"),
                                           QStringLiteral("Statistic"), QStringLiteral("p-value"),
                                           QStringLiteral("Verdict at 5 %")});
  resultTable_->verticalHeader()->hide();
  resultTable_->verticalHeader()->setDefaultSectionSize(19);
  resultTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultTable_->horizontalHeader()->setStretchLastSection(true);
  Place(resultTable_, 196, 16, 690, 190);
  InstallTableCopy(resultTable_);

  saveChartButton_ = MakeExportButton(780, 562, [this] { SaveChart(); });
  saveChartButton_->resize(26, 25);
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 812, 562, 73, 25);

  NameControls({{sourceDataBox_, "sourceDataBox"},
                {interpretationGroup_, "interpretationGroup"},
                {bandwidthBox_, "bandwidthBox"},
                {permutationsBox_, "permutationsBox"},
                {chartGroup_, "chartGroup"},
                {resultTable_, "resultTable"},
                {progressBar_, "progressBar"},
                {stopButton_, "stopButton"},
                {basisLabel_, "basisLabel"},
                {saveChartButton_, "saveChartButton"},
                {closeButton_, "closeButton"}});

  // Connected after the initial values are set, so that filling the controls above triggers no
  // Recompute.
  connect(interpretationGroup_, &InterpretationGroup::Clicked, this, [this] { Recompute(); });
  connect(bandwidthBox_, &QDoubleSpinBox::valueChanged, this, [this] { Recompute(); });
  connect(permutationsBox_, &QSpinBox::valueChanged, this, [this] { Recompute(); });
  connect(chartGroup_, &RadioGroup::Clicked, this, [this] { RebuildChart(); });
  connect(stopButton_, &QPushButton::clicked, this, [this] {
    // Clearing restart_ cancels a replacement already asked for; otherwise Ended would start
    // computing again right after Stop.
    restart_ = false;
    stop_ = true;
  });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(&watcher_, &QFutureWatcher<Result<LongMemoryTable>>::finished, this, [this] { Ended(); });

  ChartArea()->SetPainter([this](Canvas& canvas) {
    // Table and message exclude each other: Show sets table_ and clears the message, ShowFailure
    // does the reverse.
    if (table_) {
      PaintLongMemoryChart(canvas, chart_);
    } else {
      PaintChartMessage(canvas, kLongMemoryBevel, message_);
    }
  });
}

LongMemoryWindow::~LongMemoryWindow() {
  // The job uses stop_, percent_ and progressBar_ through this window, so it must have returned
  // before the members go. It notices stop_ at its next progress report, which bounds the wait.
  stop_ = true;
  watcher_.waitForFinished();
}

QLabel* LongMemoryWindow::SourceTitleLabel() const { return sourceDataBox_->Label(); }

LongMemorySettings LongMemoryWindow::Settings() const {
  LongMemorySettings settings;
  settings.Series = interpretationGroup_->DataInterpretation();
  // Bandwidth is part of the map key and compared exactly. Rounding to hundredths gives the same
  // double for the same shown value, however the spin box's steps added up.
  settings.Bandwidth = std::round(bandwidthBox_->value() * 100) / 100;
  settings.Permutations = permutationsBox_->value();
  settings.Seed = seed_;
  return settings;
}

LongMemoryWindow::Key LongMemoryWindow::KeyOf(const LongMemorySettings& settings) const {
  // The seed is left out of the key because SetupData empties kept_ whenever it draws a new one.
  return {static_cast<int>(settings.Series), settings.Bandwidth, settings.Permutations};
}

void LongMemoryWindow::SetupData(SharedQuotes quotes) {
  quotes_ = std::move(quotes);
  // Kept tables belong to the previous quotes and seed, so they must go before Recompute looks for
  // one.
  kept_.clear();
  seed_ = DrawLongMemorySeed();
  interpretationGroup_->SetInterpretation(Interpretation::Return);
  Recompute();
}

void LongMemoryWindow::Recompute() {
  if (quotes_.empty()) return;
  const LongMemorySettings settings = Settings();
  if (running_) {
    // The running computation is stopped; Ended starts the one the controls now ask for.
    restart_ = true;
    stop_ = true;
    return;
  }
  // A kept table is shown without a job, so this path emits no Finished.
  if (const auto kept = kept_.find(KeyOf(settings)); kept != kept_.end()) {
    Show(kept->second);
    return;
  }
  Start(settings);
}

void LongMemoryWindow::Start(const LongMemorySettings& settings) {
  // Call only while no job runs. The flags are reset before the job is launched: a stop_ left over
  // from the last run would end the new one at its first report.
  running_ = true;
  restart_ = false;
  stop_ = false;
  // No percentage equals -1, so the first report, even 0, reaches the bar.
  percent_ = -1;
  running_settings_ = settings;
  progressBar_->setValue(0);
  stopButton_->setEnabled(true);
  // The job holds the quotes too, so that they outlive a window closed while it runs.
  SharedQuotes quotes = quotes_;
  watcher_.setFuture(QtConcurrent::run(
      &pool_, [this, quotes = std::move(quotes), settings]() -> Result<LongMemoryTable> {
        // Runs on the worker thread; returning false asks the computation to give up. With 37 of
        // 250 steps done the percentage is 3700 / 250 = 14.
        const Progress progress = [this](std::int64_t done, std::int64_t total) {
          if (stop_) return false;
          const int percent = total > 0 ? static_cast<int>(100 * done / total) : 0;
          // At most one report per percent reaches the GUI thread.
          if (percent_.exchange(percent) != percent) {
            // Widgets may be touched on the GUI thread only, hence the queued call. With the bar
            // as its context, a call still pending is dropped when the bar is destroyed.
            QMetaObject::invokeMethod(
                progressBar_, [bar = progressBar_, percent] { bar->setValue(percent); },
                Qt::QueuedConnection);
          }
          return true;
        };
        // An exception becomes an Error here, so that Ended handles it like any other failed
        // result.
        try {
          return ComputeLongMemoryTable(quotes.Values(), settings, progress);
        } catch (const std::exception& exception) {
          return Error{std::string("The calculation failed: ") + exception.what()};
        }
      }));
}

void LongMemoryWindow::Ended() {
  running_ = false;
  stopButton_->setEnabled(false);
  Result<LongMemoryTable> result = watcher_.result();
  // A superseded job's result is dropped, even if it finished before noticing stop_, and Finished
  // is not emitted for it.
  if (restart_) {
    restart_ = false;
    Recompute();
    return;
  }
  if (result) {
    progressBar_->setValue(100);
    // Filed under the settings the job was started with, since the controls may have moved on.
    kept_.insert_or_assign(KeyOf(running_settings_), result.value());
    // Settings changed while this ran are taken up by Recompute, which finds this one kept.
    if (KeyOf(Settings()) == KeyOf(running_settings_)) {
      Show(result.value());
    } else {
      Recompute();
    }
  } else {
    ShowFailure(result.error());
  }
  // Recompute above may already have started another job, so Computing() can be true when this
  // signal arrives.
  emit Finished();
}

void LongMemoryWindow::Show(const LongMemoryTable& table) {
  table_ = table;
  message_.clear();
  resultTable_->setRowCount(static_cast<int>(table.Rows.size()));
  for (int r = 0; r < static_cast<int>(table.Rows.size()); ++r) {
    const LongMemoryRow& row = table.Rows[r];
    // A NaN lower bound stands for a missing interval; the upper bound is not tested separately.
    const QString interval = std::isnan(row.Lower)
                                 ? QStringLiteral("-")
                                 : QStringLiteral("%1 .. %2").arg(Short(row.Lower), Short(row.Upper));
    const QStringList cells{QString::fromUtf8(LongMemoryMethodName(row.Method).data(),
                                              static_cast<int>(LongMemoryMethodName(row.Method).size())),
                            Short(row.H),
                            interval,
                            row.D ? Short(*row.D) : QStringLiteral("-"),
                            Short(row.Statistic),
                            PValue(row.PValue),
                            QString::fromUtf8(LongMemoryVerdictText(row.Verdict).data(),
                                              static_cast<int>(LongMemoryVerdictText(row.Verdict).size()))};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // H, the statistic and the p-value carry their unrounded figures as tooltips; other cells
      // repeat their text, which a narrow column may cut.
      item->setToolTip(c == 1   ? Number(row.H)
                       : c == 4 ? Number(row.Statistic)
                       : c == 5 ? Number(row.PValue)
                                : cells[c]);
      // The table takes ownership of the item and deletes the one it replaces.
      resultTable_->setItem(r, c, item);
    }
  }
  resultTable_->resizeColumnsToContents();
  // The permutation count is read from the control, which is right because both callers show a
  // table only when its key matches the current settings.
  basisLabel_->setText(
      QStringLiteral("n = %1, m = %2. Tests of no long memory, two-sided; Lo's q = %3 "
                     "(Andrews). GPH and local Whittle: robust standard errors. R/S and DFA: "
                     "H and interval calibrated on fractional Gaussian noise; R/S p from %4 "
                     "shuffles, seed %5.")
          .arg(table.Length)
          .arg(table.LocalWhittle.Bandwidth)
          .arg(table.Lo.Lag)
          .arg(permutationsBox_->value())
          .arg(QString::number(seed_)));
  RebuildChart();
}

void LongMemoryWindow::ShowFailure(const std::string& message) {
  // Only the shown table goes; kept_ stays, so going back to a setting computed earlier still
  // shows its table at once.
  table_.reset();
  message_ = message;
  resultTable_->setRowCount(0);
  basisLabel_->clear();
  ChartArea()->update();
}

// Works from the table shown and computes no estimates. The radio items must stand in the order of
// LongMemoryChartKind, as the index is cast to it.
void LongMemoryWindow::RebuildChart() {
  if (table_)
    chart_ = BuildLongMemoryChart(*table_, static_cast<LongMemoryChartKind>(chartGroup_->ItemIndex()));
  ChartArea()->update();
}

void LongMemoryWindow::SaveChart() {
  // repaint draws immediately, where update would wait for the event loop. With no table shown,
  // nothing is exported.
  ChartArea()->repaint();
  if (table_)
    WriteChartExport(
        BuildLongMemoryExport(*table_, static_cast<LongMemoryChartKind>(chartGroup_->ItemIndex())));
}

}  // namespace krv
