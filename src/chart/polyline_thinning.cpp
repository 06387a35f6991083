#include "chart/polyline_thinning.h"

#include <bit>
#include <cstdint>

namespace krv {
namespace {

struct RunExtremes {
  double Smallest;
  double Largest;
  bool Finite;
};

// The smallest and largest of a non-empty run, and whether every value is finite (its exponent
// bits not all ones). Eight independent lanes keep the compares from waiting on each other, and
// the loop has no branch, so it runs at the speed of memory on ten million values.
RunExtremes ExtremesOf(std::span<const double> run) {
  constexpr std::uint64_t kExponent = 0x7FF0000000000000u;
  constexpr std::size_t kLanes = 8;
  double smallest[kLanes], largest[kLanes];
  std::uint64_t notFinite[kLanes] = {};
  for (std::size_t lane = 0; lane < kLanes; ++lane) smallest[lane] = largest[lane] = run[0];
  std::size_t i = 0;
  for (; i + kLanes <= run.size(); i += kLanes) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const double v = run[i + lane];
      smallest[lane] = v < smallest[lane] ? v : smallest[lane];
      largest[lane] = v > largest[lane] ? v : largest[lane];
      notFinite[lane] |= ((std::bit_cast<std::uint64_t>(v) & kExponent) == kExponent ? 1u : 0u);
    }
  }
  for (; i < run.size(); ++i) {
    const double v = run[i];
    smallest[0] = v < smallest[0] ? v : smallest[0];
    largest[0] = v > largest[0] ? v : largest[0];
    notFinite[0] |= ((std::bit_cast<std::uint64_t>(v) & kExponent) == kExponent ? 1u : 0u);
  }
  RunExtremes extremes{smallest[0], largest[0], true};
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    extremes.Smallest = std::min(extremes.Smallest, smallest[lane]);
    extremes.Largest = std::max(extremes.Largest, largest[lane]);
    extremes.Finite = extremes.Finite && notFinite[lane] == 0;
  }
  return extremes;
}

}  // namespace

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

std::vector<ColumnRun> FindColumnRuns(std::span<const double> values,
                                      const std::function<int(std::size_t)>& columnOf) {
  std::vector<ColumnRun> runs;
  std::size_t start = 0;
  while (start < values.size()) {
    const int column = columnOf(start);
    // The run's end: the first index past start in a later column, by doubling then bisection.
    std::size_t inside = start;          // last index known to be in the column
    std::size_t beyond = values.size();  // first index known to be past it (or the end)
    for (std::size_t step = 1; inside + step < values.size(); step *= 2) {
      if (columnOf(inside + step) != column) {
        beyond = inside + step;
        break;
      }
      inside += step;
    }
    while (beyond - inside > 1) {
      const std::size_t middle = inside + (beyond - inside) / 2;
      if (columnOf(middle) == column)
        inside = middle;
      else
        beyond = middle;
    }
    const RunExtremes extremes = ExtremesOf(values.subspan(start, beyond - start));
    if (!extremes.Finite) return {};
    const double smallest = extremes.Smallest;
    const double largest = extremes.Largest;
    runs.push_back({column, values[start], values[beyond - 1], smallest, largest});
    start = beyond;
  }
  return runs;
}

std::vector<Point> ThinColumnRuns(std::span<const ColumnRun> runs,
                                  const std::function<int(double)>& rowOf) {
  std::vector<Point> thinned;
  thinned.reserve(4 * runs.size());
  for (const ColumnRun& run : runs) {
    // The largest value lies highest on the canvas, at the smallest row: ThinPolyline's order of
    // first, highest, lowest, last.
    const Point points[] = {{run.Column, rowOf(run.First)},
                            {run.Column, rowOf(run.Largest)},
                            {run.Column, rowOf(run.Smallest)},
                            {run.Column, rowOf(run.Last)}};
    for (const Point& point : points) {
      if (thinned.empty() || !(thinned.back() == point)) thinned.push_back(point);
    }
  }
  return thinned;
}

}  // namespace krv
