// korvane-batch longmemory FILE: the long-memory table of a data set, one line per method:
// `method H lo hi statistic p`, and `d` after them for GPH and local Whittle; a figure the method
// does not give (Lo's test has no H) is "-".
#include <cmath>

#include "batch/command_line.h"
#include "core/analysis/long_memory/long_memory_table.h"
#include "core/number_format.h"

namespace krv::batch {
namespace {

// Reads the test settings from the command line, computes the whole long-memory table in one call
// and prints it row by row. Options that are not given keep the defaults of LongMemorySettings,
// except the series, which defaults to returns here, and the seed, which is drawn. Nothing is
// printed to io.Out until the table has been computed.
int RunLongMemory(const CommandLine& line, BatchIo& io);

const Command kLongMemory{
    "longmemory",
    "korvane-batch longmemory FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] "
    "[--interp return|squared|absolute] [--bandwidth A] [--permutations B] [--seed S]",
    {kColumnOption, kDecimalMarkOption, "interp", "bandwidth", "permutations", "seed"},
    {},
    RunLongMemory};
const bool registered = RegisterCommand(kLongMemory);

// NaN stands for a figure the method does not give; the dash keeps the later fields of the line in
// their places.
std::string Figure(double value) { return std::isnan(value) ? "-" : FormatGeneral(value); }

int RunLongMemory(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kLongMemory, io, "expects one data file");
  LongMemorySettings settings;
  const std::optional<Interpretation> interpretation =
      InterpretationOption(line, Interpretation::Return);
  // InterpretationOption can also yield Quote, which this command refuses, so an unreadable word
  // and "quote" end in the same message.
  if (!interpretation || *interpretation == Interpretation::Quote)
    return UsageError(kLongMemory, io, "--interp must be return, squared or absolute");
  settings.Series = *interpretation;
  if (const std::optional<std::string> text = line.Option("bandwidth")) {
    const std::optional<double> alpha = ParseReal(*text);
    // Both limits are accepted values. The message repeats them as digits and must follow any
    // change of the two constants.
    if (!alpha || *alpha < kMinBandwidthExponent || *alpha > kMaxBandwidthExponent)
      return UsageError(kLongMemory, io, "--bandwidth must lie between 0.5 and 0.8");
    settings.Bandwidth = *alpha;
  }
  // The current setting is the fallback, so leaving the option out changes nothing. The upper
  // limit of 100000 also keeps the cast to int below within range.
  const std::optional<long long> permutations =
      IntegerOption(line, "permutations", 19, 100000, settings.Permutations);
  if (!permutations)
    return UsageError(kLongMemory, io, "--permutations must be a whole number from 19 to 100000");
  settings.Permutations = static_cast<int>(*permutations);
  // The fallback of -1 lies outside the accepted range and so can only mean that no --seed was
  // given; 0 is a seed like any other.
  const std::optional<long long> seed =
      IntegerOption(line, "seed", 0, 9223372036854775807LL, -1);
  if (!seed) return UsageError(kLongMemory, io, "--seed must be a whole number from 0");

  const std::optional<DataSet> dataSet =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!dataSet) return kExitFailure;
  settings.Seed = *seed >= 0 ? static_cast<std::uint64_t>(*seed) : DrawLongMemorySeed();
  const Result<LongMemoryTable> table = ComputeLongMemoryTable(dataSet->Values, settings, {});
  if (!table) {
    io.Err << table.error() << "\n";
    return kExitFailure;
  }
  for (const LongMemoryRow& row : table->Rows) {
    io.Out << LongMemoryMethodKey(row.Method) << "  " << Figure(row.H) << "  "
           << Figure(row.Lower) << "  " << Figure(row.Upper) << "  " << Figure(row.Statistic)
           << "  " << Figure(row.PValue);
    // Only rows that hold a D get this seventh field, so a reader of the output must accept lines
    // of six or seven fields.
    if (row.D) io.Out << "  " << FormatGeneral(*row.D);
    io.Out << "\n";
  }
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
