#pragma once

#include "chart/canvas.h"
#include "chart/rs_chart_data.h"

namespace krv {

// The R/S analysis window's client area and its two chart frames: the log plot above, the H plot
// below.
inline constexpr int kRsClientWidth = 758;
inline constexpr int kRsClientHeight = 530;
inline constexpr Rect kRsLogPlotBevel{215, 24, 215 + 537, 24 + 310};
inline constexpr Rect kRsHPlotBevel{215, 350, 215 + 539, 350 + 50};

inline constexpr RgbColour kRsMainColour = Rgb(0x004080);       // dark blue: the chart
inline constexpr RgbColour kRsReferenceColour = Rgb(0x800000);  // maroon: E(R/S)
inline constexpr RgbColour kRsDifferenceColour = Rgb(0x008080);  // teal: the H plot's step line

// Draws both charts with the x grid step `gridStep` (log10 units, "Grid x" position * 0.01).
// The log plot: a 40-pixel left margin, captions, the grid (x lines labelled with the value cut
// to two decimals and the length floor(10^v), y lines every YGridStep), the maroon reference
// polyline, the dark blue main polyline with a blue circle of radius 3 at every segment
// boundary. The H plot: light rose area, light green band of -+sqrt(1/N), silver grid and zero
// line, the teal step line of the differences. An uncalculated analysis (no lengths) draws only
// the frames.
void PaintRsCharts(Canvas& canvas, const RsLogPlotData& logPlot, const RsHPlotData& hPlot,
                   double gridStep);

}  // namespace krv
