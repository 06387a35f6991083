#pragma once

#include <functional>
#include <string>
#include <vector>

#include "chart/canvas.h"
#include "chart/plot_mapping.h"

namespace krv {

// The grid spacing of a request: a positive request is the spacing in data units, a negative
// request -m is the axis range divided by m. A zero or non-finite request, or a spacing that
// comes out zero or non-finite, gives 0: no grid on that axis.
double GridSpacing(double request, double range);

// How a sweep value v is tested against the multiples of the spacing g: the quotient q is v / g,
// or |v| / g, truncated toward zero, and v carries a line when |v - q * g| is below the step.
enum class QuotientRule { Signed, Absolute };

// One axis swept for grid lines: the sweep value starts at Low and grows by StepFraction times
// the range, accumulated in floating point, while it does not exceed High.
struct GridSweep {
  double Low = 0;
  double High = 0;
  double Spacing = 0;
  double StepFraction = 1e-4;
  QuotientRule Rule = QuotientRule::Signed;
};

// The sweep values at which grid lines fall, in sweep order. Each label shows its sweep value,
// not the exact multiple of the spacing. The running sum is kept, so a sweep gives the values
// it always gave; but it stops once the value no longer grows (a step lost in rounding next to
// large values) and after twice the nominal number of steps, so it always ends. Empty, reversed
// or non-finite ranges and spacings give no lines.
std::vector<double> GridLineValues(const GridSweep& sweep);

// The text of a tick label for the sweep value v.
using LabelText = std::function<std::string(double)>;

// The integer part of v in decimal ("-0" never appears).
std::string IntegerPartLabel(double v);
// trunc(v * 100) * 0.01 in the general number format: v cut to two decimals.
std::string HundredthsLabel(double v);
// The integer part of floor(10^v): the length a value on a log10 axis stands for.
std::string PowerOfTenLabel(double v);
// TruncateToDecimals(v, decimals) in the general number format: the y labels of the analysis
// windows, cut to the decimals LabelDecimals gives for the axis.
LabelText DecimalsLabel(int decimals);

// The labels `text` gives the sweep's lines, except where two neighbouring lines would read
// the same: those lines show their sweep value rounded to the fewest decimals (1 to 15) at which
// every line reads differently from its neighbours. So a rule that cuts values to two decimals
// keeps its labels wherever they name their lines apart. Values that are not lines of the sweep
// get text(v).
LabelText DistinctLabels(const GridSweep& sweep, const LabelText& text);

// Placement of x labels along one row below the plot: a label is drawn only when its left end
// lies more than 4 pixels right of the right end of the last label drawn (0 at the start of each
// paint); a skipped label does not move that end, and its grid line is drawn all the same.
class LabelRow {
 public:
  bool Fits(int left) const { return left > lastRight_ + 4; }
  void Place(int right) { lastRight_ = right; }

 private:
  int lastRight_ = 0;
};

// One row of x labels: the text of each and the distance of its top below the plot's bottom.
struct TXLabelRow {
  LabelText Text;
  int OffsetBelow = 6;
};

// Vertical silver grid lines at the sweep's values, from yLow up to yHigh, each followed by its
// labels (the canvas's current font and brush), centred on the line at
// MapY(yLow) + OffsetBelow, under the overlap rule, row by row.
void DrawXGrid(Canvas& canvas, const PlotMapping& mapping, const GridSweep& sweep, double yLow,
               double yHigh, const std::vector<TXLabelRow>& rows);

// Horizontal silver grid lines at the sweep's values, from xLow to xHigh, each followed by its
// label when `text` is set: right end `gapLeft` pixels left of MapX(xLow), middle on the line.
void DrawYGrid(Canvas& canvas, const PlotMapping& mapping, const GridSweep& sweep, double xLow,
               double xHigh, const LabelText& text, int gapLeft);

// The widest of the labels of the sweep's lines in the canvas's current font (0 without lines).
int WidestLabel(Canvas& canvas, const GridSweep& sweep, const LabelText& text);

}  // namespace krv
