/*
 * Paints a histogram as bars, a line or both over a grid in section coordinates, where count j
 * sits at x = j. The frame and captions come first and appear even if the histogram cannot be
 * drawn. The label margin then fixes the plot area and the mapping that everything after it uses.
 * Brush and pen are shared state on the canvas, so each step depends on what was last selected.
 */
#include "chart/frequency_distribution_painter.h"

#include "chart/chart_frame.h"
#include "chart/frequency_distribution_axis.h"
#include "chart/grid_sweep.h"
#include "core/number_format.h"

namespace krv {
namespace {

constexpr RgbColour kZeroLineColour = Rgb(0x777777);
constexpr RgbColour kBarFill = Rgb(0x77FFEE);
constexpr RgbColour kOuterBarFrame = Rgb(0x66EEDD);
constexpr RgbColour kInnerBarFrame = Rgb(0x55DDCC);
constexpr RgbColour kBarDotOutline = Rgb(0x007711);

// The dashed line at the section coordinate of the value 0, over the whole plot height.
void DrawZeroLine(Canvas& canvas, const PlotMapping& mapping, double section, double countLow,
                  double countHigh) {
  const Pen saved = canvas.CurrentPen();
  canvas.SetPen(Pen{kZeroLineColour, 1, PenStyle::Dash});
  const int x = MapXToPixel(mapping, section);
  canvas.MoveTo(x, MapYToPixel(mapping, countLow));
  canvas.LineTo(x, MapYToPixel(mapping, countHigh));
  // Only the colour of the earlier pen returns; width and style go back to the defaults of Pen.
  canvas.SetPen(Pen{saved.Colour});
}

}  // namespace

void PaintFrequencyDistribution(Canvas& canvas, const FrequencyDistribution& histogram,
                                const HistogramView& view) {
  const Rect& bevel = kFrequencyDistributionBevel;
  DrawBevel(canvas, bevel);
  const int k = histogram.Sections;
  const int divisions = SectionGridDivisions(k);

  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(CaptionFont());
  DrawXCaption(canvas, bevel, "value");
  canvas.TextOut(bevel.Left + 5, bevel.Top + 1, "number of observations");

  // The loops below read Counts[0] to Counts[k], so k sections need k + 1 counts: 12 sections need
  // 13. Zero sections would leave the x axis without length.
  if (k <= 0 || histogram.Counts.size() != static_cast<std::size_t>(k) + 1) return;

  double countLow = 0;
  double countHigh = histogram.CountMaximum();
  // If all counts are 0 the y range would have no height, so it is widened on both sides.
  if (countHigh == countLow) {
    countLow = -0.1;
    countHigh = 0.1;
  }
  const double xHigh = k;
  const double gridX = GridSpacing(-divisions, xHigh);
  const double gridY = GridSpacing(-10, countHigh - countLow);
  const LabelText countLabel = IntegerPartLabel;

  canvas.SetFont(MeasuringFont());
  const int margin =
      WidestLabel(canvas, {countLow, countHigh, gridY, 1e-5, QuotientRule::Signed}, countLabel) +
      10;
  const Rect plot = PlotAreaInBevel(bevel, margin);
  const PlotMapping mapping = MapPlotArea(plot, 0, countLow, xHigh, countHigh);
  FillPlotArea(canvas, plot);
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(LabelFont());

  DrawXGrid(canvas, mapping, {0, xHigh, gridX, 1e-4, QuotientRule::Absolute}, countLow,
            countHigh,
            {{[&](double v) { return FormatGeneral(SectionLabel(histogram, v)); }, 14}});
  const double zeroSection = ZeroLineSection(histogram);
  DrawZeroLine(canvas, mapping, zeroSection, countLow, countHigh);
  DrawYGrid(canvas, mapping, {countLow, countHigh, gridY, 1e-4, QuotientRule::Signed}, 0, xHigh,
            countLabel, 3);

  const int bottom = MapYToPixel(mapping, countLow);
  // A type that is neither Line nor Bar passes both this test and the later one, and gets bars
  // with a line over them.
  const bool bars = view.Type != HistogramType::Line;
  if (bars) {
    for (int j = 0; j <= k; ++j) {
      // The outer bars are half as wide so that they stay inside the plot: with k = 4 the first
      // spans 0 .. 0.5, the next 0.5 .. 1.5 and the last 3.5 .. 4.
      const double left = j == 0 ? 0.0 : j - 0.5;
      const double right = j == k ? static_cast<double>(k) : j + 0.5;
      // Selected anew for each bar, since drawing a dot below changes both brush and pen.
      canvas.SetBrush(Brush{kBarFill});
      canvas.SetPen(Pen{j == 0 || j == k ? kOuterBarFrame : kInnerBarFrame});
      canvas.Rectangle(Rect{MapXToPixel(mapping, left),
                             MapYToPixel(mapping, histogram.Counts[j]),
                             MapXToPixel(mapping, right), bottom});
      if (view.Dots) {
        canvas.SetBrush(Brush{kRed});
        canvas.SetPen(Pen{kBarDotOutline});
        DrawDot(canvas, MapXToPixel(mapping, j), MapYToPixel(mapping, histogram.Counts[j]),
                1);
      }
    }
  }
  if (view.Type != HistogramType::Bar) {
    canvas.SetPen(Pen{kBlack});
    // After bars with dots the red brush is still selected and fills the dots of the line as well;
    // in the other cases they get the window colour.
    if (!bars || !view.Dots) canvas.SetBrush(Brush{kWindowColour});
    LineTracer line(canvas);
    for (int j = 0; j <= k; ++j) {
      line.To(MapXToPixel(mapping, j), MapYToPixel(mapping, histogram.Counts[j]));
    }
    // A second pass, so that the line does not run over the dots.
    if (view.Dots) {
      for (int j = 0; j <= k; ++j) {
        DrawDot(canvas, MapXToPixel(mapping, j), MapYToPixel(mapping, histogram.Counts[j]),
                2);
      }
    }
  }
  // The filled bars cover the dashed line drawn earlier, so it is drawn again on top.
  DrawZeroLine(canvas, mapping, zeroSection, countLow, countHigh);
}

}  // namespace krv
