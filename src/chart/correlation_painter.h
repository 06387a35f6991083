#pragma once

#include "chart/canvas.h"
#include "chart/correlation_chart_data.h"

namespace krv {

// The partial correlation window's client area and chart frame, laid out like the other
// analysis windows.
inline constexpr int kCorrelationClientWidth = 757;
inline constexpr int kCorrelationClientHeight = 535;
inline constexpr Rect kCorrelationBevel{192, 25, 192 + 561, 25 + 454};

// The brown of the correlation series: red 128, green 64, blue 0.
inline constexpr RgbColour kCorrelationColour = Rgb(0x804000);

// Draws the chart in the frame: the caption "lag", a left margin sized from the y labels
// measured in 12-point "Arial CE", the grid (x every G lags labelled with whole lags, y every
// tenth of the span labelled with LabelDecimals decimals) in "Courier New CE", the blue band
// lines at -h and +h, and the points as dots and/or a line as the settings choose.
void PaintCorrelationChart(Canvas& canvas, const CorrelationChart& chart,
                           const CorrelationSettings& settings);

}  // namespace krv
