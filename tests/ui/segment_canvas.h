#pragma once

#include <span>

#include "ui/qpainter_canvas.h"

namespace krv::testing {

// The canvas adapter drawing each polyline segment by segment, as a canvas without a polyline
// call of its own does: the reference for the adapter's one-call polylines.
class TSegmentCanvas : public TQPainterCanvas {
 public:
  using TQPainterCanvas::TQPainterCanvas;
  void Polyline(std::span<const TPoint> points) override { TCanvas::Polyline(points); }
};

}  // namespace krv::testing
