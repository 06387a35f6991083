#pragma once

#include "chart/canvas.h"
#include "chart/simulation_chart_data.h"

namespace krv {

// The simulation windows' client area (ARCH / GARCH, HARCH and TARCH share the two chart frames).
inline constexpr int kSimulationClientWidth = 758;
inline constexpr int kSimulationClientHeight = 535;

// Draws the two frames with their titles "Z" and "X" (each with a subscript "t") and, once a
// series has been generated, both charts: white plot area, caption "n", the silver grid (x lines
// labelled with whole values, y lines at the tenths of the range unlabelled), the curve and, for
// a failed series, the red message. Values that are not finite are left out of the y range and
// break the curve, so a series that left its admissible range still draws what it can.
void PaintSimulationCharts(Canvas& canvas, const SimulationCharts& charts);

}  // namespace krv
