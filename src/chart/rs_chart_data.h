#pragma once

#include <string>
#include <vector>

#include "chart/export_file.h"
#include "core/analysis/rs_analysis.h"

namespace krv {

// What the upper chart of the R/S window shows.
enum class RsChartMode {
  LogRs = 1,      // log10 (R/S)_n with log10 E(R/S)_n as reference
  LogRatio = 2,   // log10 of (R/S)_n / E(R/S)_n, no reference drawn
  VAnalysis = 3,  // |V_n| = (R/S)_n / sqrt(n) with E(R/S)_n / sqrt(n) as reference
};

// The "Grid x" scroll bar of the R/S window: the x grid step in log10 units is position * 0.01.
// Minimum 30 (floor(100 log10 2)), maximum floor(100 log10(N/2)) but at least the minimum,
// position 46 at set-up, held within the bar.
struct RsGridScrollBar {
  int Minimum = 30;
  int Maximum = 30;
  int Position = 46;
};
RsGridScrollBar RsGridScrollBarFor(int analysedLength);

// One subperiod length n of the upper chart, for n = c_0 .. floor(N/2).
struct RsLengthPoint {
  int Length = 0;      // n
  double X = 0;        // log10 n
  double A = 0;        // the reference value A(n) of the mode (computed in every mode)
  double B = 0;        // the main value B(n) of the mode
  bool Valid = false;  // RescaledRanges[n] >= 0 (n divides N with at least two subperiods)
};

// A point of the upper chart in world coordinates.
struct RsWorldPoint {
  double X = 0;
  double Y = 0;
};

// The numbers behind the upper chart ("Log plot"), in world coordinates (x = log10 n). lg(v) is
// log10 |v| for v != 0 and 0 for v = 0. By mode, A(n) and B(n) are:
//   LogRs:     A = lg(ExpectedRescaledRanges[n]),          B = lg(RescaledRanges[n]),
//              y title "log(R/S)"
//   LogRatio:  A = lg(ExpectedRescaledRanges[n]) (hidden), B = lg(RatiosToExpected[n]),
//              y title "log(R/S / E(R/S))"
//   VAnalysis: A = ExpectedRescaledRanges[n] / sqrt(n),    B = |V[n]|, y title "V"
// A painter maps [XMin, XMax] x [YMin, YMax] onto the plot area with a clamping PlotMapping,
// draws the x grid at multiples of the "Grid x" step (labels: floor(100 v) * 0.01 at 2 pixels and
// the length floor(10^v) at 14 pixels below the plot) and the y grid at multiples of YGridStep
// (label floor(100 v) * 0.01, truncated toward zero), then, when DrawReference, the maroon
// RGB(128, 0, 0) polyline through (X, A) of every point of Lengths, then the dark blue
// RGB(0, 64, 128) polyline through (X, B) of the first point and every valid point after it,
// with an unfilled blue circle of radius 3 pixels around each of Boundaries.
struct RsLogPlotData {
  RsChartMode Mode = RsChartMode::LogRs;
  std::string XTitle = "log(n)";
  std::string YTitle;
  double XMin = 0, XMax = 0;  // log10 c_0 .. log10(N/2)
  double YMin = 0, YMax = 0;  // B(c_0), widened by every A (modes 1, 3) and every valid B;
                              // -0.1 .. 0.1 when empty
  double YGridStep = 0.2;
  bool DrawReference = true;              // false in LogRatio
  std::vector<RsLengthPoint> Lengths;    // n = c_0 .. floor(N/2), valid or not
  std::vector<RsWorldPoint> Boundaries;  // (log10 b, B(b)) of every boundary length
};

// One corner of the H plot's step line: the difference HDifferences[n] at x = log10 n, not clamped
// (the mapping clamps it to the plot's edge).
struct RsDifferencePoint {
  double X = 0;
  double Difference = 0;
};

// The numbers behind the lower chart ("H plot"), in world coordinates. A painter fills the area
// light rose RGB(255, 238, 238), draws the band -Band .. +Band in light green RGB(238, 255, 238)
// one pixel row at a time from the row of -Band up to the row just below +Band, the silver x grid
// at multiples of the "Grid x" step (no labels), the silver zero line y = 0 from ZeroLineXStart
// to ZeroLineXEnd, and the teal RGB(0, 128, 128) 2-pixel step line through Steps: from each
// corner horizontally to the next X, then vertically to the next Difference.
struct RsHPlotData {
  double XMin = 0, XMax = 0;              // as the upper chart
  double YMin = 0, YMax = 0;              // -2u .. 2u with u = sqrt(1/N); -0.01 .. 0.01 when empty
  double Band = 0;                        // u
  double ZeroLineXStart = 1;              // log10 10
  double ZeroLineXEnd = 0;                // log10(N/2)
  std::vector<RsDifferencePoint> Steps;  // c_0 and every valid n after it, up to floor(N/2)
};

// The upper chart of a calculated analysis in the given mode. Before the first calculation the
// chart is empty (no lengths, no boundaries; the window draws nothing).
RsLogPlotData BuildRsLogPlot(const RsResults& results, RsChartMode mode);

// The lower chart of a calculated analysis; empty before the first calculation.
RsHPlotData BuildRsHPlot(const RsResults& results);

// "rs.prn": the header of the mode, then for every n = c_0 .. floor(N/2) the line
// log10 n, A(n), B(n) (LogRatio: log10 n, B(n)), without B(n) where B(n) = 0 (the lengths that
// do not divide N). Rows only after the first calculation.
ExportFile BuildRsExport(const RsResults& results, RsChartMode mode);

// "h_plot.prn": header "log10(n)  h_plot  lower_ci  upper_ci", then for every n = c_0 ..
// floor(N/2) the line log10 n, h, -u, u, where h is HDifferences[n] clamped to -2u .. 2u for c_0
// and every valid n and repeats the last h written for the others. Rows only after the first
// calculation.
ExportFile BuildHPlotExport(const RsResults& results);

}  // namespace krv
