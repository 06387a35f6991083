// korvane-batch correlation FILE [--with FILE2] [--interp ...] [--between ...] [--range R]
// [--out DIR]: writes the export of the partial correlation window, "lagged_correlation.prn",
// and prints the shown array's value at lag 0 as the window's "correlation =" box does. With
// --with it first prints how the two series were paired ("pairing: 1 858 common dates; 2 only in
// set 1, 0 only in set 2": by date when both files have dates). With --png FILE it also draws
// the window's chart with its opening display settings. --band robust draws and exports the
// heteroskedasticity-robust band of every lag instead of the i.i.d. band.
#include "batch/command_line.h"
#include "batch/png_output.h"
#include "chart/correlation_chart_data.h"
#include "chart/correlation_painter.h"
#include "core/analysis/correlation_analysis.h"
#include "core/analysis/interpretation.h"
#include "core/data/date_order.h"
#include "core/number_format.h"

namespace krv::batch {
namespace {

int RunCorrelation(const CommandLine& line, BatchIo& io);

const Command kCorrelation{
    "correlation",
    "korvane-batch correlation FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--with FILE2 [--with-column NAME|N] [--with-date-format dd/mm/yyyy|mm/dd/yyyy]] "
    "[--interp quote|return|squared|absolute] "
    "[--between 1-1|2-1|1-2|2-2] [--range R] [--band iid|robust] [--out DIR] [--png FILE]",
    {kColumnOption, kDecimalMarkOption, "with", "with-column", "with-date-format", "interp", "between", "range", "band", "out", kPngOption},
    {},
    RunCorrelation};
const bool registered = RegisterCommand(kCorrelation);

int RunCorrelation(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kCorrelation, io, "expects one data file");
  // The window opens with squared returns, "1 -> 1" and all lags.
  const std::optional<Interpretation> interpretation =
      InterpretationOption(line, Interpretation::SquaredReturn);
  if (!interpretation) return UsageError(kCorrelation, io, kInterpretationError);
  const std::optional<CorrelationChoice> choice =
      ParseCorrelationChoice(line.Option("between").value_or("1-1"));
  if (!choice) return UsageError(kCorrelation, io, "--between must be 1-1, 2-1, 1-2 or 2-2");
  std::optional<long long> range;
  if (const std::optional<std::string> text = line.Option("range")) {
    range = ParseInteger(*text);
    if (!range || *range < 1)
      return UsageError(kCorrelation, io, "--range must be a whole number >= 1");
  }

  const std::string band = line.Option("band").value_or("iid");
  if (band != "iid" && band != "robust")
    return UsageError(kCorrelation, io, "--band must be iid or robust");

  // The second file's dates may need an order of their own: it often comes from another
  // provider than the first.
  FileReading secondReading;
  secondReading.DateFormat = line.Option("with-date-format");
  if (secondReading.DateFormat) {
    if (const Result<unsigned> parsed = ParseDateFormat(*secondReading.DateFormat); !parsed)
      return UsageError(kCorrelation, io, parsed.error());
  }

  const std::optional<DataSet> first =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!first) return kExitFailure;
  std::optional<DataSet> second;
  if (const std::optional<std::string> path = line.Option("with")) {
    second = LoadOrReport(*path, line.Option("with-column"), io, secondReading);
    if (!second) return kExitFailure;
  }

  CorrelationAnalysis analysis;
  // Chosen before the data are set up, so that each series is interpreted once.
  analysis.Interpret(*interpretation);
  const Status setup =
      second ? analysis.SetupData(first->Values, second->Values,
                                  {first->Dates, first->TimesOfDay},
                                  {second->Dates, second->TimesOfDay})
             : analysis.SetupData(first->Values, {});
  if (!setup) {
    io.Err << setup.error() << "\n";
    return kExitFailure;
  }
  analysis.SetChoice(*choice);
  if (analysis.Choice() != *choice)
    io.Err << "korvane-batch correlation: without --with only 1-1 is available; showing 1-1\n";
  const int lags = analysis.LagCount(analysis.Choice());
  if (range && *range > lags)
    return UsageError(kCorrelation, io,
                      "--range must be from 1 to " + std::to_string(lags) + " for these data");
  CorrelationSettings settings = DefaultCorrelationSettings(analysis);
  if (range) settings.Range = static_cast<int>(*range);

  const Status computed = analysis.ComputeCorrelations(nullptr);
  if (!computed) {
    io.Err << computed.error() << "\n";
    return kExitFailure;
  }
  const std::vector<double> robustBand =
      band == "robust" ? analysis.RobustBandHalfWidths(analysis.Choice()) : std::vector<double>();
  const CorrelationChart chart =
      BuildCorrelationChart(analysis, settings.Range, settings.GridStep, robustBand);
  if (!WritePngOrReport(
          line, kCorrelationClientWidth, kCorrelationClientHeight,
          [&](Canvas& canvas) { PaintCorrelationChart(canvas, chart, settings); }, io)) {
    return kExitFailure;
  }
  if (!WriteExportOrReport(line, BuildCorrelationExport(analysis, settings.Range, robustBand), io))
    return kExitFailure;
  if (analysis.HasSecond()) io.Out << "pairing: " << analysis.Pairing().Description << "\n";
  io.Out << "correlation = " << FormatGeneral(chart.LagZeroValue) << "\n";
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
