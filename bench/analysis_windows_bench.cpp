// The analysis windows on 49 999 quotes, offscreen: from the main window's button to the window's
// first complete paint (the whole window grabbed, controls and chart), and from a change of a
// setting to the repainted window. Also the main statistical results ("1"), the frequency
// distribution and, from the estimate window showing a refined GARCH(1,1), "Fit details" to
// its first paint. Run by hand: build/bench/analysis_windows_bench.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "core/analysis_series.h"
#include "core/number_format.h"
#include "ui/analysis_controls.h"
#include "ui/application_setup.h"
#include "ui/dialogs.h"
#include "ui/estimate_window.h"
#include "ui/fit_details_window.h"
#include "ui/frequency_distribution_window.h"
#include "ui/interpretation_group.h"
#include "ui/main_window.h"
#include "ui/partial_correlation_window.h"
#include "ui/rs_analysis_window.h"
#include "ui/statistics_window.h"
#include "ui/variance_plot_window.h"
#include "ui/variogram_window.h"
#include "ui/volatility_window.h"

namespace {

constexpr int kQuoteCount = 49999;

// The main window with a random walk of 49 999 quotes as data set 1 and another as data set 2.
krv::MainWindow& SharedMainWindow() {
  static QTemporaryDir folder;
  static krv::MainWindow* main = [] {
    auto* window = new krv::MainWindow;
    for (int slot : {1, 2}) {
      const QString path = QDir(folder.path()).filePath(QStringLiteral("walk%1.txt").arg(slot));
      std::ofstream out(path.toStdString());
      out << "random walk " << slot << "\n";
      for (double quote : krv::testing::RandomWalkQuotes(kQuoteCount, 2026 + slot))
        out << krv::FormatGeneral(quote) << "\n";
      out.close();
      if (!window->LoadDataSet(slot, path))
        std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
    }
    return window;
  }();
  return *main;
}

// The shared main window's button with object name `name`.
QPushButton* MainWindowButton(const char* name) {
  return SharedMainWindow().findChild<QPushButton*>(QString::fromLatin1(name));
}

// The control of `window` named `name`.
template <class ControlType>
ControlType* Control(const QWidget& window, const char* name) {
  return window.findChild<ControlType*>(QString::fromLatin1(name));
}

// Clicks `command` and returns the window of type WindowType it opened.
template <class WindowType>
std::unique_ptr<WindowType> Open(QPushButton* command) {
  const QWidgetList before = QApplication::topLevelWidgets();
  command->click();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<WindowType*>(widget); window && !before.contains(widget))
      return std::unique_ptr<WindowType>(window);
  }
  return nullptr;
}

// The window painted completely, as the screen would show it.
void Paint(QWidget& window) { benchmark::DoNotOptimize(window.grab().width()); }

template <class WindowType>
void OpenAndPaint(benchmark::State& state, QPushButton* command) {
  for (auto _ : state) {
    std::unique_ptr<WindowType> window = Open<WindowType>(command);
    if (!window) {
      state.SkipWithError("no window opened");
      return;
    }
    Paint(*window);
    state.PauseTiming();
    window.reset();
    // What closing the window leaves to draw (the main window) is drawn before the next click,
    // as the event loop would, not within it.
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_RsAnalysisOpen(benchmark::State& state) {
  OpenAndPaint<krv::RsAnalysisWindow>(state, MainWindowButton("rsAnalysisButton"));
}
void BM_VariancePlotOpen(benchmark::State& state) {
  OpenAndPaint<krv::VariancePlotWindow>(state, MainWindowButton("variancePlotButton"));
}
void BM_VariogramOpen(benchmark::State& state) {
  OpenAndPaint<krv::VariogramWindow>(state, MainWindowButton("variogramButton"));
}
void BM_PartialCorrelationOpen(benchmark::State& state) {
  OpenAndPaint<krv::PartialCorrelationWindow>(state, MainWindowButton("partialCorrelationButton"));
}
void BM_VolatilityOpen(benchmark::State& state) {
  OpenAndPaint<krv::VolatilityWindow>(state, MainWindowButton("volatilityButton"));
}

void BM_StatisticsOpen(benchmark::State& state) {
  OpenAndPaint<krv::StatisticsWindow>(state, MainWindowButton("dataSet1StatisticsButton"));
}
void BM_FrequencyDistributionOpen(benchmark::State& state) {
  OpenAndPaint<krv::FrequencyDistributionWindow>(state,
                                                 MainWindowButton("frequencyDistributionButton"));
}

// The estimate window on data set 1 with a refined GARCH(1,1) fitted and shown (once; the fit
// takes seconds), then "Fit details" to the details window's first paint.
void BM_FitDetailsOpen(benchmark::State& state) {
  static krv::EstimateWindow* estimate = [] {
    auto* window = new krv::EstimateWindow;
    window->SetupData(SharedMainWindow().LoadedDataSet(1).Values);
    Control<QCheckBox>(*window, "refineCheckBox")->setChecked(true);
    QEventLoop wait;
    QObject::connect(window, &krv::EstimateWindow::SearchFinished, &wait, &QEventLoop::quit);
    Control<QAbstractButton>(*window, "garch1CalculateButton")->click();
    wait.exec();
    Control<QPushButton>(*window, "garch1CoefficientsButton")->click();
    return window;
  }();
  auto* fitDetails = Control<QPushButton>(*estimate, "fitDetailsButton");
  for (auto _ : state) {
    std::unique_ptr<krv::FitDetailsWindow> window = Open<krv::FitDetailsWindow>(fitDetails);
    if (!window) {
      state.SkipWithError("no fit details window opened");
      return;
    }
    Paint(*window);
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}

void BM_RsAnalysisCalculate(benchmark::State& state) {
  std::unique_ptr<krv::RsAnalysisWindow> window = Open<krv::RsAnalysisWindow>(MainWindowButton("rsAnalysisButton"));
  QPushButton* calculate = Control<QPushButton>(*window, "calculateButton");
  for (auto _ : state) {
    calculate->click();
    Paint(*window);
  }
}

// "+" then "-": two refits and two repaints per iteration.
void BM_RsAnalysisAddRemovePoint(benchmark::State& state) {
  std::unique_ptr<krv::RsAnalysisWindow> window = Open<krv::RsAnalysisWindow>(MainWindowButton("rsAnalysisButton"));
  Control<QPushButton>(*window, "calculateButton")->click();
  QPushButton* add = Control<QPushButton>(*window, "addBreakpointButton");
  QPushButton* remove = Control<QPushButton>(*window, "removeBreakpointButton");
  for (auto _ : state) {
    add->click();
    Paint(*window);
    remove->click();
    Paint(*window);
  }
  state.SetItemsProcessed(2 * state.iterations());
}

// Alternates between two interpretations of a window's " Data interpretation  " group. After
// the first two clicks the variance plot and the variogram show results they have kept.
template <class WindowType>
void ChangeInterpretation(benchmark::State& state, QPushButton* command) {
  std::unique_ptr<WindowType> window = Open<WindowType>(command);
  auto* interpretation = Control<krv::InterpretationGroup>(*window, "interpretationGroup");
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    interpretation->Item(flip ? krv::Interpretation::Return
                              : krv::Interpretation::AbsoluteReturn)->click();
    Paint(*window);
  }
}

void BM_VariancePlotInterpretation(benchmark::State& state) {
  ChangeInterpretation<krv::VariancePlotWindow>(state, MainWindowButton("variancePlotButton"));
}
void BM_VariogramInterpretation(benchmark::State& state) {
  ChangeInterpretation<krv::VariogramWindow>(state, MainWindowButton("variogramButton"));
}
void BM_PartialCorrelationInterpretation(benchmark::State& state) {
  ChangeInterpretation<krv::PartialCorrelationWindow>(state, MainWindowButton("partialCorrelationButton"));
}

// The first click on an interpretation since the data was set up, so it is computed: each
// iteration sets the data up again (not timed), which forgets the kept results, and lets the
// window draw its new chart as the event loop would before the next click; otherwise the
// progress dialog's look at the event queue would draw that chart within the timed click.
template <class WindowType>
void ComputeInterpretation(benchmark::State& state, QPushButton* command) {
  std::unique_ptr<WindowType> window = Open<WindowType>(command);
  auto* interpretation = Control<krv::InterpretationGroup>(*window, "interpretationGroup");
  const std::vector<double> quotes = SharedMainWindow().LoadedDataSet(1).Values;
  for (auto _ : state) {
    state.PauseTiming();
    window->SetupData(quotes);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    interpretation->Item(krv::Interpretation::Return)->click();
    Paint(*window);
  }
}

void BM_VariancePlotInterpretationComputed(benchmark::State& state) {
  ComputeInterpretation<krv::VariancePlotWindow>(state, MainWindowButton("variancePlotButton"));
}
void BM_VariogramInterpretationComputed(benchmark::State& state) {
  ComputeInterpretation<krv::VariogramWindow>(state, MainWindowButton("variogramButton"));
}

// Moves a reversed "Range" bar between two positions.
template <class WindowType>
void ChangeRange(benchmark::State& state, QPushButton* command) {
  std::unique_ptr<WindowType> window = Open<WindowType>(command);
  QScrollBar* range = Control<QScrollBar>(*window, "rangeScrollBar");
  const int a = range->minimum() + (range->maximum() - range->minimum()) / 4;
  const int b = range->minimum() + (range->maximum() - range->minimum()) / 2;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    range->setValue(flip ? a : b);
    Paint(*window);
  }
}

void BM_VariancePlotRange(benchmark::State& state) {
  ChangeRange<krv::VariancePlotWindow>(state, MainWindowButton("variancePlotButton"));
}
void BM_VariogramRange(benchmark::State& state) {
  ChangeRange<krv::VariogramWindow>(state, MainWindowButton("variogramButton"));
}
void BM_PartialCorrelationRange(benchmark::State& state) {
  ChangeRange<krv::PartialCorrelationWindow>(state, MainWindowButton("partialCorrelationButton"));
}

void BM_VolatilityBlockSize(benchmark::State& state) {
  std::unique_ptr<krv::VolatilityWindow> window = Open<krv::VolatilityWindow>(MainWindowButton("volatilityButton"));
  QScrollBar* blockSizes = Control<QScrollBar>(*window, "blockSizeScrollBar");
  int blockSize = krv::MinBlockSize;
  for (auto _ : state) {
    blockSize = blockSize == krv::MaxBlockSize ? krv::MinBlockSize : blockSize + 1;
    blockSizes->setValue(blockSize);
    Paint(*window);
  }
}

BENCHMARK(BM_RsAnalysisOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariancePlotOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariogramOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialCorrelationOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolatilityOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RsAnalysisCalculate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RsAnalysisAddRemovePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariancePlotInterpretation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariogramInterpretation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialCorrelationInterpretation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariancePlotInterpretationComputed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariogramInterpretationComputed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariancePlotRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariogramRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialCorrelationRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolatilityBlockSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrequencyDistributionOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitDetailsOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  krv::SetUpApplication();
  krv::SetErrorRecorder(
      [](const std::string& message) { std::fprintf(stderr, "error: %s\n", message.c_str()); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
