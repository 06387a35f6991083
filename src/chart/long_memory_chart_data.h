#pragma once

#include <string>
#include <vector>

#include "chart/canvas.h"
#include "chart/chart_series.h"
#include "chart/export_file.h"
#include "core/analysis/long_memory/long_memory_table.h"

namespace krv {

// What the long-memory window's chart shows.
enum class LongMemoryChartKind {
  Fluctuation = 0,   // DFA-1 and DFA-2: log F(s) against log s with their fitted lines
  Periodogram = 1,   // GPH: log I_j against log(4 sin^2(lambda_j / 2)) with the fitted line
};

// One series of points and its fitted line y = Intercept + Slope x over the points' x range.
struct LongMemoryChartSeries {
  std::vector<ChartPoint> Points;
  double Intercept = 0, Slope = 0;
  RgbColour Colour = Rgb(0x0000FF);
  std::string Label;  // for the legend, "DFA-1 (H = 0.52)"
};

// The chart in data units: the painter maps x from XMin to XMax and y from YMin to YMax (the
// points' range with a twentieth of margin), sweeps the grid at XGridStep and YGridStep (about
// ten lines each) and labels both axes with two decimals.
struct LongMemoryChart {
  LongMemoryChartKind Kind = LongMemoryChartKind::Fluctuation;
  std::string XCaption, YCaption;
  double XMin = 0, XMax = 1, YMin = 0, YMax = 1;
  double XGridStep = 0.1, YGridStep = 0.1;
  std::vector<LongMemoryChartSeries> Series;
};

// The chart of `table` of that kind.
LongMemoryChart BuildLongMemoryChart(const LongMemoryTable& table, LongMemoryChartKind kind);

// "long_memory.prn": for the fluctuation function the header "order  log(s)  log(F)  fit" and
// one line per box size of DFA-1, then of DFA-2 (order 1 or 2, natural logarithms, the fitted
// line at log s); for the periodogram "log(4sin^2(lambda/2))  log(I)  fit" and one line per
// ordinate used.
ExportFile BuildLongMemoryExport(const LongMemoryTable& table, LongMemoryChartKind kind);

}  // namespace krv
