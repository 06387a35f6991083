/*
 * Draws the parts analysis charts have in common and works out where the plot goes.
 * DrawAnalysisFrame paints bevel and captions, then returns inclusive plot bounds, which
 * FillPlotArea and MapPlotArea take as they are. The helpers draw with whatever pen, brush and
 * font the canvas holds, so callers set these first; DrawBevel puts the pen back, whereas
 * DrawAnalysisFrame and FillPlotArea leave their own settings behind.
 */
#include "chart/chart_frame.h"

#include <vector>

namespace krv {

Font LabelFont() { return Font{"Courier", 8, kBlack, false, false}; }

Font CaptionFont() { return Font{"Courier", 8, kCaptionColour, true, false}; }

Font MeasuringFont() { return Font{"Arial", 12, kBlack, false, false}; }

// For a bevel (0, 0, 400, 300) and a margin of 50 the plot area is 50, 20, 379, 259.
Rect PlotAreaInBevel(const Rect& bevel, int leftMargin) {
  return Rect{bevel.Left + leftMargin, bevel.Top + 20, bevel.Left + bevel.Width() - 21,
               bevel.Top + bevel.Height() - 41};
}

Rect DrawAnalysisFrame(Canvas& canvas, const Rect& bevel, const std::string& xCaption,
                       const std::string& yCaption, const GridSweep& ySweep,
                       const LabelText& yLabel) {
  DrawBevel(canvas, bevel);
  canvas.SetBrush(Brush{kWindowColour});
  canvas.SetFont(CaptionFont());
  DrawXCaption(canvas, bevel, xCaption);
  canvas.TextOut(bevel.Left + 5, bevel.Top + 1, yCaption);
  // This font stays selected on return, so a painter must set its label font before writing tick
  // labels.
  canvas.SetFont(MeasuringFont());
  return PlotAreaInBevel(bevel, WidestLabel(canvas, ySweep, yLabel) + 10);
}

PlotMapping MapPlotArea(const Rect& plot, double xMin, double yMin, double xMax, double yMax) {
  return InitMapping(plot.Left, plot.Top, plot.Right, plot.Bottom, xMin, yMin, xMax, yMax);
}

void FillPlotArea(Canvas& canvas, const Rect& plot) {
  canvas.SetBrush(Brush{kWhite, BrushStyle::Solid});
  // The plot bounds are inclusive but FillRect stops short of Right and Bottom, hence the added
  // pixel: 50 to 379 is filled as 50 to 380.
  canvas.FillRect(Rect{plot.Left, plot.Top, plot.Right + 1, plot.Bottom + 1});
}

void DrawBevel(Canvas& canvas, const Rect& bevel) {
  const Pen saved = canvas.CurrentPen();
  canvas.SetPen(Pen{Rgb(0xA0A0A0), 1, PenStyle::Solid});
  // One continuous path, up, right, down and back. LineTo omits its end pixel, so the top right
  // corner turns white with the next segment and the bottom left one stays grey.
  canvas.MoveTo(bevel.Left, bevel.Bottom - 1);
  canvas.LineTo(bevel.Left, bevel.Top);
  canvas.LineTo(bevel.Right - 1, bevel.Top);
  canvas.SetPenColour(kWhite);
  canvas.LineTo(bevel.Right - 1, bevel.Bottom - 1);
  canvas.LineTo(bevel.Left, bevel.Bottom - 1);
  canvas.SetPen(saved);
}

void TextCentred(Canvas& canvas, int centreX, int top, const std::string& text) {
  canvas.TextOut(centreX - canvas.MeasureText(text).Width / 2, top, text);
}

std::string ElideEnd(Canvas& canvas, const std::string& text, int width) {
  if (canvas.MeasureText(text).Width <= width) return text;
  static const std::string kEllipsis = "\u2026";
  // Character boundaries: every byte that is no UTF-8 continuation byte starts a character.
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
  }
  // The longest start that fits: its width grows with its length.
  std::size_t low = 0, high = ends.size();
  // low is the number of characters known to fit, 0 meaning the ellipsis alone, which is returned
  // even if it is too wide. Rounding middle up keeps the loop moving when high is low + 1.
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (canvas.MeasureText(text.substr(0, ends[middle - 1]) + kEllipsis).Width <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return (low == 0 ? std::string() : text.substr(0, ends[low - 1])) + kEllipsis;
}

void DrawXCaption(Canvas& canvas, const Rect& bevel, const std::string& text) {
  TextCentred(canvas, bevel.Left + bevel.Width() / 2, bevel.Top + bevel.Height() - 17, text);
}

void DrawLevelLine(Canvas& canvas, const PlotMapping& mapping, double y, double xFrom,
                   double xTo) {
  const int pixelY = MapYToPixel(mapping, y);
  canvas.MoveTo(MapXToPixel(mapping, xFrom), pixelY);
  canvas.LineTo(MapXToPixel(mapping, xTo), pixelY);
}

void LineTracer::To(int x, int y) {
  if (drawing_) {
    canvas_.LineTo(x, y);
  } else {
    canvas_.MoveTo(x, y);
    drawing_ = true;
  }
}

void DrawDot(Canvas& canvas, int x, int y, int radius) {
  canvas.Ellipse(Rect{x - radius, y - radius, x + radius, y + radius});
}

}  // namespace krv
