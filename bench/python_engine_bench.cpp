// The core and chart calls behind each function of the Python package, on the 2 000 quotes of a
// GARCH(1,1) series simulated from seed 1 (korvane.simulate_garch(length=2000, seed=1)): the
// engine's share of a Python call. bench/python_overhead.py runs this program and times the
// Python calls on the same quotes; the difference is the cost of the binding.
#include <benchmark/benchmark.h>

#include <vector>

#include "chart/correlation_chart_data.h"
#include "chart/frequency_distribution_axis.h"
#include "chart/variance_plot_chart_data.h"
#include "chart/variogram_chart_data.h"
#include "core/analysis/correlation_analysis.h"
#include "core/data/data_set_values.h"
#include "core/analysis/frequency_distribution.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/analysis/main_statistics.h"
#include "core/random_stream.h"
#include "core/analysis/rs_analysis.h"
#include "core/models/simulation/simulation_params.h"
#include "core/analysis/variance_plot.h"
#include "core/analysis/variogram.h"
#include "core/analysis/volatility_analysis.h"

namespace krv {
namespace {

// Besides the length of the series, this is the count from which the default sections, scroll bars
// and ranges are derived, so it must equal Quotes().size().
constexpr int kQuotes = 2000;

// Simulated on the first call and then shared by the benchmarks that read it, which get it by
// const reference and so can't change each other's input.
const std::vector<double>& Quotes() {
  static const std::vector<double> quotes = [] {
    // The program's stream is shared state; setting it here makes the quotes independent of what
    // was drawn before.
    ProgramRandomStream().SetState(1);
    SimulatedSeries series;
    const Status generated =
        GenerateGarch(NormaliseGarchParams(GarchParams{}, GarchModelType::Garch), kQuotes, series);
    if (!generated) std::abort();
    // X[0], the starting quote, is left out: X[1] to X[2000] make exactly kQuotes values.
    return std::vector<double>(series.X.begin() + 1, series.X.begin() + kQuotes + 1);
  }();
  return quotes;
}

// The value check and the derivation of the series are timed with the statistics. Passing one
// field of the result to DoNotOptimize keeps the computation from being dropped as unused.
void BM_Stats(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<double>& q = Quotes();
    benchmark::DoNotOptimize(CheckDataSetValues(q).ok());
    const std::vector<double> series = DeriveSeries(q, ComputeReturns(q), Interpretation::Quote);
    benchmark::DoNotOptimize(ComputeMainStatistics(series).value().Mean);
  }
}
BENCHMARK(BM_Stats)->Unit(benchmark::kMicrosecond);

void BM_Histogram(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<double>& q = Quotes();
    benchmark::DoNotOptimize(CheckDataSetValues(q).ok());
    const std::vector<double> series = DeriveSeries(q, ComputeReturns(q), Interpretation::Return);
    const FrequencyDistribution histogram =
        ComputeFrequencyDistribution(series, DefaultSections(kQuotes)).value();
    std::vector<double> labels;
    // One label for each count, made from the section's index.
    for (std::size_t j = 0; j < histogram.Counts.size(); ++j)
      labels.push_back(SectionLabel(histogram, static_cast<double>(j)));
    // Handing out the address of the elements makes the compiler treat the labels as used.
    benchmark::DoNotOptimize(labels.data());
  }
}
BENCHMARK(BM_Histogram)->Unit(benchmark::kMicrosecond);

// A fresh analysis in each iteration repeats the preparation, so no tables are carried over from
// the previous one. PrepareSeries comes first because ComputeStatistics takes no quotes itself.
void BM_Rs(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckDataSetValues(Quotes()).ok());
    RsAnalysis analysis;
    benchmark::DoNotOptimize(analysis.PrepareSeries(Quotes()).ok());
    benchmark::DoNotOptimize(analysis.ComputeStatistics().ok());
  }
}
BENCHMARK(BM_Rs)->Unit(benchmark::kMicrosecond);

void BM_VariancePlot(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckDataSetValues(Quotes()).ok());
    const VarianceScrollBars bars = VarianceScrollBarsFor(kQuotes);
    const VariancePlot plot = ComputeVariancePlot(Quotes(), Interpretation::SquaredReturn).value();
    // The range is read from the scroll bars at their initial position, so the chart is built as
    // it stands before anyone moves them.
    const VariancePlotChartData chart =
        BuildVariancePlotChart(plot, bars.RangeAt(bars.RangePosition));
    benchmark::DoNotOptimize(chart.Dots.data());
  }
}
BENCHMARK(BM_VariancePlot)->Unit(benchmark::kMicrosecond);

// Covers both the computation and the building of the export rows, the latter limited to the
// default range for 2000 quotes.
void BM_Variogram(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckDataSetValues(Quotes()).ok());
    const Variogram variogram =
        ComputeVariogram(Quotes(), Interpretation::AbsoluteReturn, nullptr).value();
    const ExportFile exported =
        BuildVariogramExport(variogram, DefaultVariogramSettings(kQuotes).Range);
    benchmark::DoNotOptimize(exported.Rows.data());
  }
}
BENCHMARK(BM_Variogram)->Unit(benchmark::kMicrosecond);

void BM_Correlation(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckDataSetValues(Quotes()).ok());
    CorrelationAnalysis analysis;
    // The interpretation is set before the data, and the data before the correlations; each step
    // works on the state the analysis object holds from the one before.
    analysis.Interpret(Interpretation::SquaredReturn);
    benchmark::DoNotOptimize(analysis.SetupData(Quotes(), {}).ok());
    benchmark::DoNotOptimize(analysis.ComputeCorrelations(nullptr).ok());
    // The default range is asked of the analysis itself, so this has to follow its set-up.
    const ExportFile exported =
        BuildCorrelationExport(analysis, DefaultCorrelationSettings(analysis).Range);
    benchmark::DoNotOptimize(exported.Rows.data());
  }
}
BENCHMARK(BM_Correlation)->Unit(benchmark::kMicrosecond);

// Set-up and correlations are timed together on a new object, with the default block size.
void BM_Volatility(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckDataSetValues(Quotes()).ok());
    VolatilityAnalysis analysis;
    benchmark::DoNotOptimize(analysis.SetupData(Quotes()).ok());
    benchmark::DoNotOptimize(analysis.ComputeVolatilityCorrelations(DefaultBlockSize).ok());
  }
}
BENCHMARK(BM_Volatility)->Unit(benchmark::kMicrosecond);

void BM_SimulateGarch(benchmark::State& state) {
  for (auto _ : state) {
    SimulatedSeries series;
    // Reset inside the loop so that each iteration draws the same random numbers and does the same
    // work. The parameters and length are those of Quotes(), so this times the generation of that
    // very series.
    ProgramRandomStream().SetState(1);
    benchmark::DoNotOptimize(
        GenerateGarch(NormaliseGarchParams(GarchParams{}, GarchModelType::Garch), kQuotes, series)
            .ok());
  }
}
BENCHMARK(BM_SimulateGarch)->Unit(benchmark::kMicrosecond);

// GARCH(1,1), 10 passes, one grid thread, as korvane.universe runs it.
void BM_EstimateGarch11(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckDataSetValues(Quotes()).ok());
    GarchEstimator estimator;
    // The estimator is new in each iteration and needs its series before a model can be estimated.
    estimator.SetSeries(Quotes());
    EstimationObserver observer;
    EstimateOptions options;
    // The benchmark library's CPU time covers by default only the thread running the benchmark, so
    // work handed to other threads would not show in it.
    options.Threads = 1;
    benchmark::DoNotOptimize(
        estimator.EstimateModel(ModelFamily::GARCH, 1, 10, observer, options).ok());
  }
}
BENCHMARK(BM_EstimateGarch11)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace krv
