// korvane-batch load FILE [--column NAME|N]: the title and the number of values of a data file;
// for a delimited file also the rows left out for a missing value, whether the rows were put in
// time order, and the first and last dates.
#include "batch/command_line.h"
#include "core/delimited_file.h"

namespace krv::batch {
namespace {

int RunLoad(const CommandLine& line, BatchIo& io);

const Command kLoad{"load", "korvane-batch load FILE [--column NAME|N]", {kColumnOption}, {},
                    RunLoad};
const bool registered = RegisterCommand(kLoad);

int RunLoad(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kLoad, io, "expects one data file");
  const std::string& path = line.Positional[0];
  const std::optional<std::string> column = line.Option(kColumnOption);
  const std::optional<DataSet> slot = LoadOrReport(path, column, io);
  if (!slot) return kExitFailure;
  io.Out << "title: " << slot->Title << "\n" << "count: " << slot->Count << "\n";
  if (column || HasDelimitedFileName(path)) io.Out << "skipped: " << slot->SkippedRows << "\n";
  if (slot->Reversed) io.Out << "order: reversed (newest first in the file)\n";
  if (!slot->Dates.empty()) {
    io.Out << "first: " << FormatIsoDate(slot->Dates.front()) << "\n"
           << "last: " << FormatIsoDate(slot->Dates.back()) << "\n";
  }
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
