#pragma once

#include "chart/canvas.h"
#include "chart/variogram_chart_data.h"

namespace krv {

// The variogram window's client area and chart frame.
inline constexpr int kVariogramClientWidth = 759;
inline constexpr int kVariogramClientHeight = 535;
inline constexpr Rect kVariogramBevel{196, 25, 196 + 549, 25 + 448};

// The grey of the fitted line, RGB 136, 136, 136.
inline constexpr RgbColour kVariogramLineColour = Rgb(0x888888);

// Draws the chart in the frame: a left inset sized from the y labels measured in 12-point
// Arial, captions "lag" and "V", the grid (x every g_x lags labelled with whole lags, y every
// tenth of the range), the blue reference line at v = 1 when it is on, then per lag the
// smoothed grey line and the dot, as the settings choose.
void PaintVariogramChart(Canvas& canvas, const VariogramChart& chart,
                         const VariogramSettings& settings);

}  // namespace krv
