#pragma once

#include <string>
#include <vector>

#include "chart/chart_series.h"
#include "chart/export_file.h"
#include "core/result.h"
#include "core/analysis/volatility_analysis.h"

namespace krv {

// The message drawn on the chart (and printed by the batch front) when a volatility series has
// no variance.
inline constexpr const char* kInsufficientVolatilityMessage =
    "Unfortunately, insufficient lenght of data...";

// Everything the fine and coarse volatility chart shows, in data units. The painter sweeps x at
// XGridStep (lines at -20, -10, 0, 10, 20; labels: the integer part of the sweep value) and y at
// YGridStep (labels: TruncateToDecimals(v, LabelDecimals)), draws the band as grey lines at
// -Band and +Band from x = -20 to 20, the correlation curve (black line, blue dots of radius 2)
// and the difference curve (line in RGB 149, 55, 57, green dots of radius 1), and, when
// Insufficient, the red Message 10 pixels right of x = XMin and 10 pixels below y = YMax.
struct VolatilityChart {
  double XMin = -MaxVolatilityLag;
  double XMax = MaxVolatilityLag;
  double YMin = -0.1;  // smallest of -h, +h, L[0 .. 40] and D[1 .. 20]; -0.1 when all are equal
  double YMax = 0.1;   // largest of the same; 0.1 when all are equal
  double XGridStep = 10;
  double YGridStep = 0.2;
  int LabelDecimals = 1;  // tenths
  double Band = 0;        // h = 1.96 / sqrt(K)
  std::vector<ChartPoint> Correlations;  // (k, L[20 + k]), k = -20 .. 20
  std::vector<ChartPoint> Differences;   // (k, D[k]), k = 0 .. 20
  bool Insufficient = false;
  std::string Message;  // kInsufficientVolatilityMessage when Insufficient, else empty
};

// The chart of a computed analysis.
VolatilityChart BuildVolatilityChart(const VolatilityAnalysis& analysis);

// "fine_coarse_volatilities.prn": the header "lag  lower_ci upper_ci correlation difference",
// then 41 lines for lag k = -20 .. 20: k, -h, h, L[20 + k], and for k >= 0 also D[k] (four fields
// on the lines of negative lags, five on the others). No file when the analysis is Insufficient:
// an error carrying kInsufficientVolatilityMessage.
Result<ExportFile> BuildVolatilityExport(const VolatilityAnalysis& analysis);

}  // namespace krv
