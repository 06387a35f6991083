#pragma once

#include <string>

#include "chart/canvas.h"
#include "chart/grid_sweep.h"
#include "chart/plot_mapping.h"

namespace krv {

// What every chart window shares: colours, fonts, the plot area inside the frame bevel.
inline constexpr RgbColour kWindowColour = Rgb(0xF0F0F0);  // the face colour of the windows
inline constexpr RgbColour kWhite = Rgb(0xFFFFFF);
inline constexpr RgbColour kBlack = Rgb(0x000000);
inline constexpr RgbColour kRed = Rgb(0xFF0000);
inline constexpr RgbColour kBlue = Rgb(0x0000FF);
inline constexpr RgbColour kGridColour = Rgb(0xC0C0C0);     // silver grid lines
inline constexpr RgbColour kCaptionColour = Rgb(0x000066);  // dark blue axis captions

// 8-point Courier, black: the tick labels.
Font LabelFont();
// 8-point Courier, bold, dark blue: the axis captions of the analysis windows.
Font CaptionFont();
// 12-point Arial, regular: the font the y labels are measured in when a window sizes its left
// margin from them, so the margin comes out wider than the drawn labels.
Font MeasuringFont();

// The plot area inside a frame bevel, as inclusive pixel bounds for InitMapping: top = bevel top
// + 20, right = bevel left + bevel width - 21, bottom = bevel top + bevel height - 41, left =
// bevel left + the window's margin for its y labels.
Rect PlotAreaInBevel(const Rect& bevel, int leftMargin);

// The frame of an analysis chart: the bevel, the x caption centred below the plot and the y
// caption at the bevel's top left, both in the caption font on the face colour; returns the plot
// area, inset on the left by the widest of the sweep's y labels measured in MeasuringFont plus
// 10 pixels.
Rect DrawAnalysisFrame(Canvas& canvas, const Rect& bevel, const std::string& xCaption,
                       const std::string& yCaption, const GridSweep& ySweep,
                       const LabelText& yLabel);

// The mapping of the data rectangle onto a plot area given by inclusive pixel bounds.
PlotMapping MapPlotArea(const Rect& plot, double xMin, double yMin, double xMax, double yMax);

// Fills every pixel of the plot area (bounds included) white with a solid brush; the brush
// stays white.
void FillPlotArea(Canvas& canvas, const Rect& plot);

// The lowered frame of a bevel: dark grey along its top and left, white along its bottom and
// right.
void DrawBevel(Canvas& canvas, const Rect& bevel);

// Writes text with its left at centreX - w / 2 (w its width, halved with truncation).
void TextCentred(Canvas& canvas, int centreX, int top, const std::string& text);

// `text` (UTF-8) when it is at most `width` pixels wide in the canvas's current font; otherwise
// its longest start, cut between characters, that fits together with a following "…".
std::string ElideEnd(Canvas& canvas, const std::string& text, int width);

// The x axis caption of a chart in a bevel: centred on the bevel, its top 17 pixels above the
// bevel's bottom, in the canvas's current font and brush.
void DrawXCaption(Canvas& canvas, const Rect& bevel, const std::string& text);

// A horizontal line with the canvas's pen at the data level y, from data x xFrom to xTo.
void DrawLevelLine(Canvas& canvas, const PlotMapping& mapping, double y, double xFrom,
                   double xTo);

// A polyline drawn point by point with the canvas's current pen: the first point, and the first
// after a Break, is moved to; every other point is joined to the one before it.
class LineTracer {
 public:
  explicit LineTracer(Canvas& canvas) : canvas_(canvas) {}
  void To(int x, int y);
  // The next point starts a new piece of the line.
  void Break() { drawing_ = false; }

 private:
  Canvas& canvas_;
  bool drawing_ = false;
};

// A small circle around the point: the ellipse from (x - radius, y - radius) to
// (x + radius, y + radius), with the canvas's pen and brush.
void DrawDot(Canvas& canvas, int x, int y, int radius);

}  // namespace krv
