#pragma once

#include <span>
#include <vector>

namespace krv {

// One point of a chart's series in data units.
struct ChartPoint {
  double X = 0;
  double Y = 0;
};

// How an analysis window draws a series: the item index of its " Graph type  " group
// ("Scatterplot", "Line", "Scatterplot & line").
enum class GraphKind { Points = 0, Line = 1, PointsAndLine = 2 };

inline bool DrawsPoints(GraphKind type) { return type != GraphKind::Line; }
inline bool DrawsLine(GraphKind type) { return type != GraphKind::Points; }

// The y range a chart draws its values in: from the smallest to the largest finite value taken,
// or -0.1 .. 0.1 when no finite value was taken or all were equal.
class FiniteRange {
 public:
  // Widens the range to v; a value that is not finite is passed over.
  void Take(double v);
  double Low() const { return Spread() ? low_ : -0.1; }
  double High() const { return Spread() ? high_ : 0.1; }

 private:
  bool Spread() const { return found_ && low_ != high_; }

  double low_ = 0;
  double high_ = 0;
  bool found_ = false;
};

// A scroll bar's minimum, maximum and position, as a window sets it up.
struct ScrollRange {
  int Min = 0;
  int Max = 0;
  int Position = 0;
};

// The maximum of a "Grid x" bar on a log10 axis of lengths up to length / 2 (the bar's position
// / 100 is the grid step in log10 units): floor(100 log10(length / 2)), but at least `minimum`,
// which is also what a length of 0 or less gives.
int LogGridMaximum(int length, int minimum);

// `position` held within [range.Min, range.Max].
int HoldInRange(const ScrollRange& range, int position);

// The value a reversed bar shows at `position` (held in range first): Max + Min - position, so
// the thumb at Min gives Max and the thumb at Max gives Min.
int ReversedValue(const ScrollRange& range, int position);

// The smoothed line of the "Line fitting" scroll bars, worked out in pixels. `pixelY` are the
// y pixel positions of the series' points, each already truncated to an integer as the points are
// drawn. The first vertex is the first point itself; each further vertex i carries
//   s_i = weight * s_{i-1} + (1 - weight) * pixelY[i]
// as a real number and is drawn at s_i truncated toward zero, with the x pixel of point i. The
// painter moves to (x_0, result[0]) and draws lines to (x_i, result[i]). A weight of 0 joins the
// points exactly; a weight near 1 lags behind them and flattens the line.
std::vector<int> SmoothPixelLine(std::span<const int> pixelY, double weight);

// The weight of SmoothPixelLine set by a "Line fitting" bar at `position` (0 .. 99): position / 100,
// the double nearest to it (0.07 for 7), for every chart that smooths its line.
double SmoothingWeight(int position);

// The label-precision rule of every chart: the number of decimals d labels keep,
// 10^d = 10^(3 - trunc(log10 |maximum|)), but at least 1, so about four significant digits of
// the axis's largest value: 3 decimals for a maximum above 0.1 and below 10 (the logarithm
// truncates toward zero), 4 for one above 0.01 up to 0.1, 1 for 250, 0 for 12000. A zero or
// non-finite maximum gives 0; d stays below 300 so 10^d is finite. A label reads
// trunc(v * 10^d) / 10^d.
int LabelDecimals(double maximum);

// trunc(v * 10^decimals) / 10^decimals: the value a label shows. A product beyond the double
// range leaves v untruncated.
double TruncateToDecimals(double v, int decimals);

}  // namespace krv
