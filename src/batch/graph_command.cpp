// korvane-batch graph FILE [--returns] [--png FILE]: the graph window's chart of the quotes of a
// data file, or of its returns as the main window hands them to the graph (0 at x = 0, then the
// natural logarithm of each quote over the one before), at the window's initial size. Prints the
// title, the number of points and the lowest and highest point drawn.
#include <algorithm>

#include "batch/command_line.h"
#include "batch/png_output.h"
#include "chart/graph_chart_data.h"
#include "chart/graph_painter.h"
#include "core/number_format.h"

namespace krv::batch {
namespace {

int RunGraph(const CommandLine& line, BatchIo& io);

const Command kGraph{
    "graph",
    std::string("korvane-batch graph FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--returns] ") + kPngUsage,
    {kColumnOption, kDecimalMarkOption, kPngOption},
    {"returns"},
    RunGraph};
const bool registered = RegisterCommand(kGraph);

int RunGraph(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kGraph, io, "expects one data file");
  const std::optional<DataSet> dataSet =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!dataSet) return kExitFailure;
  const GraphChart chart =
      line.Flag("returns")
          ? BuildReturnsGraph(dataSet->Title, dataSet->Values, dataSet->Dates, dataSet->TimesOfDay)
          : BuildQuotesGraph(dataSet->Title, dataSet->Values, dataSet->Dates, dataSet->TimesOfDay);
  const Rect shape = GraphPlotShape(kGraphOuterWidth, kGraphOuterHeight);
  const bool written = WritePngOrReport(
      line, kGraphClientWidth, kGraphClientHeight,
      [&](Canvas& canvas) { PaintGraph(canvas, chart, shape); }, io);
  if (!written) return kExitFailure;
  const auto [low, high] = std::minmax_element(chart.Series[0].begin(), chart.Series[0].end());
  io.Out << "title: " << chart.Title << "\n"
         << "points: " << chart.Series[0].size() << "\n"
         << "low: " << FormatGeneral(*low) << "\n"
         << "high: " << FormatGeneral(*high) << "\n";
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
