/*
 * Shortens a pixel polyline in one forward pass, keeping up to four points of each run that shares
 * a column.
 */
#include "chart/polyline_thinning.h"

namespace krv {

std::vector<Point> ThinPolyline(std::span<const Point> points) {
  std::vector<Point> thinned;
  thinned.reserve(std::min<std::size_t>(points.size(), 4096));
  std::size_t start = 0;
  while (start < points.size()) {
    // The run of points in the column of points[start].
    std::size_t end = start + 1;
    std::size_t lowest = start;
    std::size_t highest = start;
    while (end < points.size() && points[end].X == points[start].X) {
      if (points[end].Y < points[lowest].Y) lowest = end;
      if (points[end].Y > points[highest].Y) highest = end;
      ++end;
    }
    const std::size_t last = end - 1;
    // Rows 5, 3, 9, 7, 4 in one column become 5, 3, 9, 4. The extremes go in this order wherever
    // they occur, as the vertical strokes cover the same pixels.
    for (const std::size_t i : {start, lowest, highest, last}) {
      if (thinned.empty() || !(thinned.back() == points[i])) thinned.push_back(points[i]);
    }
    start = end;
  }
  return thinned;
}

}  // namespace krv
