#pragma once

#include "chart/canvas.h"
#include "chart/fitted_volatility_chart_data.h"
#include "chart/grid_sweep.h"

namespace krv {

// The line colours of the fitted volatility chart: the absolute returns in grey, the fitted
// standard deviation in blue, the forecast in red. Each names its line in the legend on white,
// so each keeps a contrast of at least 3:1 against white (the grey 3.2:1).
inline constexpr RgbColour kAbsoluteReturnColour = Rgb(0x909090);
inline constexpr RgbColour kFittedDeviationColour = Rgb(0x0000FF);
inline constexpr RgbColour kForecastColour = Rgb(0xFF0000);
inline constexpr RgbColour kValueAtRisk1Colour = Rgb(0x800080);
inline constexpr RgbColour kValueAtRisk5Colour = Rgb(0xC06000);

// The fit details window's client area and the frame of its chart.
inline constexpr int kFitDetailsClientWidth = 1060;
inline constexpr int kFitDetailsClientHeight = 600;
inline constexpr Rect kFitDetailsBevel{16, 246, 16 + 1028, 246 + 310};

// The width of the recent plot at the right of the frame and the gap before it.
inline constexpr int kRecentPlotWidth = 150;
inline constexpr int kRecentPlotGap = 40;

// The x label of a grid line at x: the integer part of x, or, when the chart has dates, the date
// of the quote the return at x ends at, and "+k" for the k-th step of the forecast. The label
// refers to `chart`, which must outlive it.
LabelText FittedVolatilityXLabel(const FittedVolatilityChart& chart);

// Draws the chart in the frame `bevel`: captions "t" and "volatility", a left inset sized from
// the y labels, the sample plot and, with a forecast, the recent plot of kRecentPlotWidth pixels
// at the right, each with its grid (x labelled with whole steps or dates, y cut to the chart's
// decimals, labelled on the left only); in each plot |r_t|, sqrt(h_t) and the forecast as lines, in the
// recent plot a dashed grey line at the last return; a legend naming the lines in their colours
// at the sample plot's top right.
void PaintFittedVolatilityChart(Canvas& canvas, const FittedVolatilityChart& chart,
                                const Rect& bevel);

}  // namespace krv
