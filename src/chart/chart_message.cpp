#include "chart/chart_message.h"

#include "chart/chart_frame.h"

namespace krv {

void PaintChartMessage(TCanvas& canvas, const TRect& frame, const std::string& message) {
  canvas.SetBrush(TBrush{Rgb(0xFFFFFF), TBrushStyle::Solid});
  canvas.FillRect(frame);
  canvas.SetFont(TFont{"Arial", 10, Rgb(0xFF0000), true, false});
  const TTextExtent extent = canvas.TextExtent(message);
  canvas.TextOut(frame.Left + (frame.Width() - extent.Width) / 2,
                 frame.Top + (frame.Height() - extent.Height) / 2, message);
  canvas.SetBrush(TBrush{kWindowColour, TBrushStyle::Solid});
}

}  // namespace krv
