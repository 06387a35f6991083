// korvane-batch variogram FILE [--interp ...] [--range R] [--out DIR]: writes the export of the
// variogram window, "variogram.prn", for the lags 1 .. R; with --png FILE also the window's
// chart with its opening display settings.
#include "batch/command_line.h"
#include "batch/png_output.h"
#include "chart/variogram_chart_data.h"
#include "chart/variogram_painter.h"
#include "core/analysis/interpretation.h"
#include "core/analysis/variogram.h"

namespace krv::batch {
namespace {

int RunVariogram(const CommandLine& line, BatchIo& io);

const Command kVariogram{
    "variogram",
    "korvane-batch variogram FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--interp quote|return|squared|absolute] "
    "[--range R] [--out DIR] [--png FILE]",
    {kColumnOption, kDecimalMarkOption, "interp", "range", "out", kPngOption},
    {},
    RunVariogram};
const bool registered = RegisterCommand(kVariogram);

int RunVariogram(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kVariogram, io, "expects one data file");
  // The variogram window opens with absolute returns.
  const std::optional<Interpretation> interpretation =
      InterpretationOption(line, Interpretation::AbsoluteReturn);
  if (!interpretation) return UsageError(kVariogram, io, kInterpretationError);
  std::optional<long long> range;
  if (const std::optional<std::string> text = line.Option("range")) {
    range = ParseInteger(*text);
    if (!range || *range < 1) return UsageError(kVariogram, io, "--range must be a whole number >= 1");
  }

  const std::optional<DataSet> dataSet =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!dataSet) return kExitFailure;
  // Without --range the window's opening range, about 0.05 Q; any lag computed may be asked for.
  const int maxLag = VariogramMaxLag(dataSet->Count);
  if (range && *range > maxLag)
    return UsageError(kVariogram, io,
                      "--range must be from 1 to " + std::to_string(maxLag) + " for " +
                          std::to_string(dataSet->Count) + " quotes");

  const Result<Variogram> variogram = ComputeVariogram(dataSet->Values, *interpretation, nullptr);
  if (!variogram) {
    io.Err << variogram.error() << "\n";
    return kExitFailure;
  }
  VariogramSettings settings = DefaultVariogramSettings(dataSet->Count);
  settings.DataInterpretation = *interpretation;
  if (range) settings.Range = static_cast<int>(*range);
  const VariogramChart chart = BuildVariogramChart(*variogram, settings.Range, settings.GridStep);
  if (!WritePngOrReport(
          line, kVariogramClientWidth, kVariogramClientHeight,
          [&](Canvas& canvas) { PaintVariogramChart(canvas, chart, settings); }, io)) {
    return kExitFailure;
  }
  return WriteExportOrReport(line, BuildVariogramExport(*variogram, settings.Range), io)
             ? kExitOk
             : kExitFailure;
}

}  // namespace
}  // namespace krv::batch
