#include "chart/frequency_distribution_painter.h"

#include "chart/chart_frame.h"
#include "chart/frequency_distribution_axis.h"
#include "chart/grid_sweep.h"
#include "core/number_format.h"

namespace krv {
namespace {

constexpr TColour kZeroLineColour = Rgb(0x777777);
constexpr TColour kBarFill = Rgb(0x77FFEE);
constexpr TColour kOuterBarFrame = Rgb(0x66EEDD);
constexpr TColour kInnerBarFrame = Rgb(0x55DDCC);
constexpr TColour kBarDotOutline = Rgb(0x007711);

// The dashed line at the section coordinate of the value 0, over the whole plot height.
void DrawZeroLine(TCanvas& canvas, const TPlotMapping& mapping, double section, double countLow,
                  double countHigh) {
  const TPen saved = canvas.Pen();
  canvas.SetPen(TPen{kZeroLineColour, 1, TPenStyle::Dash});
  const int x = ToPixel(MapX(mapping, section));
  canvas.MoveTo(x, ToPixel(MapY(mapping, countLow)));
  canvas.LineTo(x, ToPixel(MapY(mapping, countHigh)));
  canvas.SetPen(TPen{saved.Colour});
}

}  // namespace

void PaintFrequencyDistribution(TCanvas& canvas, const TFrequencyDistribution& histogram,
                                const THistogramView& view) {
  const TRect& bevel = kFrequencyDistributionBevel;
  DrawBevel(canvas, bevel);
  const int k = histogram.Sections;
  const int divisions = SectionGridDivisions(k);

  canvas.SetBrush(TBrush{kWindowColour});
  canvas.SetFont(CaptionFont());
  DrawXCaption(canvas, bevel, "value");
  canvas.TextOut(bevel.Left + 5, bevel.Top + 1, "number of observations");

  if (k <= 0 || histogram.Counts.size() != static_cast<std::size_t>(k) + 1) return;

  double countLow = 0;
  double countHigh = histogram.CountMaximum();
  if (countHigh == countLow) {
    countLow = -0.1;
    countHigh = 0.1;
  }
  const double xHigh = k;
  const double gridX = GridSpacing(-divisions, xHigh);
  const double gridY = GridSpacing(-10, countHigh - countLow);
  const TLabelText countLabel = IntegerPartLabel;

  canvas.SetFont(MeasuringFont());
  const int margin =
      WidestLabel(canvas, {countLow, countHigh, gridY, 1e-5, TQuotientRule::Signed}, countLabel) +
      10;
  const TRect plot = PlotAreaInBevel(bevel, margin);
  const TPlotMapping mapping = MapPlotArea(plot, 0, countLow, xHigh, countHigh);
  FillPlotArea(canvas, plot);
  canvas.SetBrush(TBrush{kWindowColour});
  canvas.SetFont(LabelFont());

  DrawXGrid(canvas, mapping, {0, xHigh, gridX, 1e-4, TQuotientRule::Absolute}, countLow,
            countHigh,
            {{[&](double v) { return FormatGeneral(SectionLabel(histogram, v)); }, 14}});
  const double zeroSection = ZeroLineSection(histogram);
  DrawZeroLine(canvas, mapping, zeroSection, countLow, countHigh);
  DrawYGrid(canvas, mapping, {countLow, countHigh, gridY, 1e-4, TQuotientRule::Signed}, 0, xHigh,
            countLabel, 3);

  const int bottom = ToPixel(MapY(mapping, countLow));
  const bool bars = view.Type != THistogramType::Line;
  if (bars) {
    for (int j = 0; j <= k; ++j) {
      const double left = j == 0 ? 0.0 : j - 0.5;
      const double right = j == k ? static_cast<double>(k) : j + 0.5;
      canvas.SetBrush(TBrush{kBarFill});
      canvas.SetPen(TPen{j == 0 || j == k ? kOuterBarFrame : kInnerBarFrame});
      canvas.Rectangle(TRect{ToPixel(MapX(mapping, left)),
                             ToPixel(MapY(mapping, histogram.Counts[j])),
                             ToPixel(MapX(mapping, right)), bottom});
      if (view.Dots) {
        canvas.SetBrush(TBrush{kRed});
        canvas.SetPen(TPen{kBarDotOutline});
        DrawDot(canvas, ToPixel(MapX(mapping, j)), ToPixel(MapY(mapping, histogram.Counts[j])),
                1);
      }
    }
  }
  if (view.Type != THistogramType::Bar) {
    canvas.SetPen(TPen{kBlack});
    if (!bars || !view.Dots) canvas.SetBrush(TBrush{kWindowColour});
    TPolyline line(canvas);
    for (int j = 0; j <= k; ++j) {
      line.To(ToPixel(MapX(mapping, j)), ToPixel(MapY(mapping, histogram.Counts[j])));
    }
    if (view.Dots) {
      for (int j = 0; j <= k; ++j) {
        DrawDot(canvas, ToPixel(MapX(mapping, j)), ToPixel(MapY(mapping, histogram.Counts[j])),
                2);
      }
    }
  }
  DrawZeroLine(canvas, mapping, zeroSection, countLow, countHigh);
}

}  // namespace krv
