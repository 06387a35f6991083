#pragma once

#include "chart/canvas.h"
#include "chart/volatility_chart_data.h"

namespace krv {

// The fine and coarse volatility window's client area and chart frame, laid out like the
// other analysis windows.
inline constexpr int kVolatilityClientWidth = 757;
inline constexpr int kVolatilityClientHeight = 535;
inline constexpr Rect kVolatilityBevel{192, 25, 192 + 561, 25 + 454};

// The red-brown of the difference curve.
inline constexpr RgbColour kVolatilityDifferenceColour = Rgb(0x953739);

// Draws the chart in the frame with a 40-pixel left margin: captions "lag" and "correlation",
// the grid (x lines every 10 lags, y lines every 0.2 labelled in tenths), the correlation
// curve (black, blue dots of radius 2), the difference curve (RGB 149, 55, 57, green dots of
// radius 1), the grey band at -+1.96 / sqrt(K) and, for a series without variance, the red
// message on white.
void PaintVolatilityChart(Canvas& canvas, const VolatilityChart& chart);

}  // namespace krv
