// korvane-batch variance FILE: the variance plot window's computation and "variance_plot.prn";
// with --png FILE also the window's chart at its opening grid step, with big dots.
#include "batch/command_line.h"
#include "batch/png_output.h"
#include "chart/variance_plot_chart_data.h"
#include "chart/variance_plot_painter.h"
#include "core/analysis/variance_plot.h"

namespace krv::batch {
namespace {

int RunVariance(const CommandLine& line, BatchIo& io);

const Command kVariance{
    "variance",
    "korvane-batch variance FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--interp quote|return|squared|absolute] "
    "[--range R] [--out DIR] [--png FILE]",
    {kColumnOption, kDecimalMarkOption, "interp", "range", "out", kPngOption},
    {},
    RunVariance};
const bool registered = RegisterCommand(kVariance);

int RunVariance(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kVariance, io, "expects one data file");
  const std::optional<Interpretation> interpretation =
      InterpretationOption(line, Interpretation::SquaredReturn);
  if (!interpretation) return UsageError(kVariance, io, kInterpretationError);
  // Stays empty without --range, because the default depends on the number of quotes and is known
  // only once the file is loaded.
  std::optional<long long> range;
  if (const std::optional<std::string> text = line.Option("range")) {
    // Only the form is checked here; the limits have to wait for the data.
    range = ParseInteger(*text);
    if (!range) return UsageError(kVariance, io, "--range must be a whole block size");
  }

  const std::optional<DataSet> dataSet =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!dataSet) return kExitFailure;
  // The Range scroll bar offers block sizes 10 .. floor(Q/2); it starts at about 0.2 Q.
  const VarianceScrollBars bars = VarianceScrollBarsFor(dataSet->Count);
  // With 100 quotes the limits are 10 and 50 and the default is about 20, so `--range 60` is
  // refused. The default passes through the same test as a given value.
  const long long shown = range.value_or(bars.RangeAt(bars.RangePosition));
  if (shown < bars.RangeMinimum || shown > bars.RangeMaximum)
    return UsageError(kVariance, io,
                      "--range must lie between " + std::to_string(bars.RangeMinimum) + " and " +
                          std::to_string(bars.RangeMaximum));
  // The computation does not take the range; it first matters when the chart is built.
  const Result<VariancePlot> plot = ComputeVariancePlot(dataSet->Values, *interpretation);
  if (!plot) {
    io.Err << plot.error() << "\n";
    return kExitFailure;
  }
  // The limits test has to come before this cast, which narrows a long long typed by the user.
  const VariancePlotChartData chart = BuildVariancePlotChart(*plot, static_cast<int>(shown));
  // The scroll bar counts in hundredths, so a position of 5 would mean a step of 0.05.
  const double gridStep = bars.GridPosition * 0.01;
  // A picture that cannot be written ends the command before the export is attempted.
  if (!WritePngOrReport(
          line, kVariancePlotClientWidth, kVariancePlotClientHeight,
          [&](Canvas& canvas) { PaintVariancePlot(canvas, chart, gridStep, 2); }, io)) {
    return kExitFailure;
  }
  // The export is built from the chart data and not from the plot, so --range affects it as well.
  return WriteExportOrReport(line, BuildVariancePlotExport(chart), io) ? kExitOk : kExitFailure;
}

}  // namespace
}  // namespace krv::batch
