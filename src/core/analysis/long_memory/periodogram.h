#pragma once

#include <span>
#include <vector>

namespace krv {

// The periodogram of x_0 .. x_{n-1} at the Fourier frequencies lambda_j = 2 pi j / n,
// j = 1 .. count:
//   I(lambda_j) = |sum_t x_t exp(-i lambda_j t)|^2 / (2 pi n).
// At these frequencies the sum of exp(-i lambda_j t) over t is 0, so the mean of x does not enter.
// The discrete Fourier transform of any length n is formed by Bluestein's chirp-z algorithm
// (Bluestein 1970) over power-of-two KissFFT transforms: O(n log n) whatever the factors of n,
// with chirp angles reduced modulo 2 pi exactly (k^2 mod 2n) so that they keep full precision.
// Element j - 1 holds I(lambda_j); `count` must lie in 1 .. n - 1.
std::vector<double> Periodogram(std::span<const double> x, int count);

// The number of Fourier frequencies m = floor(n^alpha) that the semiparametric estimates of d
// use (alpha in [0.5, 0.8]), at most floor((n - 1) / 2) so that every frequency lies below pi.
int SpectralBandwidth(int n, double alpha);

// The smallest and largest bandwidth exponents accepted, and the default.
inline constexpr double kMinBandwidthExponent = 0.5;
inline constexpr double kMaxBandwidthExponent = 0.8;
inline constexpr double kDefaultBandwidthExponent = 0.65;

}  // namespace krv
