#pragma once

#include <vector>

#include "chart/chart_series.h"
#include "chart/export_file.h"
#include "core/analysis/interpretation.h"
#include "core/analysis/variogram.h"

namespace krv {

// The settings of the variogram window, its controls' state.
struct VariogramSettings {
  Interpretation DataInterpretation = Interpretation::AbsoluteReturn;
  int GridStep = 2;        // g_x, lags between vertical grid lines ("Grid x")
  int Range = 1;           // R, the largest lag shown ("Range")
  GraphKind GraphType = GraphKind::PointsAndLine;
  int SmoothingPosition = 50;  // "Line fitting", 0 ("exact") .. 95 ("smooth")
  int DotRadius = 2;       // 1 "Small", 2 "Big"
  bool ReferenceLine = true;
};

// The two scroll bars of the window for Q quotes. "Grid x": minimum 5, maximum floor(0.1 Q),
// position floor(Q / 30) held in range. "Range" works in reverse, R = Max + Min - Position:
// minimum floor(Q / 30), maximum floor(0.1 Q), position floor(Max - 0.05 Q + Min) held in range,
// so R starts near 0.05 Q (Q = 1000: 33 .. 100, position 83, R = 50).
// Short series: below 50 quotes floor(0.1 Q) falls under 5, and below 30 floor(Q / 30) is 0. The
// "Grid x" minimum is then lowered to floor(0.1 Q), and the "Range" minimum is never below 1, so
// both bars keep Min <= Max and R >= 1 (Q = 20: grid 2, R from 1 to 2).
struct VariogramScrollBars {
  ScrollRange Grid;
  ScrollRange Range;
};
VariogramScrollBars VariogramScrollBarsFor(int quoteCount);

// The window's settings as it opens on Q quotes: absolute returns, g_x and R from the scroll bars,
// points and line, line fitting 50, big dots, reference line on.
VariogramSettings DefaultVariogramSettings(int quoteCount);

// Everything the variogram chart shows, in data units. The painter maps it with the plot mapping
// (x from XMin to XMax, y from YMin to YMax, clamped), sweeps the grid at XGridStep and YGridStep,
// labels x with the integer part of the sweep value and y with TruncateToDecimals(v,
// LabelDecimals), draws the reference line at ReferenceLevel from x = 1 to x = R when the setting
// asks for it, and for each point: with a line, SmoothPixelLine over the truncated pixel y of
// all points with SmoothingWeight; with dots, a circle of the dot radius after the line
// segment of the same point.
struct VariogramChart {
  double XMin = 1;           // lag 1
  double XMax = 1;           // lag R
  double YMin = -0.1;        // smallest V[k], k = 1 .. R; -0.1 when all are equal
  double YMax = 0.1;         // largest V[k], k = 1 .. R; 0.1 when all are equal
  double XGridStep = 2;      // g_x
  double YGridStep = 0.02;   // (YMax - YMin) / 10
  int LabelDecimals = 0;     // of the y labels, from YMax
  double ReferenceLevel = 1; // v = 1
  std::vector<ChartPoint> Points;  // (k, V[k]) for k = 1 .. R
};

// The chart of `variogram` for the largest lag `range` (held within 1 .. MaxLag) and the grid
// step `gridStep` (at least 1).
VariogramChart BuildVariogramChart(const Variogram& variogram, int range, int gridStep);

// "variogram.prn": the header "lag  V  reference_line", then for k = 1 .. R the line k, V[k], 1
// (the reference value, whether the line is shown or not). `range` is held as above.
ExportFile BuildVariogramExport(const Variogram& variogram, int range);

}  // namespace krv
