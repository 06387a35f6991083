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

// Opens the statistics, frequency distribution, variance plot, variogram and estimate windows
// on one series of state.range(0) quotes; reports the process's peak resident memory before
// (the program and the series) and after, and the growth over the series' own bytes.
void BM_FiveWindowsOnOneSeries(benchmark::State& state) {
  EnsureApplication();
  SetErrorRecorder([](const std::string&) {});
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const double atStart = PeakResidentBytes();
  const SharedQuotes quotes(RandomWalk(count));
  const double valueBytes = static_cast<double>(count) * sizeof(double);
  for (auto _ : state) {
    std::vector<std::unique_ptr<QWidget>> windows;
    auto statistics = std::make_unique<StatisticsWindow>();
    statistics->SetupData(quotes);
    windows.push_back(std::move(statistics));
    auto histogram = std::make_unique<FrequencyDistributionWindow>();
    histogram->SetupData(quotes);
    windows.push_back(std::move(histogram));
    auto variance = std::make_unique<VariancePlotWindow>();
    variance->SetupData(quotes);
    windows.push_back(std::move(variance));
    auto variogram = std::make_unique<VariogramWindow>();
    variogram->SetupData(quotes);
    windows.push_back(std::move(variogram));
    auto estimate = std::make_unique<EstimateWindow>();
    estimate->SetupData(quotes);
    windows.push_back(std::move(estimate));
    for (auto& window : windows) window->show();
    QCoreApplication::processEvents();
  }
  const double peak = PeakResidentBytes();
  state.counters["values_MB"] = valueBytes / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_over_values"] = peak / valueBytes;
  state.counters["growth_over_values"] = (peak - atStart) / valueBytes;
}
BENCHMARK(BM_FiveWindowsOnOneSeries)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace krv
