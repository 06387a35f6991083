#include "chart/graph_painter.h"

#include <vector>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "chart/chart_frame.h"
#include "chart/chart_series.h"
#include "chart/grid_sweep.h"
#include "chart/plot_mapping.h"
#include "chart/polyline_thinning.h"

namespace krv {
namespace {

constexpr RgbColour kSeriesColours[10] = {Rgb(0x336677), Rgb(0x0000FF), Rgb(0x008000),
                                        Rgb(0x00FFFF), Rgb(0x800080), Rgb(0x808000),
                                        Rgb(0x808080), Rgb(0x00FF00), Rgb(0xFFFF00),
                                        Rgb(0x800000)};

// A series of more points than this is drawn by pixel columns (its first, last, lowest and
// highest point in each), which sets the same pixels as drawing every point; up to it, every
// point goes to the canvas as it always has.
constexpr std::size_t kPointsDrawnOneByOne = 49999;

// Works from the index rather than a running sum, so no rounding builds up. On a log axis an x of
// 0 gives minus infinity and a negative x not-a-number; both break the line in PaintGraph.
double XOfPoint(const GraphChart& chart, std::size_t j) {
  const double x = chart.XStart + static_cast<double>(j) * chart.XStep;
  return chart.LogX ? std::log10(x) : x;
}

// The x label of a grid line at x: its integer part, or for a dated series the date of the
// point at that index.
LabelText XLabel(const GraphChart& chart) {
  if (chart.XDates.empty() || chart.LogX) return IntegerPartLabel;
  return [&chart](double x) {
    const double index = std::trunc((x - chart.XStart) / chart.XStep);
    if (!(index >= 0 && index < static_cast<double>(chart.XDates.size())))
      return IntegerPartLabel(x);
    return GraphDateLabel(chart, static_cast<std::size_t>(index));
  };
}

// Whether the chart's x labels show times of day: it has them, and its points span less than
// kTimeLabelSpanDays.
bool LabelsTimes(const GraphChart& chart) {
  if (chart.XTimes.size() != chart.XDates.size() || chart.XDates.empty()) return false;
  const auto days = [](const CalendarDate& date) {
    return std::chrono::sys_days{std::chrono::year(date.Year) / static_cast<unsigned>(date.Month) /
                                 static_cast<unsigned>(date.Day)}
        .time_since_epoch()
        .count();
  };
  const double span = static_cast<double>(days(chart.XDates.back()) - days(chart.XDates.front())) +
                      (chart.XTimes.back() - chart.XTimes.front()) / 86400.0;
  return span < kTimeLabelSpanDays;
}

}  // namespace

std::string GraphDateLabel(const GraphChart& chart, std::size_t index) {
  const CalendarDate& date = chart.XDates[index];
  if (!LabelsTimes(chart)) return FormatIsoDate(date);
  // "yyyy-mm-dd hh:mm" without its year.
  return FormatIsoDateTime(date, chart.XTimes[index] / 60 * 60).substr(5);
}

// Indexes past either end share the end colours: series 10 and above are drawn in the colour of
// series 9.
RgbColour GraphSeriesColour(int series) { return kSeriesColours[std::clamp(series, 0, 9)]; }

Rect GraphPlotShape(int outerWidth, int outerHeight) {
  const int width = std::max(outerWidth - 106, 200);
  const int height = std::max(outerHeight - 96, 100);
  return Rect{88, 28, 88 + width, 28 + height};
}

GraphSpacings PaintGraph(Canvas& canvas, const GraphChart& chart, const Rect& shape) {
  const int centre = shape.Left + shape.Width() / 2;
  canvas.SetBrush(Brush{kWindowColour, BrushStyle::Solid});
  canvas.SetFont(Font{"Arial", 12, kBlack, true, false});
  const std::string title = ElideEnd(canvas, chart.Title, shape.Width() + 12);
  TextCentred(canvas, centre, 4, title);
  canvas.SetFont(Font{"Arial", 10, kCaptionColour, true, false});
  TextCentred(canvas, centre, shape.Bottom + 20,
              chart.LogX ? "log(" + chart.XCaption + ")" : chart.XCaption);
  const std::string yCaption = chart.LogY ? "log(" + chart.YCaption + ")" : chart.YCaption;
  canvas.TextOut(shape.Left - 15 - canvas.MeasureText(yCaption).Width, 9, yCaption);
  Font font = canvas.CurrentFont();
  font.Bold = false;
  canvas.SetFont(font);

  std::size_t pointCount = 0;
  for (const std::vector<double>& series : chart.Series)
    pointCount = std::max(pointCount, series.size());
  double xLow = chart.XStart;
  double xHigh = chart.XStart + chart.XStep * (pointCount > 0 ? pointCount - 1.0 : 0.0);
  if (chart.LogX) {
    xLow = std::log10(xLow);
    xHigh = std::log10(xHigh);
  }
  if (!std::isfinite(xLow)) xLow = 0;
  if (!std::isfinite(xHigh)) xHigh = xLow;
  const Rect plot{shape.Left, shape.Top, shape.Right - 1, shape.Bottom - 1};

  // A long series without gaps on a plain x axis is read once, by pixel columns; its columns'
  // extremes then give its y range and its line. The columns do not depend on the y range.
  const PlotMapping xMapping = MapPlotArea(plot, xLow, 0, xHigh, 1);
  std::vector<std::vector<ColumnRun>> runs(chart.Series.size());
  FiniteRange yRange;
  for (std::size_t s = 0; s < chart.Series.size(); ++s) {
    const std::vector<double>& series = chart.Series[s];
    if (series.size() > kPointsDrawnOneByOne && !chart.LogX && chart.XStep > 0 &&
        std::isfinite(XOfPoint(chart, series.size() - 1))) {
      runs[s] = FindColumnRuns(series, [&](std::size_t j) {
        return MapXToPixel(xMapping, XOfPoint(chart, j));
      });
    }
    if (runs[s].empty()) {
      for (const double v : series) yRange.Take(v);
    }
    for (const ColumnRun& run : runs[s]) {
      yRange.Take(run.Smallest);
      yRange.Take(run.Largest);
    }
  }
  const double yLow = yRange.Low(), yHigh = yRange.High();
  const GraphSpacings spacings{GridSpacing(chart.GridX, xHigh - xLow),
                               GridSpacing(chart.GridY, yHigh - yLow), title != chart.Title};

  const PlotMapping mapping = MapPlotArea(plot, xLow, yLow, xHigh, yHigh);
  FillPlotArea(canvas, plot);
  canvas.SetBrush(Brush{kWindowColour, BrushStyle::Solid});
  canvas.SetFont(LabelFont());
  canvas.SetPen(Pen{kGridColour});

  DrawXGrid(canvas, mapping, {xLow, xHigh, spacings.GridX, 1e-4, QuotientRule::Absolute}, yLow,
            yHigh, {{XLabel(chart), 6}});
  // Horizontal lines only while the sweep step is above 1e-10 of the minimum's magnitude.
  const double yStep = 1e-4 * (yHigh - yLow);
  if (std::log10(std::fabs(yStep)) + 10 > std::log10(std::fabs(yLow))) {
    const GridSweep ySweep{yLow, yHigh, spacings.GridY, 1e-4, QuotientRule::Signed};
    DrawYGrid(canvas, mapping, ySweep, xLow, xHigh, DistinctLabels(ySweep, HundredthsLabel), 15);
  }

  // Each unbroken piece of a series goes to the canvas as one polyline, so a long series costs
  // one drawing call instead of one per segment; a very long one goes as its pixel columns'
  // first, last, highest and lowest points.
  std::vector<Point> piece;
  for (std::size_t s = 0; s < chart.Series.size(); ++s) {
    const std::vector<double>& series = chart.Series[s];
    canvas.SetPen(Pen{GraphSeriesColour(static_cast<int>(s))});
    if (!runs[s].empty()) {
      canvas.Polyline(
          ThinColumnRuns(runs[s], [&](double v) { return MapYToPixel(mapping, v); }));
      continue;
    }
    const bool byColumns = series.size() > kPointsDrawnOneByOne;
    const auto drawPiece = [&] {
      canvas.Polyline(byColumns ? ThinPolyline(piece) : piece);
      piece.clear();
    };
    piece.clear();
    piece.reserve(series.size());
    for (std::size_t j = 0; j < series.size(); ++j) {
      const double x = XOfPoint(chart, j);
      const double v = series[j];
      if (!std::isfinite(x) || !std::isfinite(v)) {
        drawPiece();
        continue;
      }
      piece.push_back(Point{MapXToPixel(mapping, x), MapYToPixel(mapping, v)});
    }
    drawPiece();
  }
  return spacings;
}

}  // namespace krv
