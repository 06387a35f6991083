/*
 * Paints the message in place of a chart, centring it by its measured size; the font stays changed
 * afterwards.
 */
#include "chart/chart_message.h"

#include "chart/chart_frame.h"

namespace krv {

void PaintChartMessage(Canvas& canvas, const Rect& frame, const std::string& message) {
  canvas.SetBrush(Brush{Rgb(0xFFFFFF), BrushStyle::Solid});
  canvas.FillRect(frame);
  canvas.SetFont(Font{"Arial", 10, Rgb(0xFF0000), true, false});
  const TextExtent extent = canvas.MeasureText(message);
  canvas.TextOut(frame.Left + (frame.Width() - extent.Width) / 2,
                 frame.Top + (frame.Height() - extent.Height) / 2, message);
  // Later text gets the window's face colour behind it, not white.
  canvas.SetBrush(Brush{kWindowColour, BrushStyle::Solid});
}

}  // namespace krv
