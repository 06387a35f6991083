#pragma once

#include <string>
#include <vector>

#include "chart/canvas.h"
#include "core/models/simulation/simulated_series.h"

namespace krv {

// What the two charts of a simulation window draw: the returns Z[t] above and the quotes X[t]
// below, for t = 2 .. R. Numbers only; a painter draws them inside the chart frame.

struct SimulationChartData {
  Rect Frame;
  // The white plot area as inclusive pixel bounds: 40 pixels in from the frame's left edge, 20
  // from its top, 21 from its right and 41 from its bottom (PlotAreaInBevel with a margin of 40).
  Rect PlotArea;
  // Values[i] is the series at t = FirstT + i; the curve is the polyline through them in order.
  int FirstT = 2;
  std::vector<double> Values;
  // x runs from 2 to R; y from the smallest to the largest finite value shown, or -0.1 .. 0.1
  // when they are all equal (or none is finite). The painter works the range out from Values
  // when YMin or YMax is not finite.
  double XMin = 2;
  double XMax = 2;
  double YMin = -0.1;
  double YMax = 0.1;
  // Grid requests for the sweep of the chart frame: x every "Grid x" steps, y one tenth of the
  // range (a negative request). Only x lines are labelled, with the integer part of their value,
  // centred, the label's top LabelOffset pixels below the plot area.
  double GridXRequest = 500;
  double GridYRequest = -10;
  int LabelOffset = 14;
  // "n" in bold 8-point Courier, centred on the frame, its top 17 pixels above the frame bottom.
  std::string AxisCaption = "n";
  int AxisCaptionTop = 0;
  RgbColour Curve;
  // For a Failed series: the message in red 16-point Courier on white, its top left corner at
  // (MessageLeft, MessageTop).
  bool ShowMessage = false;
  std::string Message;
  int MessageLeft = 0;
  int MessageTop = 0;
};

struct SimulationCharts {
  bool Visible = false;  // nothing but frames and titles until the first generation
  SimulationChartData Returns;
  SimulationChartData Quotes;
};

// The frames of the two charts in the simulation windows (left, top, width, height 192, 25, 561,
// 208 and 192, 264, 561, 213).
inline constexpr Rect kReturnsChartFrame{192, 25, 753, 233};
inline constexpr Rect kQuotesChartFrame{192, 264, 753, 477};

// The two charts of `series` for the range end R (clamped to 2 .. Length) and the "Grid x"
// spacing. Not Visible when the series has never been generated.
SimulationCharts BuildSimulationCharts(const SimulatedSeries& series, int rangeEnd,
                                        double gridX);

// The "Range" scroll bar: R = Maximum + Minimum - Position, so moving the thumb to the right
// shows a shorter stretch. It starts at 10 .. 1000, position 10 (R = 1000).
struct SimulationRangeBar {
  int Minimum = 10;
  int Maximum = 1000;
  int Position = 10;

  int RangeEnd() const { return Maximum + Minimum - Position; }
  // After a generation the maximum becomes the sample length and the position is kept within it;
  // with the thumb untouched the whole series is shown.
  void FitToLength(int length);
};

}  // namespace krv
