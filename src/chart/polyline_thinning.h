#pragma once

#include <algorithm>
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

}  // namespace krv
