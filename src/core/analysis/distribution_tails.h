#pragma once

namespace krv {

// Two-sided p-value of a standard normal statistic: P(|Z| >= |z|) = erfc(|z| / sqrt 2).
// A NaN statistic gives NaN.
double NormalTwoSidedP(double z);

// Upper tail of the chi-square distribution with `degrees` (> 0) degrees of freedom:
// P(X >= x) = Q(degrees / 2, x / 2), the regularised upper incomplete gamma function; 1 for
// x <= 0. A NaN statistic gives NaN.
double ChiSquareUpperTail(double x, double degrees);

}  // namespace krv
