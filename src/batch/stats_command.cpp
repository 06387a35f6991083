// korvane-batch stats FILE [--interp ...]: the numbers of the main statistical results window.
#include "batch/command_line.h"
#include "core/analysis/interpretation.h"
#include "core/analysis/main_statistics.h"
#include "core/number_format.h"

namespace krv::batch {
namespace {

int RunStats(const CommandLine& line, BatchIo& io);

const Command kStats{
    "stats",
    "korvane-batch stats FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--interp quote|return|squared|absolute]",
    {kColumnOption, kDecimalMarkOption, "interp"},
    {},
    RunStats};
// Has to follow kStats, which must be initialised before it is registered.
const bool registered = RegisterCommand(kStats);

// The command line is checked before the file is read, so a wrong --interp is reported without
// loading anything. Failures in loading or computing return kExitFailure instead of a usage error.
int RunStats(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kStats, io, "expects one data file");
  // The statistics window opens with the quote interpretation.
  const std::optional<Interpretation> interpretation =
      InterpretationOption(line, Interpretation::Quote);
  if (!interpretation) return UsageError(kStats, io, kInterpretationError);

  const std::optional<DataSet> dataSet =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!dataSet) return kExitFailure;
  // Returns are computed whatever the interpretation, quotes included; DeriveSeries gets both
  // series and the choice.
  const std::vector<double> series =
      DeriveSeries(dataSet->Values, ComputeReturns(dataSet->Values), *interpretation);
  const Result<MainStatistics> statistics = ComputeMainStatistics(series);
  if (!statistics) {
    io.Err << statistics.error() << "\n";
    return kExitFailure;
  }

  const MainStatistics& s = *statistics;
  // The order of the rows is the order of the output, one name and value per line. This function
  // prints nothing to io.Out before this point, so a failed computation leaves no partial table.
  const std::pair<const char*, double> lines[] = {
      {"sum", s.Sum},
      {"square_sum", s.SquareSum},
      {"mean", s.Mean},
      {"sd_unbiased", s.SdUnbiased},
      {"sd_biased", s.SdBiased},
      {"variance_unbiased", s.VarianceUnbiased},
      {"variance_biased", s.VarianceBiased},
      {"min", s.Minimum},
      {"max", s.Maximum},
  };
  for (const auto& [name, value] : lines) io.Out << name << " " << FormatGeneral(value) << "\n";
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
