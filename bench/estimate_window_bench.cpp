// "Calculate all" of the estimate window on a simulated 49 999-quote GARCH(1,1) series with 10
// passes, beside the same six searches run directly on the estimator. The window runs the search
// off its thread; while it runs, a timer asks the window to repaint every 20 ms, as a user moving
// another window over it would, and the longest gap between two repaints of the window is
// reported (max_paint_gap_ms). Times are wall-clock. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <vector>

#include "core/models/estimation/garch_estimator.h"
#include "core/models/simulation/garch_model.h"
#include "core/random_stream.h"
#include "ui/estimate_window.h"

namespace krv {
namespace {

constexpr int kReturns = 49998;  // 49 999 quotes
constexpr int kPasses = 10;

constexpr std::pair<ModelFamily, int> kCalculateAll[] = {
    {ModelFamily::ARCH, 1},  {ModelFamily::ARCH, 2},  {ModelFamily::ARCH, 3},
    {ModelFamily::ARCH, 4},  {ModelFamily::GARCH, 1}, {ModelFamily::GARCH, 2}};

const std::vector<double>& Quotes() {
  static const std::vector<double> quotes = [] {
    ProgramRandomStream().SetState(1);
    SimulatedSeries series;
    const GarchParams params{1, {1e-5, 0.1}, {0.85}};
    GenerateGarch(params, kReturns, series);
    return std::vector<double>(series.X.begin(), series.X.begin() + kReturns + 1);
  }();
  return quotes;
}

QApplication& Application() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char program[] = "estimate_window_bench";
  static char* argv[] = {program, nullptr};
  // Never destroyed: it outlives the benchmark library's own clean-up at exit.
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

class QuietObserver : public EstimationObserver {
 public:
  void ModelStarted(std::string_view) override {}
  void PassStarted(int) override {}
  void PassFinished(std::span<const double>, std::span<const double>) override {}
  void ModelFinished(double, double, double) override {}
};

// With range(0) = 1 the searches also take a stop callback, as the window passes one.
void BM_EngineCalculateAll(benchmark::State& state) {
  std::atomic<bool> stop = false;
  const Progress stopCheck = [&stop](std::int64_t, std::int64_t) { return !stop.load(); };
  for (auto _ : state) {
    GarchEstimator estimator;
    estimator.SetSeries(Quotes());
    QuietObserver observer;
    for (const auto& [family, p] : kCalculateAll) {
      estimator.EstimateModel(family, p, kPasses, observer, {},
                              state.range(0) == 1 ? stopCheck : Progress());
    }
    estimator.ChooseOptimalModel();
    benchmark::DoNotOptimize(estimator.OptimalOrder());
  }
}

// Records the times at which the window repaints: each update request of the top-level window
// paints every part of it that was marked for repainting since the last one.
class PaintClock : public QObject {
 public:
  explicit PaintClock(const QElapsedTimer& clock) : clock_(clock) {}
  std::vector<qint64> Times;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) Times.push_back(clock_.nsecsElapsed());
    return QObject::eventFilter(watched, event);
  }

 private:
  const QElapsedTimer& clock_;
};

void BM_WindowCalculateAll(benchmark::State& state) {
  Application();
  double longestGap = 0;
  double paints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EstimateWindow window;
    window.SetupData(Quotes());
    window.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    PaintClock paintClock(clock);
    window.installEventFilter(&paintClock);
    QTimer expose;
    QObject::connect(&expose, &QTimer::timeout, &window, [&window] { window.update(); });
    QEventLoop wait;
    QObject::connect(&window, &EstimateWindow::SearchFinished, &wait, &QEventLoop::quit);
    auto* calculateAll = window.findChild<QPushButton*>(QStringLiteral("calculateAllButton"));
    state.ResumeTiming();

    clock.start();
    expose.start(20);
    calculateAll->click();
    wait.exec();
    const qint64 end = clock.nsecsElapsed();

    state.PauseTiming();
    expose.stop();
    qint64 previous = 0;
    qint64 gap = 0;
    for (qint64 time : paintClock.Times) {
      gap = std::max(gap, time - previous);
      previous = time;
    }
    gap = std::max(gap, end - previous);
    longestGap = std::max(longestGap, gap / 1e6);
    paints += static_cast<double>(paintClock.Times.size());
    window.removeEventFilter(&paintClock);
    state.ResumeTiming();
  }
  state.counters["max_paint_gap_ms"] = longestGap;
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_EngineCalculateAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowCalculateAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace krv
