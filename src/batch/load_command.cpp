// korvane-batch load FILE: the title and the number of values of a data file.
#include "batch/command_line.h"

namespace krv::batch {
namespace {

int RunLoad(const CommandLine& line, BatchIo& io);

const Command kLoad{"load", "korvane-batch load FILE", {}, {}, RunLoad};
const bool registered = RegisterCommand(kLoad);

int RunLoad(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kLoad, io, "expects one data file");
  const std::optional<DataSet> slot = LoadOrReport(line.Positional[0], io);
  if (!slot) return kExitFailure;
  io.Out << "title: " << slot->Title << "\n" << "count: " << slot->Count << "\n";
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
