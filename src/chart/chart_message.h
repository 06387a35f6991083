#pragma once

#include <string>

#include "chart/canvas.h"

namespace krv {

// Draws `message` in the middle of `frame` on a white plot area: what a chart window shows in
// place of a chart its data do not allow.
void PaintChartMessage(Canvas& canvas, const Rect& frame, const std::string& message);

}  // namespace krv
