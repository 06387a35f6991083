/*
 * Draws the sample and, if there is a forecast, a narrower plot of the recent returns beside it.
 * Both go through one loop over panels, each with its own x mapping but the same y range, so
 * heights can be compared across them. Inside a panel the order is background, grid, marker line,
 * then the series, so that the data lie on top. The legend comes last, over the sample plot.
 */
#include "chart/fitted_volatility_painter.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "chart/chart_frame.h"
#include "chart/grid_sweep.h"
#include "chart/polyline_thinning.h"

namespace krv {
namespace {

// One series as a line in `colour`; points that are not finite break it. A long series is
// thinned to the pixels it sets.
void DrawSeries(Canvas& canvas, const PlotMapping& mapping, std::span<const ChartPoint> points,
                RgbColour colour) {
  canvas.SetPen(Pen{colour});
  std::vector<Point> piece;
  // Draws the points collected so far and empties the piece for the next stretch. A lone point has
  // no segment, so it becomes a line of one pixel to the right.
  const auto flush = [&] {
    const std::vector<Point> thinned = ThinPolyline(piece);
    if (thinned.size() == 1) {
      canvas.MoveTo(thinned[0].X, thinned[0].Y);
      canvas.LineTo(thinned[0].X + 1, thinned[0].Y);
    } else {
      canvas.Polyline(thinned);
    }
    piece.clear();
  };
  for (const ChartPoint& point : points) {
    // A gap ends the current piece: of four points with the third not finite, the first two are
    // joined and the fourth stands alone.
    if (!std::isfinite(point.X) || !std::isfinite(point.Y)) {
      flush();
      continue;
    }
    piece.push_back({MapXToPixel(mapping, point.X), MapYToPixel(mapping, point.Y)});
  }
  // The last piece has no gap after it, so it is drawn here.
  flush();
}

// The points of a series sorted by x with from <= x <= to.
std::span<const ChartPoint> Within(const std::vector<ChartPoint>& points, double from, double to) {
  // The first search finds the first x not below `from`, the second the first x above `to`, so
  // both limits are included. For x = 1 .. 500, the limits 461 and 510 give 461 .. 500. The result
  // is a view into `points`, not a copy.
  const auto begin = std::lower_bound(points.begin(), points.end(), from,
                                      [](const ChartPoint& p, double x) { return p.X < x; });
  const auto end = std::upper_bound(begin, points.end(), to,
                                    [](double x, const ChartPoint& p) { return x < p.X; });
  return {begin, end};
}

}  // namespace

LabelText FittedVolatilityXLabel(const FittedVolatilityChart& chart) {
  if (chart.Dates.empty()) return IntegerPartLabel;
  return [&chart](double x) {
    const double t = std::trunc(x);
    // With the last return at 500, a grid line at 503 is labelled "+3".
    if (t > chart.LastReturn) {
      std::string step = IntegerPartLabel(t - chart.LastReturn);
      step.insert(step.begin(), '+');
      return step;
    }
    // The check comes before the cast to an index, and its negated form also catches NaN. A sample
    // of one return has two dates but an axis up to 2, so the line at 2 gets a number.
    if (!(t >= 0 && t < static_cast<double>(chart.Dates.size()))) return IntegerPartLabel(t);
    return FormatIsoDate(chart.Dates[static_cast<std::size_t>(t)]);
  };
}

void PaintFittedVolatilityChart(Canvas& canvas, const FittedVolatilityChart& chart,
                                const Rect& bevel) {
  const LabelText yLabel = DecimalsLabel(chart.LabelDecimals);
  const LabelText xLabel = FittedVolatilityXLabel(chart);
  const GridSweep ySweep{chart.YMin, chart.YMax, chart.YGridStep, 1e-4};
  const Rect plot = DrawAnalysisFrame(canvas, bevel, "t", "volatility", ySweep, yLabel);
  const bool recent = !chart.Forecast.empty();
  Rect samplePlot = plot;
  Rect recentPlot = plot;
  if (recent) {
    // With a right edge of 1000 the sample plot ends at 810 and the recent plot starts at 850.
    samplePlot.Right = plot.Right - kRecentPlotWidth - kRecentPlotGap;
    recentPlot.Left = plot.Right - kRecentPlotWidth;
  }

  struct Panel {
    Rect Area;
    double From, To, GridStep;
    bool Labels;
  };
  // Labels is true for the sample plot alone, so the loop also uses it to tell the two panels
  // apart.
  std::vector<Panel> panels{{samplePlot, chart.XMin, chart.LastReturn, chart.XGridStep, true}};
  if (recent) {
    panels.push_back({recentPlot, chart.RecentStart, chart.XMax, chart.RecentGridStep, false});
  }
  for (const Panel& panel : panels) {
    const PlotMapping mapping =
        MapPlotArea(panel.Area, panel.From, chart.YMin, panel.To, chart.YMax);
    FillPlotArea(canvas, panel.Area);
    canvas.SetBrush(Brush{kWindowColour});
    canvas.SetFont(LabelFont());
    DrawXGrid(canvas, mapping, {panel.From, panel.To, panel.GridStep, 1e-4}, chart.YMin,
              chart.YMax, {{xLabel, 14}});
    // An empty LabelText draws the grid lines without labels; the y labels of the sample plot
    // serve both.
    DrawYGrid(canvas, mapping, ySweep, panel.From, panel.To, panel.Labels ? yLabel : LabelText(),
              3);
    if (recent && !panel.Labels) {
      canvas.SetPen(Pen{kGridColour, 1, PenStyle::Dash});
      const int x = MapXToPixel(mapping, chart.LastReturn);
      canvas.MoveTo(x, panel.Area.Top);
      canvas.LineTo(x, panel.Area.Bottom);
    }
    // The fitted series cover the whole sample, so they are cut to the panel. The forecast and
    // Value-at-Risk series start at the last return or later and need no cut.
    DrawSeries(canvas, mapping, Within(chart.AbsoluteReturns, panel.From, panel.To),
               kAbsoluteReturnColour);
    DrawSeries(canvas, mapping, Within(chart.StandardDeviations, panel.From, panel.To),
               kFittedDeviationColour);
    if (!panel.Labels) {
      DrawSeries(canvas, mapping, chart.ValueAtRisk5, kValueAtRisk5Colour);
      DrawSeries(canvas, mapping, chart.ValueAtRisk1, kValueAtRisk1Colour);
      DrawSeries(canvas, mapping, chart.Forecast, kForecastColour);
    }
  }

  // The legend, right-aligned at the sample plot's top right on white.
  canvas.SetBrush(Brush{kWhite});
  struct Entry {
    const char* Text;
    RgbColour Colour;
  };
  std::vector<Entry> entries{{"|r(t)|", kAbsoluteReturnColour},
                             {"sqrt(h(t))", kFittedDeviationColour},
                             {"forecast", kForecastColour}};
  // Testing one series is enough, because the chart builder fills both to the same length.
  if (!chart.ValueAtRisk1.empty()) {
    entries.push_back({"VaR 1 %", kValueAtRisk1Colour});
    entries.push_back({"VaR 5 %", kValueAtRisk5Colour});
  }
  int top = samplePlot.Top + 4;
  for (const Entry& entry : entries) {
    Font font = LabelFont();
    font.Colour = entry.Colour;
    font.Bold = true;
    canvas.SetFont(font);
    // The bold font must be set before measuring, or the right alignment would use the wrong
    // width.
    const TextExtent extent = canvas.MeasureText(entry.Text);
    canvas.TextOut(samplePlot.Right - 6 - extent.Width, top, entry.Text);
    top += extent.Height + 2;
  }
}

}  // namespace krv
