#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/canvas.h"
#include "core/data/calendar_date.h"

namespace krv {

// What the graph window draws: one to three series of y values against an evenly spaced x
// axis, x of point j being XStart + j * XStep.
struct GraphChart {
  std::string Title;
  std::string XCaption;
  std::string YCaption;
  std::vector<std::vector<double>> Series;  // 1 to 3 series of equal length
  double XStep = 1;
  double XStart = 0;
  double GridX = -10;  // grid spacing requests: a spacing, or -m for a tenth ... of the range
  double GridY = -10;
  bool LogX = false;  // the x axis shows log10 of x
  bool LogY = false;  // the y values are stored as their log10 (only the caption shows it)
  // The date of each point when the series has dates: the x labels then show the date of the
  // point whose index is the integer part of their grid line's index, yyyy-mm-dd; the axis stays
  // the index.
  std::vector<CalendarDate> XDates;
  // The time of day of each point, in seconds after midnight, when the series has times; a
  // series that spans less than kTimeLabelSpanDays then labels its x axis "mm-dd hh:mm".
  std::vector<std::int32_t> XTimes;
};

// The span below which a series with times of day labels them on its x axis, in days.
inline constexpr int kTimeLabelSpanDays = 3;

// The x label of the point `index` of a dated chart: "yyyy-mm-dd", or "mm-dd hh:mm" when the
// chart has times and spans less than kTimeLabelSpanDays.
std::string GraphDateLabel(const GraphChart& chart, std::size_t index);

// The line colour of series i: dark grey-blue, blue, green, aqua, purple, olive, grey, lime,
// yellow, maroon.
RgbColour GraphSeriesColour(int series);

// The outer size of a new graph window, and the client size its chart images are drawn at: the
// outer size less a 4-pixel sizeable border on each side and a 19-pixel caption bar.
inline constexpr int kGraphOuterWidth = 581;
inline constexpr int kGraphOuterHeight = 202;
inline constexpr int kGraphClientWidth = kGraphOuterWidth - 8;
inline constexpr int kGraphClientHeight = kGraphOuterHeight - 27;

// The smallest outer size of a graph window: the one at which the plot area reaches its least
// size, 200 by 100 pixels, where the y labels of its ten grid steps still stand apart and the
// x labels and caption fit below it. A smaller window would cut the chart.
inline constexpr int kGraphMinimumOuterWidth = 306;
inline constexpr int kGraphMinimumOuterHeight = 196;

// The plot area for a window of the given outer size: left 88, top 28, width = outer width -
// 106 but at least 200, height = outer height - 96 but at least 100 (right and bottom exclusive).
Rect GraphPlotShape(int outerWidth, int outerHeight);

// The grid spacings a paint found for the requests; the window keeps them as its requests so
// later paints keep the spacing of the first.
struct GraphSpacings {
  double GridX = 0;
  double GridY = 0;
  bool TitleCut = false;  // the title was too wide for the window and shows its start and "…"
};

// Draws the chart on the plot shape: the title (cut with "…" where it is wider than the plot
// and 6 pixels either side), the captions, white plot area, silver grid with labels (x: integer
// part, or the date of that point, y: cut to two decimals, with more decimals where two lines
// would read the same, DistinctLabels), the series as polylines. Values that are not
// finite are left out of the ranges and break the series' lines; an empty y range is drawn as
// -0.1 .. 0.1.
GraphSpacings PaintGraph(Canvas& canvas, const GraphChart& chart, const Rect& shape);

}  // namespace krv
