#pragma once

#include <span>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/result.h"

namespace krv {

// The correlation analyses and the standardised variogram do not change when a series is
// multiplied by a positive constant. They therefore work on series scaled by one power of two
// (an exact operation) so that the largest magnitude lies in [0.5, 1): their squares and sums of
// products can then neither overflow nor vanish, whatever the quotes (anything in (0, 1e15]).

// Quotes the analyses can read: every one finite and non-zero, as the loader guarantees for a data
// set (0 < q <= 1e15). A zero gives the loader's "One of data is ZERO...", a value that is not
// finite its "One of data is too large (>1e+15)...".
Status CheckQuotes(std::span<const double> quotes);

// The derived series of DeriveSeries (element 0 holds s_1), scaled as above. When every element is
// finite in double precision the values are DeriveSeries' own; when a return overflows (a jump
// from 1e-300 to 1e15 is a return of 1e315, and its square is larger still) the elements are
// formed in extended precision and scaled there, so the series keeps its shape. A series of zeros
// stays zeros.
std::vector<double> DeriveScaledSeries(std::span<const double> quotes,
                                       Interpretation interpretation);

// Deviations of a series from its mean, with the sum of their squares. The mean and the sum are
// accumulated in extended precision; a series whose values are all equal gives deviations and a
// sum that are exactly 0 (its mean is taken as that value, not as a rounded quotient).
struct CentredSeries {
  std::vector<double> Deviations;
  double Mean = 0;
  double SumOfSquares = 0;
};
CentredSeries CentreSeries(std::span<const double> values);

}  // namespace krv
