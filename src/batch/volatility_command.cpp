// korvane-batch volatility FILE [--block S] [--out DIR]: writes the export of the fine and
// coarse volatility window, "fine_coarse_volatilities.prn". When a volatility series has no
// variance the window writes no file; neither does this command, which then fails. With
// --png FILE it also draws the window's chart, the message included, before the export.
#include "batch/command_line.h"
#include "batch/png_output.h"
#include "chart/volatility_chart_data.h"
#include "chart/volatility_painter.h"
#include "core/analysis/volatility_analysis.h"

namespace krv::batch {
namespace {

int RunVolatility(const CommandLine& line, BatchIo& io);

const Command kVolatility{
    "volatility",
    std::string("korvane-batch volatility FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--block 3..20] [--out DIR] ") +
        kPngUsage,
    {kColumnOption, kDecimalMarkOption, "block", "out", kPngOption},
    {},
    RunVolatility};
const bool registered = RegisterCommand(kVolatility);

int RunVolatility(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kVolatility, io, "expects one data file");
  const std::optional<long long> blockSize =
      IntegerOption(line, "block", MinBlockSize, MaxBlockSize, DefaultBlockSize);
  if (!blockSize) return UsageError(kVolatility, io, "--block must be a whole number from 3 to 20");

  const std::optional<DataSet> dataSet =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!dataSet) return kExitFailure;
  VolatilityAnalysis analysis;
  Status status = analysis.SetupData(dataSet->Values);
  if (status) status = analysis.ComputeVolatilityCorrelations(static_cast<int>(*blockSize));
  if (!status) {
    io.Err << status.error() << "\n";
    return kExitFailure;
  }
  const VolatilityChart chart = BuildVolatilityChart(analysis);
  if (!WritePngOrReport(line, kVolatilityClientWidth, kVolatilityClientHeight,
                        [&](Canvas& canvas) { PaintVolatilityChart(canvas, chart); }, io)) {
    return kExitFailure;
  }
  const Result<ExportFile> file = BuildVolatilityExport(analysis);
  if (!file) {
    io.Err << file.error() << "\n";
    return kExitFailure;
  }
  return WriteExportOrReport(line, *file, io) ? kExitOk : kExitFailure;
}

}  // namespace
}  // namespace krv::batch
