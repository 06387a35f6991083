#pragma once

#include <span>
#include <vector>

namespace krv {

// Sums of lagged products, the numerators of sample auto- and cross-correlations, for many lags
// at once. They are computed through discrete Fourier transforms (KissFFT in double precision)
// on zero-padded series, which costs O(n log n) instead of O(n * lags). Each series is first
// scaled by a power of two to a norm near 1, so that two series transformed together cannot
// drown each other's rounding. The absolute error of a sum is then a small multiple of
// 1e-16 * sqrt(sum a^2 * sum b^2), growing slowly with n; divided by that norm, as a correlation
// is, it stays near 1e-15. Sums that cancel far below the norm carry a relative error well above
// rounding: pass deviations from the mean, never raw levels.

// Lag products of two series of the same length n, for k = 0 .. lags - 1 (lags <= n):
//   Forward[k]  = sum over t = k .. n-1 of a[t] * b[t-k]   (a now, b k steps earlier),
//   Backward[k] = sum over t = k .. n-1 of b[t] * a[t-k]   (b now, a k steps earlier).
// Forward[0] and Backward[0] are the same sum.
struct CrossLagProducts {
  std::vector<double> Forward;
  std::vector<double> Backward;
};
CrossLagProducts ComputeCrossLagProducts(std::span<const double> a, std::span<const double> b,
                                   int lags);

// Lag products of each of two series with itself, for k = 0 .. lagsFirst - 1 and
// 0 .. lagsSecond - 1: sum over t = k .. n-1 of a[t] * a[t-k] (and likewise for b). The series
// may differ in length; an empty second series gives an empty Second. Both are transformed
// together, as the real and imaginary parts of one complex series.
struct AutoLagProducts {
  std::vector<double> First;
  std::vector<double> Second;
};
AutoLagProducts ComputeAutoLagProducts(std::span<const double> a, int lagsFirst,
                                 std::span<const double> b, int lagsSecond);

// Both: the lag products of each of two series of the same length n with itself and with the
// other, k = 0 .. lags - 1, from one forward transform: the bits of ComputeAutoLagProducts(a,
// lags, b, lags) and ComputeCrossLagProducts(a, b, lags), three transforms instead of four.
struct AllLagProducts {
  AutoLagProducts Auto;
  CrossLagProducts Cross;
};
AllLagProducts ComputeAllLagProducts(std::span<const double> a, std::span<const double> b,
                                     int lags);

// The smallest length >= n whose only prime factors are 2, 3 and 5 (the lengths KissFFT
// transforms fastest); 1 for n <= 1.
std::size_t FastTransformLength(std::size_t n);

}  // namespace krv
