#pragma once

#include "chart/canvas.h"
#include "core/analysis/frequency_distribution.h"

namespace krv {

// The frequency distribution window's client area and its chart frame.
inline constexpr int kFrequencyDistributionClientWidth = 763;
inline constexpr int kFrequencyDistributionClientHeight = 527;
inline constexpr Rect kFrequencyDistributionBevel{192, 25, 192 + 561, 25 + 454};

// The item index of the " Histogram type " group.
enum class HistogramType { Bar = 0, Line = 1, BarAndLine = 2 };

// What the window's controls choose about the drawing.
struct HistogramView {
  HistogramType Type = HistogramType::Line;
  bool Dots = false;
};

// Draws the histogram in the frame: captions "value" and "number of observations", the count
// axis from 0 to the tallest count (-0.1 .. 0.1 when every count is 0) with a left margin sized
// from its labels measured in 12-point Arial, the x grid labelled with the section's value, the
// dashed zero line, the bars and/or the line with optional dots, and the zero line again on top.
void PaintFrequencyDistribution(Canvas& canvas, const FrequencyDistribution& histogram,
                                const HistogramView& view);

}  // namespace krv
