/*
 * Finds an axis's grid lines by walking its range in small steps and keeping the values that land
 * just past a multiple of the spacing, then labels and draws them. Drawing, width measuring and
 * label selection all take their values from GridLineValues, so equal settings give identical
 * doubles; DistinctLabels relies on this when it looks a value up by exact equality. Label rules
 * travel as functions, which keeps the drawing code independent of how a value is worded.
 */
#include "chart/grid_sweep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "chart/chart_frame.h"
#include "chart/chart_series.h"
#include "core/number_format.h"

namespace krv {

double GridSpacing(double request, double range) {
  if (!std::isfinite(request) || request == 0) return 0;
  // A request of -10 over a range of 249 gives 24.9. An empty or reversed range makes the result
  // zero or negative, which the next line turns into no grid.
  const double spacing = request > 0 ? request : range / -request;
  return std::isfinite(spacing) && spacing > 0 ? spacing : 0;
}

namespace {

std::vector<double> SweepGridLines(const GridSweep& sweep) {
  std::vector<double> lines;
  const double spacing = sweep.Spacing;
  const double step = (sweep.High - sweep.Low) * sweep.StepFraction;
  // Requiring a positive step also rejects a StepFraction of 0 before it is used as a divisor
  // below.
  if (!std::isfinite(sweep.Low) || !std::isfinite(sweep.High) || !std::isfinite(step) ||
      !(step > 0) || !std::isfinite(spacing) || !(spacing > 0)) {
    return lines;
  }
  // Rounding can shrink each added step, by less than half, so twice the nominal count is
  // never reached by a sweep that ends on its own.
  const double nominalSteps = std::ceil(1.0 / sweep.StepFraction);
  // A fraction of 1e-4 allows 20016 steps. The cap of 1e8 keeps the conversion to an integer from
  // overflowing when the fraction is tiny.
  const long long maxSteps = static_cast<long long>(std::min(nominalSteps, 1e8)) * 2 + 16;
  double v = sweep.Low;
  for (long long i = 0; v <= sweep.High && i <= maxSteps; ++i) {
    const double numerator = sweep.Rule == QuotientRule::Absolute ? std::fabs(v) : v;
    const double quotient = std::trunc(numerator / spacing);
    // With spacing 10 and step 0.01, a running sum of 19.9999 has quotient 1 and is 9.9999 away,
    // so it is passed over; the next value, 20.0099, has quotient 2 and carries the line. Near
    // zero the quotient is 0 on both sides, so -0.004 and 0.006 both qualify. Under Absolute, -20
    // gives quotient 2 and a distance of 40, so negative multiples get no line.
    if (std::fabs(v - quotient * spacing) < step) lines.push_back(v);
    const double next = v + step;
    if (!(next > v)) break;
    v = next;
  }
  return lines;
}

// The same settings bit for bit: a sweep from -0 starts its lines at -0.
bool SameSweep(const GridSweep& a, const GridSweep& b) {
  // Comparing bits also lets settings that hold not-a-number match themselves, which == would
  // never do, so such a sweep is found again instead of filling the kept entries.
  const auto same = [](double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
  };
  return same(a.Low, b.Low) && same(a.High, b.High) && same(a.Spacing, b.Spacing) &&
         same(a.StepFraction, b.StepFraction) && a.Rule == b.Rule;
}

}  // namespace

std::vector<double> GridLineValues(const GridSweep& sweep) {
  // A paint sweeps each axis several times (lines, labels, their widths) with the same
  // settings, and every repaint of an unchanged chart sweeps them again: the last sweeps are
  // kept, per thread, with their lines. A sweep is a pure function of its settings.
  struct KeptSweep {
    GridSweep Sweep;
    std::vector<double> Lines;
  };
  constexpr std::size_t kKeptSweeps = 8;
  thread_local std::vector<KeptSweep> kept;
  thread_local std::size_t nextReplaced = 0;
  for (const KeptSweep& entry : kept) {
    if (SameSweep(entry.Sweep, sweep)) return entry.Lines;
  }
  std::vector<double> lines = SweepGridLines(sweep);
  if (kept.size() < kKeptSweeps) {
    kept.push_back({sweep, lines});
  } else {
    // Once all eight places are filled they are overwritten in turn, oldest first; a hit does not
    // renew an entry.
    kept[nextReplaced] = {sweep, lines};
    nextReplaced = (nextReplaced + 1) % kKeptSweeps;
  }
  return lines;
}

std::string IntegerPartLabel(double v) {
  const double whole = std::trunc(v);
  // Truncating -0.4 gives -0, which equals 0, so the test replaces it with a plain 0 before
  // formatting.
  return FormatGeneral(whole == 0 ? 0.0 : whole);
}

std::string HundredthsLabel(double v) {
  // 2.345 becomes 234 hundredths and reads 2.34; -0.004 becomes -0 and is shown as 0.
  const double cut = std::trunc(v * 100) * 0.01;
  return FormatGeneral(cut == 0 ? 0.0 : cut);
}

std::string PowerOfTenLabel(double v) { return IntegerPartLabel(std::floor(std::pow(10.0, v))); }

LabelText DecimalsLabel(int decimals) {
  return [decimals](double v) { return FormatGeneral(TruncateToDecimals(v, decimals)); };
}

LabelText DistinctLabels(const GridSweep& sweep, const LabelText& text) {
  const std::vector<double> lines = GridLineValues(sweep);
  // Two sweep values within a step of one multiple are one grid line drawn twice: they are
  // labelled alike, by the first of them.
  std::vector<std::size_t> lineOf(lines.size(), 0);
  std::vector<double> gridLines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The distance is taken from the first value of the group: with spacing 10, the values -0.004,
    // 0.006 and 10 form two grid lines, and lineOf becomes 0, 0, 1.
    if (gridLines.empty() || lines[i] - gridLines.back() > sweep.Spacing / 2) {
      gridLines.push_back(lines[i]);
    }
    lineOf[i] = gridLines.size() - 1;
  }
  std::vector<std::string> labels;
  labels.reserve(gridLines.size());
  for (const double v : gridLines) labels.push_back(text(v));
  const auto clashes = [](const std::vector<std::string>& shown) {
    std::vector<bool> clash(shown.size(), false);
    for (std::size_t i = 1; i < shown.size(); ++i) {
      // Both neighbours are marked, so labels 0.12, 0.12, 0.13 give true, true, false.
      if (shown[i] == shown[i - 1]) clash[i] = clash[i - 1] = true;
    }
    return clash;
  };
  const std::vector<bool> clash = clashes(labels);
  if (std::find(clash.begin(), clash.end(), true) == clash.end()) return text;
  for (int decimals = 1; decimals <= 15; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    std::vector<std::string> shown = labels;
    for (std::size_t i = 0; i < gridLines.size(); ++i) {
      if (!clash[i]) continue;
      const double rounded = std::round(gridLines[i] * scale) / scale;
      shown[i] = FormatGeneral(rounded == 0 ? 0.0 : rounded);
    }
    const std::vector<bool> left = clashes(shown);
    if (std::find(left.begin(), left.end(), true) != left.end()) continue;
    // Everything is captured by value, so the returned function stays usable after this call and
    // its arguments are gone.
    return [lines, lineOf, shown, text](double v) {
      const auto at = std::find(lines.begin(), lines.end(), v);
      if (at == lines.end()) return text(v);
      return shown[lineOf[static_cast<std::size_t>(at - lines.begin())]];
    };
  }
  // Not even 15 decimals separate the neighbours, so the original labels stay, repeats included.
  return text;
}

void DrawXGrid(Canvas& canvas, const PlotMapping& mapping, const GridSweep& sweep, double yLow,
               double yHigh, const std::vector<TXLabelRow>& rows) {
  // Each row tracks its own last label, so a crowded row does not suppress labels in another.
  std::vector<LabelRow> placed(rows.size());
  const int bottom = MapYToPixel(mapping, yLow);
  const int top = MapYToPixel(mapping, yHigh);
  for (const double v : GridLineValues(sweep)) {
    const double x = MapX(mapping, v);
    canvas.SetPenColour(kGridColour);
    canvas.MoveTo(ToPixel(x), bottom);
    canvas.LineTo(ToPixel(x), top);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string text = rows[r].Text(v);
      const int halfWidth = canvas.MeasureText(text).Width / 2;
      const int left = ToPixel(x - halfWidth);
      // A label 12 pixels wide centred at 100 covers 94 to 106, so the next in its row must start
      // at 111 or later.
      if (!placed[r].Fits(left)) continue;
      canvas.TextOut(left, ToPixel(MapY(mapping, yLow) + rows[r].OffsetBelow), text);
      placed[r].Place(ToPixel(x + halfWidth));
    }
  }
}

void DrawYGrid(Canvas& canvas, const PlotMapping& mapping, const GridSweep& sweep, double xLow,
               double xHigh, const LabelText& text, int gapLeft) {
  const int left = MapXToPixel(mapping, xLow);
  const int right = MapXToPixel(mapping, xHigh);
  for (const double v : GridLineValues(sweep)) {
    const double y = MapY(mapping, v);
    canvas.SetPenColour(kGridColour);
    canvas.MoveTo(left, ToPixel(y));
    canvas.LineTo(right, ToPixel(y));
    // An empty function means lines without labels; calling it would throw.
    if (!text) continue;
    const std::string label = text(v);
    const TextExtent extent = canvas.MeasureText(label);
    canvas.TextOut(ToPixel(MapX(mapping, xLow) - gapLeft - extent.Width),
                   ToPixel(y - extent.Height / 2), label);
  }
}

// Needs no PlotMapping, so a margin can be sized from the labels before the plot area is fixed.
// The label font must already be set on the canvas.
int WidestLabel(Canvas& canvas, const GridSweep& sweep, const LabelText& text) {
  int widest = 0;
  for (const double v : GridLineValues(sweep)) {
    widest = std::max(widest, canvas.MeasureText(text(v)).Width);
  }
  return widest;
}

}  // namespace krv
