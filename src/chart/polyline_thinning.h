#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "chart/canvas.h"

namespace krv {

// A shorter polyline that sets exactly the same pixels as `points` when every segment is drawn
// with both of its end pixels (a one-pixel pen): within each run of consecutive points in one
// pixel column, the segments are vertical and cover the column from the run's lowest to its
// highest point, so the run is replaced by its first point, its extremes and its last point.
// A long series drawn on a few hundred columns shrinks to about four points per column.
std::vector<Point> ThinPolyline(std::span<const Point> points);

// One pixel column's run of consecutive values: the column, and the run's first, last, smallest
// and largest value.
struct ColumnRun {
  int Column = 0;
  double First = 0;
  double Last = 0;
  double Smallest = 0;
  double Largest = 0;
};

// The runs of `values` by pixel column, columnOf(j) being the column of values[j] and never
// decreasing with j: each run's end is found by doubling and bisection, so a series of ten
// million values costs one pass of compares and a few thousand calls of columnOf. Nothing when
// a value is not finite (the caller then draws point by point, breaking the line at the gap).
std::vector<ColumnRun> FindColumnRuns(std::span<const double> values,
                                      const std::function<int(std::size_t)>& columnOf);

// What ThinPolyline returns for the points (columnOf(j), rowOf(values[j])) whose runs are
// `runs`: rowOf must not increase with the value (a y axis pointing down), so each run's
// extremes are its largest and smallest values, and only four values per column are mapped.
std::vector<Point> ThinColumnRuns(std::span<const ColumnRun> runs,
                                  const std::function<int(double)>& rowOf);

}  // namespace krv
