#pragma once

#include <span>

#include "ui/qpainter_canvas.h"

namespace krv::testing {

// The canvas adapter drawing each polyline segment by segment, as a canvas without a polyline
// call of its own does: the reference for the adapter's one-call polylines.
class SegmentCanvas : public PainterCanvas {
 public:
  using PainterCanvas::PainterCanvas;
  void Polyline(std::span<const Point> points) override { Canvas::Polyline(points); }
};

}  // namespace krv::testing
