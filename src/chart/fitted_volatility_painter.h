#pragma once

#include "chart/canvas.h"
#include "chart/fitted_volatility_chart_data.h"

namespace krv {

// The line colours of the fitted volatility chart: the absolute returns in silver-grey, the
// fitted standard deviation in blue, the forecast in red.
inline constexpr RgbColour kAbsoluteReturnColour = Rgb(0xA0A0A0);
inline constexpr RgbColour kFittedDeviationColour = Rgb(0x0000FF);
inline constexpr RgbColour kForecastColour = Rgb(0xFF0000);

// The fit details window's client area and the frame of its chart.
inline constexpr int kFitDetailsClientWidth = 1060;
inline constexpr int kFitDetailsClientHeight = 600;
inline constexpr Rect kFitDetailsBevel{16, 246, 16 + 1028, 246 + 310};

// The width of the recent plot at the right of the frame and the gap before it.
inline constexpr int kRecentPlotWidth = 150;
inline constexpr int kRecentPlotGap = 40;

// Draws the chart in the frame `bevel`: captions "t" and "volatility", a left inset sized from
// the y labels, the sample plot and, with a forecast, the recent plot of kRecentPlotWidth pixels
// at the right, each with its grid (x labelled with whole steps, y cut to the chart's decimals,
// labelled on the left only); in each plot |r_t|, sqrt(h_t) and the forecast as lines, in the
// recent plot a dashed grey line at the last return; a legend naming the lines in their colours
// at the sample plot's top right.
void PaintFittedVolatilityChart(Canvas& canvas, const FittedVolatilityChart& chart,
                                const Rect& bevel);

}  // namespace krv
