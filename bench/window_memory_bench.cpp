// Peak memory of the desktop program with five analysis windows open on one long series: the
// windows share the series' one copy, so the peak stays a small multiple of its values. The
// series is handed to the windows as the main window hands a loaded data set (SharedQuotes).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "ui/application_setup.h"
#include "ui/dialogs.h"
#include "ui/estimate_window.h"
#include "ui/frequency_distribution_window.h"
#include "ui/statistics_window.h"
#include "ui/variance_plot_window.h"
#include "ui/variogram_window.h"

namespace krv {
namespace {

void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char program[] = "window_memory_bench";
  static char* argv[] = {program, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
  SetUpApplication();
}

double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

std::shared_ptr<const std::vector<double>> RandomWalk(std::size_t count) {
  auto quotes = std::make_shared<std::vector<double>>();
  quotes->reserve(count);
  double level = 1000;
  unsigned state = 1;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    level *= 1 + (static_cast<int>((state >> 16) % 2001) - 1000) * 2e-5;
    quotes->push_back(level);
  }
  return quotes;
}

// The analysis windows the benchmark opens, in their order.
constexpr const char* kWindowNames[] = {"statistics", "frequency distribution", "variance plot",
                                        "variogram", "estimate"};

std::unique_ptr<QWidget> OpenWindow(int which, const SharedQuotes& quotes) {
  switch (which) {
    case 0: {
      auto window = std::make_unique<StatisticsWindow>();
      window->SetupData(quotes);
      return window;
    }
    case 1: {
      auto window = std::make_unique<FrequencyDistributionWindow>();
      window->SetupData(quotes);
      return window;
    }
    case 2: {
      auto window = std::make_unique<VariancePlotWindow>();
      window->SetupData(quotes);
      return window;
    }
    case 3: {
      auto window = std::make_unique<VariogramWindow>();
      window->SetupData(quotes);
      return window;
    }
    default: {
      auto window = std::make_unique<EstimateWindow>();
      window->SetupData(quotes);
      return window;
    }
  }
}

// Opens the statistics, frequency distribution, variance plot, variogram and estimate windows
// (state.range(1) = 5), or only the one of that index, on one series of state.range(0) quotes;
// reports the process's peak resident memory, and it and its growth over the series' own bytes.
void BM_AnalysisWindowsOnOneSeries(benchmark::State& state) {
  EnsureApplication();
  SetErrorRecorder([](const std::string&) {});
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  const double atStart = PeakResidentBytes();
  const SharedQuotes quotes(RandomWalk(count));
  const double valueBytes = static_cast<double>(count) * sizeof(double);
  for (auto _ : state) {
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 5; ++i) {
      if (which == 5 || which == i) windows.push_back(OpenWindow(i, quotes));
    }
    for (auto& window : windows) window->show();
    QCoreApplication::processEvents();
  }
  const double peak = PeakResidentBytes();
  state.SetLabel(which == 5 ? "five windows" : kWindowNames[which]);
  state.counters["values_MB"] = valueBytes / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_over_values"] = peak / valueBytes;
  state.counters["growth_over_values"] = (peak - atStart) / valueBytes;
}
// Run one case per process (--benchmark_filter), since the peak of one case stays for the next.
BENCHMARK(BM_AnalysisWindowsOnOneSeries)
    ->ArgsProduct({{1000000, 3000000, 10000000}, {0, 1, 2, 3, 4, 5}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace krv
