// korvane-batch rs FILE: the R/S analysis window's set-up, "Calculate", the breakpoints given,
// the segment table on stdout and "rs.prn" and "h_plot.prn" in the --out folder; with --png FILE
// also the window's two charts at the opening grid step. --interp squared|absolute analyses the
// squared or absolute returns; --permutations B adds each segment's permutation p-value of
// H empirical - H theoretical (B shuffles, --seed S or a seed from the program's stream).
#include <algorithm>
#include <cmath>

#include "batch/command_line.h"
#include "batch/png_output.h"
#include "chart/rs_chart_data.h"
#include "chart/rs_painter.h"
#include "core/number_format.h"
#include "core/analysis/rs_analysis.h"
#include "core/analysis/rs_hurst_test.h"

namespace krv::batch {
namespace {

// Runs the R/S analysis of one file and sends its results to the segment table, the two charts and
// the two exports. RunRs takes an RsAnalysis through a fixed order: prepare the series, compute
// the statistics, place the breakpoints, then read the results. The optional permutation test
// works on the analysed series and the segment boundaries from that same object. Text goes out
// first, then the image, then the exports, and a failure stops whatever would follow.
int RunRs(const CommandLine& line, BatchIo& io);

const Command kRs{"rs",
                   "korvane-batch rs FILE [--column NAME|N] [--decimal-mark .|,] [--date-format dd/mm/yyyy|mm/dd/yyyy] [--breakpoints n1,n2,...] "
                   "[--mode 1|2|3] [--interp return|squared|absolute] [--permutations B [--seed S]] "
                   "[--out DIR] [--png FILE]",
                   {kColumnOption, kDecimalMarkOption, "breakpoints", "mode", "interp",
                    "permutations", "seed", "out", kPngOption},
                   {},
                   RunRs};
const bool registered = RegisterCommand(kRs);

// The breakpoints as ascending whole lengths; nothing when an item is not a whole number.
std::optional<std::vector<int>> ParseBreakpoints(const std::string& text) {
  // One bad item refuses the whole list: "50,10.5" gives nothing, not a list holding 50 alone.
  const std::optional<std::vector<double>> values = ParseRealList(text);
  if (!values) return std::nullopt;
  std::vector<int> lengths;
  for (double value : *values) {
    // The limit of 1e9 keeps the cast below inside the range of int. NaN fails the first
    // comparison and infinity the last, so neither reaches the cast. Zero passes here and is left
    // to SetBreakpoints.
    if (value != std::floor(value) || value < 0 || value > 1e9) return std::nullopt;
    lengths.push_back(static_cast<int>(value));
  }
  // Lengths may be typed in any order, and duplicates are kept: "200,50,50" becomes 50, 50, 200.
  std::sort(lengths.begin(), lengths.end());
  return lengths;
}

int RunRs(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) return UsageError(kRs, io, "expects one data file");
  // The number is cast straight to RsChartMode, so the enumerators must keep the values 1 to 3
  // that the option accepts.
  const std::optional<long long> modeNumber =
      IntegerOption(line, "mode", 1, 3, static_cast<long long>(RsChartMode::LogRs));
  if (!modeNumber) return UsageError(kRs, io, "--mode must be 1, 2 or 3");
  const auto mode = static_cast<RsChartMode>(*modeNumber);
  std::vector<int> breakpoints;
  if (const std::optional<std::string> text = line.Option("breakpoints")) {
    const std::optional<std::vector<int>> parsed = ParseBreakpoints(*text);
    if (!parsed) return UsageError(kRs, io, "--breakpoints must be whole lengths n1,n2,...");
    breakpoints = *parsed;
  }

  const std::optional<Interpretation> interpretation =
      InterpretationOption(line, Interpretation::Return);
  if (!interpretation || *interpretation == Interpretation::Quote)
    return UsageError(kRs, io, "--interp must be return, squared or absolute");
  // The fallback 0 lies below the accepted range, so further down 0 means that no test was asked
  // for.
  const std::optional<long long> permutations =
      IntegerOption(line, "permutations", 1, kMaximumPermutations, 0);
  if (!permutations)
    return UsageError(kRs, io,
                      "--permutations must be a whole number from 1 to " +
                          std::to_string(kMaximumPermutations));
  const std::optional<std::string> seedText = line.Option("seed");
  // A seed has no use without shuffles, so it is refused rather than ignored. The option's text is
  // tested, not its value, which also catches "--seed 0".
  if (seedText && *permutations == 0) return UsageError(kRs, io, "--seed needs --permutations");
  std::optional<long long> seed;
  if (seedText) {
    seed = ParseInteger(*seedText);
    if (!seed || *seed < 0) return UsageError(kRs, io, "--seed must be a whole number >= 0");
  }

  const std::optional<DataSet> slot =
      LoadOrReport(line.Positional[0], line.Option(kColumnOption), io, FileReadingOption(line));
  if (!slot) return kExitFailure;
  RsAnalysis analysis;
  const Result<int> prepared = analysis.PrepareSeries(slot->Values, *interpretation);
  if (!prepared) {
    io.Err << prepared.error() << "\n";
    return kExitFailure;
  }
  const Status calculated = analysis.ComputeStatistics();
  if (!calculated) {
    io.Err << calculated.error() << "\n";
    return kExitFailure;
  }
  // Breakpoints can be judged only once the series is prepared, yet they come from the command
  // line, so a refusal is reported as a usage error. Without --breakpoints an empty list is
  // passed.
  if (const Status placed = analysis.SetBreakpoints(breakpoints); !placed)
    return UsageError(kRs, io, placed.error());

  const RsResults& r = analysis.Results();
  // Stays empty when no test is run; the heading line and the extra column below both depend on
  // that.
  std::vector<double> pvalues;
  std::uint64_t testSeed = 0;
  if (*permutations > 0) {
    // The seed used is kept in testSeed, whether given or drawn, because the table's heading
    // prints it.
    testSeed = seed ? static_cast<std::uint64_t>(*seed) : DrawTestSeed();
    const Result<std::vector<double>> tested = ComputeRsSegmentPValues(
        analysis.AnalysedSeries(), r.Boundaries, static_cast<int>(*permutations), testSeed, {});
    // The test runs before the first line of output, so its failure leaves io.Out without a
    // partial table.
    if (!tested) {
      io.Err << tested.error() << "\n";
      return kExitFailure;
    }
    pvalues = *tested;
  }
  io.Out << "length of set = " << r.QuoteCount << "\n"
         << "optimal length of set = " << r.AnalysedLength << "\n"
         << "sqrt(1/N) = " << FormatGeneral(r.SqrtInverseLength()) << "\n";
  if (!pvalues.empty())
    io.Out << "p: two-sided permutation test of no dependence, " << *permutations
           << " shuffles, seed " << testSeed << "\n";
  for (std::size_t s = 0; s < r.Segments.size(); ++s) {
    const RsSegmentRow& row = r.Segments[s];
    // An empty flag is printed as a dash so that each row keeps the same number of fields.
    io.Out << (row.Flag.empty() ? "-" : row.Flag) << "  " << row.Range << "  "
           << FormatGeneral(row.HEmpirical) << "  " << FormatGeneral(row.HTheoretical) << "  "
           << FormatGeneral(row.Difference);
    // Indexed by segment, so pvalues must hold one value for each entry of r.Segments, in the same
    // order.
    if (!pvalues.empty()) io.Out << "  " << FormatGeneral(pvalues[s]);
    io.Out << "\n";
  }
  // The mode shapes this plot and the first export below; the H plot and its export do not take
  // it.
  const RsLogPlotData logPlot = BuildRsLogPlot(r, mode);
  const RsHPlotData hPlot = BuildRsHPlot(r);
  // The scroll bar counts in hundredths: a position of 25 would give a grid step of 0.25.
  const double gridStep = RsGridScrollBarFor(r.AnalysedLength).Position * 0.01;
  // The table has already been printed by now, so a failed image still leaves the figures on
  // io.Out, though the run ends with the failure code and writes no export.
  if (!WritePngOrReport(
          line, kRsClientWidth, kRsClientHeight,
          [&](Canvas& canvas) { PaintRsCharts(canvas, logPlot, hPlot, gridStep); }, io)) {
    return kExitFailure;
  }
  if (!WriteExportOrReport(line, BuildRsExport(r, mode), io)) return kExitFailure;
  // Reached only when the first export succeeded; if this one fails, the first is not taken back.
  if (!WriteExportOrReport(line, BuildHPlotExport(r), io)) return kExitFailure;
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
