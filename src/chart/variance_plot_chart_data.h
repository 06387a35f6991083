#pragma once

#include <string>
#include <vector>

#include "chart/export_file.h"
#include "core/analysis/variance_plot.h"

namespace krv {

// The two scroll bars of the variance plot window as set up for Q quotes.
// Grid x: the x grid step in log10 units is position * 0.01; minimum 12, maximum
// floor(100 log10(Q/2)), position 200 clamped to the maximum.
// Range: minimum 10, maximum floor(Q/2), position floor(maximum - 0.2 Q + minimum) clamped; the
// largest block size shown is R = maximum + minimum - position (about 0.2 Q).
struct VarianceScrollBars {
  int GridMinimum = 12, GridMaximum = 12, GridPosition = 200;
  int RangeMinimum = 10, RangeMaximum = 10, RangePosition = 10;
  // The block-size range R that a Range position stands for.
  int RangeAt(int position) const { return RangeMaximum + RangeMinimum - position; }
};
VarianceScrollBars VarianceScrollBarsFor(int quoteCount);

// One dot: block size m at (log10 m, Y[m]).
struct VarianceDot {
  int BlockSize = 0;
  double X = 0;
  double Y = 0;
};

// The numbers behind the variance plot for block sizes 2 .. R, in world coordinates
// (x = log10 m, y = log10 VAR[m]). A painter maps [XMin, XMax] x [YMin, YMax] onto the plot area
// with a clamping PlotMapping, draws the x grid at multiples of the "Grid x" step (label: the
// block size floor(10^v), 14 pixels below the plot, skipped when it would come within 4 pixels of
// the previous label) and the y grid at multiples of YGridStep (label floor(100 v) * 0.01,
// truncated toward zero, ending 3 pixels left of the plot); when HasReferenceLine, a grey
// RGB(128, 128, 128) segment from (LineStartX, LineStartY) to (LineEndX, LineEndY); then for
// every dot a black circle of the chosen radius (1 small, 2 big) filled with the window colour.
struct VariancePlotChartData {
  std::string XTitle = "sample size";
  std::string YTitle = "log10(variance)";
  int Range = 0;              // R, the largest block size shown
  double XMin = 0, XMax = 0;  // log10 2 .. log10 R
  double YMin = 0, YMax = 0;  // least and greatest Y[m], m = 2 .. R; -0.1 .. 0.1 when equal
  double YGridStep = 0.2;
  std::vector<VarianceDot> Dots;  // m = 2 .. R

  // The reference line y = Intercept - x (slope -1, H = 0.5), for the return interpretations.
  // Its drawn start is found from x = log10 2 stepping right by 1/100 of the x range until
  // Intercept - x <= YMax, its end from x = log10 R stepping left until Intercept - x >= YMin.
  bool HasReferenceLine = false;
  double Intercept = 0;
  double LineStartX = 0, LineStartY = 0, LineEndX = 0, LineEndY = 0;
  // L(m) of the line through the drawn end points, for m = 2 .. R (the export's third column).
  std::vector<double> ReferenceValues;
};

// The chart for block sizes 2 .. range; `range` is clamped to 2 .. floor(Q/2).
VariancePlotChartData BuildVariancePlotChart(const VariancePlot& plot, int range);

// "variance_plot.prn": "log10(sample_size)  log10(variance)" and a line log10 m, Y[m] per dot for
// the quote interpretation; for the return interpretations the header adds "  reference_line"
// and every line adds L(m).
ExportFile BuildVariancePlotExport(const VariancePlotChartData& chart);

}  // namespace krv
