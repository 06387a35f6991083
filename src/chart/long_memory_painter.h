#pragma once

#include "chart/canvas.h"
#include "chart/long_memory_chart_data.h"

namespace krv {

// The long-memory window's client area and chart frame.
inline constexpr int kLongMemoryClientWidth = 900;
inline constexpr int kLongMemoryClientHeight = 600;
inline constexpr Rect kLongMemoryBevel{196, 216, 196 + 690, 216 + 336};

// Draws the chart in the frame: captions, the grid labelled with two decimals, each series'
// points as small dots and its fitted line in its colour over the points' x range, and a legend
// line per series at the plot's top left.
void PaintLongMemoryChart(Canvas& canvas, const LongMemoryChart& chart);

}  // namespace krv
