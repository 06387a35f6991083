#include "chart/polyline_thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "chart/chart_frame.h"
#include "chart/plot_mapping.h"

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

TEST(FindColumnRuns, FindsNothingWhenAValueIsNotFinite) {
  const double gaps[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
  for (const double gap : gaps) {
    std::vector<double> values(1000, 1.0);
    values[617] = gap;
    EXPECT_TRUE(FindColumnRuns(values, [](std::size_t j) { return static_cast<int>(j / 10); })
                    .empty());
  }
}

// Series drawn on a 475-pixel plot as the graph window maps them: the runs found by bisection over
// the values give exactly the points that thinning every mapped point gives.
TEST(ThinColumnRuns, GivesThePointsOfThinningEveryMappedPoint) {
  const auto walk = [](std::size_t count, unsigned seed) {
    std::vector<double> values;
    double level = 100;
    for (std::size_t i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      level += (static_cast<int>((seed >> 16) % 2001) - 1000) * 1e-3;
      values.push_back(level);
    }
    return values;
  };
  std::vector<double> spikes(200000, 5.0);
  spikes[12345] = 9;     // one point above everything, inside a column
  spikes[199999] = -3;   // the last point, below everything
  spikes[0] = 5.5;
  struct Case {
    const char* name;
    std::vector<double> values;
  };
  const Case cases[] = {{"one value", {3}},
                        {"two values", {1, 2}},
                        {"fewer values than columns", walk(300, 7)},
                        {"one value per column", walk(475, 3)},
                        {"a few per column", walk(3000, 11)},
                        {"a long walk", walk(200000, 5)},
                        {"a constant series", std::vector<double>(100000, 2.5)},
                        {"lone spikes", spikes}};
  const Rect plot{88, 28, 562, 133};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [low, high] = std::minmax_element(c.values.begin(), c.values.end());
    const double yLow = *low == *high ? *low - 0.1 : *low;
    const PlotMapping mapping =
        MapPlotArea(plot, 0, yLow, static_cast<double>(c.values.size() - 1), *high);
    std::vector<Point> every;
    for (std::size_t j = 0; j < c.values.size(); ++j) {
      every.push_back({MapXToPixel(mapping, static_cast<double>(j)),
                       MapYToPixel(mapping, c.values[j])});
    }
    const std::vector<ColumnRun> runs = FindColumnRuns(
        c.values, [&](std::size_t j) { return MapXToPixel(mapping, static_cast<double>(j)); });
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(ThinColumnRuns(runs, [&](double v) { return MapYToPixel(mapping, v); }),
              ThinPolyline(every));
  }
}

}  // namespace
}  // namespace krv
