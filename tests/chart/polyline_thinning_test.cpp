#include "chart/polyline_thinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace krv {
namespace {

// The pixels a one-pixel pen sets for the polyline when every segment is drawn with both ends,
// for lines that are vertical or cross columns (a simple DDA, enough to compare two polylines
// that share their diagonal segments).
std::set<std::pair<int, int>> Pixels(const std::vector<Point>& points) {
  std::set<std::pair<int, int>> pixels;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point a = points[i == 0 ? 0 : i - 1];
    const Point b = points[i];
    const int steps = std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
    for (int s = 0; s <= steps; ++s) {
      const double t = steps == 0 ? 0 : static_cast<double>(s) / steps;
      pixels.emplace(a.X + static_cast<int>(std::lround((b.X - a.X) * t)),
                     a.Y + static_cast<int>(std::lround((b.Y - a.Y) * t)));
    }
  }
  return pixels;
}

TEST(ThinPolyline, KeepsEveryPixelWithFewerPoints) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    std::size_t mostPoints;
  };
  std::vector<Point> dense;
  for (int i = 0; i < 1000; ++i) dense.push_back({i / 100, (i * 37) % 23});
  const Case cases[] = {
      {"one point", {{3, 4}}, 1},
      {"one column", {{5, 1}, {5, 9}, {5, 0}, {5, 4}}, 4},
      {"repeated point", {{2, 2}, {2, 2}, {2, 2}}, 1},
      {"one point per column", {{0, 0}, {1, 5}, {2, 1}, {3, 3}}, 4},
      {"ten columns of a hundred points", dense, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Point> thinned = ThinPolyline(c.points);
    EXPECT_LE(thinned.size(), c.mostPoints);
    EXPECT_EQ(thinned.front(), c.points.front());
    EXPECT_EQ(thinned.back(), c.points.back());
    EXPECT_EQ(Pixels(thinned), Pixels(c.points));
  }
}

}  // namespace
}  // namespace krv
