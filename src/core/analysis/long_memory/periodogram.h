#pragma once

#include <span>
#include <vector>

namespace krv {

// The periodogram of x_0 .. x_{n-1} at the Fourier frequencies lambda_j = 2 pi j / n,
// j = 1 .. count:
//   I(lambda_j) = |sum_t x_t exp(-i lambda_j t)|^2 / (2 pi n).
// At these frequencies the sum of exp(-i lambda_j t) over t is 0, so the mean of x does not enter.
// The discrete Fourier transform of any length n is formed by Bluestein's chirp-z algorithm
// (Bluestein 1970) over KissFFT transforms of a length >= n + count with no prime factor above 5
// (only the first count + 1 outputs of the convolution are needed): O(n log n) whatever the
// factors of n,
// with chirp angles reduced modulo 2 pi exactly (k^2 mod 2n) so that they keep full precision.
// Element j - 1 holds I(lambda_j); `count` must lie in 1 .. n - 1.
std::vector<double> Periodogram(std::span<const double> x, int count);

// The squared correlation that conditional heteroskedasticity puts between the Fourier
// transforms of x at two frequencies Delta = k - j Fourier steps apart: with x_t = sigma_t e_t,
// e_t independent of unit variance, given the volatility path
//   corr(J_j, J_k) = sum_t sigma_t^2 exp(-i lambda_Delta t) / sum_t sigma_t^2,
// estimated with sigma_t^2 by (x_t - mean)^2:
//   rho(Delta) = |sum_t c_t^2 exp(-i lambda_Delta t)|^2 / (sum_t c_t^2)^2,  c_t = x_t - mean.
// For Gaussian e_t, I_j / f_j and I_k / f_k are then unit exponentials with correlation
// rho(Delta), and log I_j, log I_k have covariance Li2(rho(Delta)); for i.i.d. x rho is about
// 2 / n. Element Delta - 1 holds rho(Delta), Delta = 1 .. count (count <= n - 1). The robust
// standard errors of GPH and local Whittle (log_periodogram.h, local_whittle.h) sum over it.
std::vector<double> VolatilityCoherence(std::span<const double> x, int count);

// The number of Fourier frequencies m = floor(n^alpha) that the semiparametric estimates of d
// use (alpha in [0.5, 0.8]), at most floor((n - 1) / 2) so that every frequency lies below pi.
int SpectralBandwidth(int n, double alpha);

// The smallest and largest bandwidth exponents accepted, and the default.
inline constexpr double kMinBandwidthExponent = 0.5;
inline constexpr double kMaxBandwidthExponent = 0.8;
inline constexpr double kDefaultBandwidthExponent = 0.65;

}  // namespace krv
