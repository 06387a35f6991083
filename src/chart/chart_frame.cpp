#include "chart/chart_frame.h"

namespace krv {

TFont LabelFont() { return TFont{"Courier", 8, kBlack, false, false}; }

TFont CaptionFont() { return TFont{"Courier", 8, kCaptionColour, true, false}; }

TFont MeasuringFont() { return TFont{"Arial", 12, kBlack, false, false}; }

TRect PlotAreaInBevel(const TRect& bevel, int leftMargin) {
  return TRect{bevel.Left + leftMargin, bevel.Top + 20, bevel.Left + bevel.Width() - 21,
               bevel.Top + bevel.Height() - 41};
}

TPlotMapping MapPlotArea(const TRect& plot, double xMin, double yMin, double xMax, double yMax) {
  return InitMapping(plot.Left, plot.Top, plot.Right, plot.Bottom, xMin, yMin, xMax, yMax);
}

void FillPlotArea(TCanvas& canvas, const TRect& plot) {
  canvas.SetBrush(TBrush{kWhite, TBrushStyle::Solid});
  canvas.FillRect(TRect{plot.Left, plot.Top, plot.Right + 1, plot.Bottom + 1});
}

void DrawBevel(TCanvas& canvas, const TRect& bevel) {
  const TPen saved = canvas.Pen();
  canvas.SetPen(TPen{Rgb(0xA0A0A0), 1, TPenStyle::Solid});
  canvas.MoveTo(bevel.Left, bevel.Bottom - 1);
  canvas.LineTo(bevel.Left, bevel.Top);
  canvas.LineTo(bevel.Right - 1, bevel.Top);
  canvas.SetPenColour(kWhite);
  canvas.LineTo(bevel.Right - 1, bevel.Bottom - 1);
  canvas.LineTo(bevel.Left, bevel.Bottom - 1);
  canvas.SetPen(saved);
}

void TextCentred(TCanvas& canvas, int centreX, int top, const std::string& text) {
  canvas.TextOut(centreX - canvas.TextExtent(text).Width / 2, top, text);
}

void DrawXCaption(TCanvas& canvas, const TRect& bevel, const std::string& text) {
  TextCentred(canvas, bevel.Left + bevel.Width() / 2, bevel.Top + bevel.Height() - 17, text);
}

void DrawLevelLine(TCanvas& canvas, const TPlotMapping& mapping, double y, double xFrom,
                   double xTo) {
  const int pixelY = ToPixel(MapY(mapping, y));
  canvas.MoveTo(ToPixel(MapX(mapping, xFrom)), pixelY);
  canvas.LineTo(ToPixel(MapX(mapping, xTo)), pixelY);
}

void TPolyline::To(int x, int y) {
  if (drawing_) {
    canvas_.LineTo(x, y);
  } else {
    canvas_.MoveTo(x, y);
    drawing_ = true;
  }
}

void DrawDot(TCanvas& canvas, int x, int y, int radius) {
  canvas.Ellipse(TRect{x - radius, y - radius, x + radius, y + radius});
}

}  // namespace krv
