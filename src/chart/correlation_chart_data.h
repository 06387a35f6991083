#pragma once

#include <span>
#include <string>
#include <vector>

#include "chart/chart_series.h"
#include "chart/export_file.h"
#include "core/analysis/correlation_analysis.h"

namespace krv {

// The settings of the partial correlation window that only change what is drawn. The
// interpretation and the choice live in CorrelationAnalysis.
struct CorrelationSettings {
  int GridStep = 100;      // G, lags between vertical grid lines ("Grid x")
  int Range = 10;          // R, the number of lags shown, 0 .. R - 1 ("Range")
  GraphKind GraphType = GraphKind::Line;
  int DotRadius = 1;       // 1 "Small", 2 "Big"
  int SmoothingPosition = 0;  // "Line fitting", 0 ("exact") .. 70 ("smooth")
};

// The window's scroll bars for the analysis's common length m and current choice. "Grid x":
// Min 2, Max m, Position 100 held in range. "Range" works in reverse, R = Max + Min - Position:
// Min 10, Max the choice's LagCount, Position 10, so R starts at all lags. A choice's lag count is
// at least 10 for data sets of 20 quotes or more; below that Max is raised to Min.
struct CorrelationScrollBars {
  ScrollRange Grid;
  ScrollRange Range;
};
CorrelationScrollBars CorrelationScrollBarsFor(const CorrelationAnalysis& analysis);

// The settings as the window opens (or after a change of choice, with the range bar at its
// default position): G and R from the scroll bars, a line, small dots, no line fitting.
CorrelationSettings DefaultCorrelationSettings(const CorrelationAnalysis& analysis);

// Everything the partial correlation chart shows for the analysis's current choice, in data
// units. The painter sweeps x at XGridStep (labels: the integer part of the sweep value) and y at
// YGridStep (labels: TruncateToDecimals(v, LabelDecimals)), draws the band as two blue lines at
// -Band and +Band from x = XMin to XMax, and the points as dots and/or a line (SmoothPixelLine
// with SmoothingWeight over the truncated pixel y of the points).
struct CorrelationChart {
  double XMin = 0;
  double XMax = 10;         // R
  double YMin = -0.1;       // min(-h, the smallest value shown)
  double YMax = 0.1;        // max(h, the largest value shown)
  double XGridStep = 100;   // G
  double YGridStep = 0.02;  // (YMax - YMin) / 10
  int LabelDecimals = 3;    // of the y labels, from YMax
  double Band = 0;          // h
  // With the robust band: h_k for k = 0 .. R - 1 (CorrelationAnalysis::RobustBandHalfWidths), drawn as two
  // blue polylines at -h_k and +h_k from lag 1 on; empty for the i.i.d. band at +-Band.
  std::vector<double> BandByLag;
  std::vector<ChartPoint> Points;  // (k, rho[k]) for k = 0 .. R - 1
  double LagZeroValue = 0;  // rho[0], shown after "correlation = "
  std::string Title;        // "Autocorrelation" or "Lagged Correlation"
  // The lag chart beside the legend: the data set (1 or 2) named on its lower bar and on its
  // upper bar; data set 1 is purple, data set 2 teal.
  int LowerBarDataSet = 1;
  int UpperBarDataSet = 1;
};

// The chart of the analysis's current choice with R lags (held within 1 .. LagCount) and the
// grid step G (at least 1). Before ComputeCorrelations the points are those of an empty array:
// none, and the y range is the band's.
// `robustBand`, when not empty, holds the robust half-widths of every lag of the choice; the
// band and the y range are then taken from them (lag 1 on) instead of from h.
CorrelationChart BuildCorrelationChart(const CorrelationAnalysis& analysis, int range,
                                        int gridStep, std::span<const double> robustBand = {});

// "lagged_correlation.prn" for the current choice: the header "lag  autocorrelation  lower_ci
// upper_ci" ("1 -> 1", "2 -> 2") or "lag  lagged_correlation  lower_ci  upper_ci" (the other
// two), then for k = 0 .. R - 1 the line k, rho[k], -h, h. R is held as above. With
// `robustBand` the lines carry -h_k and h_k instead.
ExportFile BuildCorrelationExport(const CorrelationAnalysis& analysis, int range,
                                  std::span<const double> robustBand = {});

}  // namespace krv
