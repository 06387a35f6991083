#pragma once

#include "chart/canvas.h"
#include "chart/variance_plot_chart_data.h"

namespace krv {

// The variance plot window's client area and chart frame.
inline constexpr int kVariancePlotClientWidth = 757;
inline constexpr int kVariancePlotClientHeight = 535;
inline constexpr Rect kVariancePlotBevel{192, 25, 192 + 561, 25 + 454};

inline constexpr RgbColour kVarianceReferenceColour = Rgb(0x808080);

// Draws the plot in the frame with a 40-pixel left margin and the x grid step `gridStep`
// (log10 units): captions, the grid (x lines labelled with the block size floor(10^v), y lines
// every YGridStep cut to two decimals), the grey reference line of slope -1 when the chart has
// one, and a black circle of `dotRadius` (1 small, 2 big) filled with the face colour per block
// size.
void PaintVariancePlot(Canvas& canvas, const VariancePlotChartData& chart, double gridStep,
                       int dotRadius);

}  // namespace krv
