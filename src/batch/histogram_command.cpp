// korvane-batch histogram FILE [--interp ...] [--sections K] [--out DIR]: writes the export of the
// frequency distribution window, "frequency_distribution.prn"; with --png FILE also the window's
// chart, drawn as a histogram of the --type chosen (a line by default), with --dots marked.
#include "batch/command_line.h"
#include "batch/png_output.h"
#include "chart/frequency_distribution_export.h"
#include "chart/frequency_distribution_painter.h"
#include "core/analysis/frequency_distribution.h"
#include "core/analysis/interpretation.h"

namespace krv::batch {
namespace {

// Builds one frequency distribution from a data file and feeds it to both the chart and the
// export. Start-up registration of kHistogram makes RunHistogram reachable by its command word.
// The run checks the histogram's own options before it reads the file, then derives the
// interpreted series and divides it into sections. The first step that fails ends the run.
int RunHistogram(const CommandLine& line, BatchIo& io);

const Command kHistogram{
    "histogram",
    "korvane-batch histogram FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--interp quote|return|squared|absolute] "
    "[--sections 5..175] [--out DIR] [--png FILE] [--type bar|line|both] [--dots]",
    {kColumnOption, kDecimalMarkOption, "interp", "sections", "out", kPngOption, "type"},
    {"dots"},
    RunHistogram};
// Must stay below kHistogram: objects of one file are initialised in the order they are defined,
// and this initialiser passes the command on.
const bool registered = RegisterCommand(kHistogram);

int RunHistogram(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kHistogram, io, "expects one data file");
  // The frequency distribution window opens with the return interpretation.
  const std::optional<Interpretation> interpretation =
      InterpretationOption(line, Interpretation::Return);
  if (!interpretation) return UsageError(kHistogram, io, kInterpretationError);
  HistogramView view;
  // "line" has no branch that sets view.Type; it keeps the type HistogramView starts with. The
  // word is checked even when no --png asks for a chart.
  const std::string type = line.Option("type").value_or("line");
  if (type == "bar") {
    view.Type = HistogramType::Bar;
  } else if (type == "both") {
    view.Type = HistogramType::BarAndLine;
  } else if (type != "line") {
    return UsageError(kHistogram, io, "unknown --type");
  }
  view.Dots = line.Flag("dots");
  std::optional<long long> sections;
  if (const std::optional<std::string> text = line.Option("sections")) {
    sections = ParseInteger(*text);
    // The two limits themselves are accepted. The message spells them out as digits, so it has to
    // change together with MinSections and MaxSections.
    if (!sections || *sections < MinSections || *sections > MaxSections)
      return UsageError(kHistogram, io, "--sections must be a whole number from 5 to 175");
  }

  const std::optional<DataSet> dataSet =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!dataSet) return kExitFailure;
  const std::vector<double> series =
      DeriveSeries(dataSet->Values, ComputeReturns(dataSet->Values), *interpretation);
  // The default is worked out from the number of values in the file, not from the length of the
  // derived series.
  const int k = sections ? static_cast<int>(*sections) : DefaultSections(dataSet->Count);
  const Result<FrequencyDistribution> histogram = ComputeFrequencyDistribution(series, k);
  if (!histogram) {
    io.Err << histogram.error() << "\n";
    return kExitFailure;
  }
  // The image comes before the export, so a failed image leaves the export unwritten. Without
  // --png this call returns true and draws nothing.
  if (!WritePngOrReport(
          line, kFrequencyDistributionClientWidth, kFrequencyDistributionClientHeight,
          [&](Canvas& canvas) { PaintFrequencyDistribution(canvas, *histogram, view); }, io)) {
    return kExitFailure;
  }
  return WriteExportOrReport(line, BuildFrequencyDistributionExport(*histogram), io) ? kExitOk
                                                                                     : kExitFailure;
}

}  // namespace
}  // namespace krv::batch
