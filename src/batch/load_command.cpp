// korvane-batch load FILE [--column NAME|N] [--decimal-mark .|,] [--date-format ...]: the title
// and the number of values of a data file; for a delimited file also the decimal mark its
// numbers were read with, the rows left out for a missing value, the order the rows were put in,
// the writing the dates were read in and why, and the first and last dates (with their times of
// day when the file gives them).
#include "batch/command_line.h"
#include "core/data/delimited_file.h"

namespace krv::batch {
namespace {

int RunLoad(const CommandLine& line, BatchIo& io);

const Command kLoad{"load", "korvane-batch load FILE [--column NAME|N] [--decimal-mark .|,] "
                    "[--date-format dd/mm/yyyy|mm/dd/yyyy]",
                    {kColumnOption, kDecimalMarkOption}, {}, RunLoad};
const bool registered = RegisterCommand(kLoad);

int RunLoad(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kLoad, io, "expects one data file");
  const std::string& path = line.Positional[0];
  const std::optional<std::string> column = line.Option(kColumnOption);
  const std::optional<DataSet> dataSet = LoadOrReport(path, column, io, FileReadingOption(line));
  if (!dataSet) return kExitFailure;
  io.Out << "title: " << dataSet->Title << "\n" << "count: " << dataSet->Count << "\n";
  if (dataSet->DecimalMark == 0) return kExitOk;  // the input format: nothing more to tell
  io.Out << "decimal mark: " << dataSet->DecimalMark << "\n"
         << "skipped: " << dataSet->SkippedRows << "\n";
  if (dataSet->Dates.empty())
    io.Out << "order: as in the file\n";
  else if (dataSet->Reversed)
    io.Out << "order: reversed (newest first in the file)\n";
  else
    io.Out << "order: by date (oldest first in the file)\n";
  if (!dataSet->Dates.empty()) {
    io.Out << "date format: " << dataSet->DateFormat << "\n"
           << "date reading: " << dataSet->DateFormatReason << "\n";
    const auto shown = [&](std::size_t i) {
      return dataSet->TimesOfDay.empty() ? FormatIsoDate(dataSet->Dates[i])
                                      : FormatIsoDateTime(dataSet->Dates[i], dataSet->TimesOfDay[i]);
    };
    io.Out << "first: " << shown(0) << "\n" << "last: " << shown(dataSet->Dates.size() - 1) << "\n";
  }
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
