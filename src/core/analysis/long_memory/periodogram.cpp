/*
 * Computes the periodogram at the first Fourier frequencies by rewriting the transform as a
 * convolution with a chirp, which lets the FFT run at a convenient length whatever the length of
 * the series. The coherence puts the squared deviations from the mean through the same routine and
 * rescales the result, and a small helper turns an exponent into a number of ordinates.
 */
#include "core/analysis/long_memory/periodogram.h"

#include "core/analysis/lagged_products.h"

#include <kissfft.hh>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>
#include <numbers>

namespace krv {

std::vector<double> Periodogram(std::span<const double> x, int count) {
  using Complex = std::complex<double>;
  const std::size_t n = x.size();
  assert(count >= 1 && static_cast<std::size_t>(count) < n);
  // Outputs 0 .. count of a circular convolution of length L >= n + count are free of wrap-around.
  const std::size_t length = FastTransformLength(n + static_cast<std::size_t>(count));
  // chirp[k] = exp(-i pi k^2 / n), the angle taken from k^2 mod 2n.
  std::vector<Complex> chirp(n);
  // The chirp repeats when k^2 grows by 2n, so the reduction changes no value but keeps the angle
  // small and the sine and cosine accurate. For n = 5 and k = 4, 16 mod 10 = 6.
  const unsigned long long period = 2ull * n;
  for (std::size_t k = 0; k < n; ++k) {
    const unsigned long long square = (static_cast<unsigned long long>(k) * k) % period;
    const double angle = -std::numbers::pi * static_cast<double>(square) / static_cast<double>(n);
    chirp[k] = Complex(std::cos(angle), std::sin(angle));
  }
  // X_j = chirp[j] * sum_t (x_t chirp[t]) conj(chirp[j - t]): a convolution of length 2n - 1.
  std::vector<Complex> a(length), b(length), fa(length), fb(length);
  // The mean is not subtracted: a constant sums to zero over the n points at frequencies 1 .. n -
  // 1.
  for (std::size_t t = 0; t < n; ++t) a[t] = x[t] * chirp[t];
  b[0] = std::conj(chirp[0]);
  // Negative lags wrap to the end of the buffer. For n = 5, count = 2 and length 8 they fill 4 ..
  // 7 and the positive lags 1 .. 2; length >= n + count keeps the two apart.
  for (std::size_t k = 1; k < n; ++k) b[length - k] = std::conj(chirp[k]);
  for (int k = 1; k <= count; ++k) b[k] = std::conj(chirp[k]);
  const kissfft<double> forward(length, false);
  forward.transform(a.data(), fa.data());
  forward.transform(b.data(), fb.data());
  for (std::size_t f = 0; f < length; ++f) fa[f] = std::conj(fa[f] * fb[f]);
  forward.transform(fa.data(), a.data());  // conj of the unscaled inverse transform
  std::vector<double> result(static_cast<std::size_t>(count));
  // The squared modulus of an unscaled inverse carries length^2. One factor is divided out here
  // and the other in the loop, leaving |X_j|^2 / (2 pi n).
  const double scale = 1.0 / (static_cast<double>(length) * 2 * std::numbers::pi *
                              static_cast<double>(n));
  for (int j = 1; j <= count; ++j) {
    const Complex value = chirp[j] * std::conj(a[j]);
    result[j - 1] = std::norm(value) * scale / static_cast<double>(length);
  }
  return result;
}

std::vector<double> VolatilityCoherence(std::span<const double> x, int count) {
  long double total = 0;
  for (double value : x) total += value;
  const double mean = static_cast<double>(total / x.size());
  std::vector<double> squares(x.size());
  long double sum = 0;
  for (std::size_t t = 0; t < x.size(); ++t) {
    squares[t] = (x[t] - mean) * (x[t] - mean);
    sum += squares[t];
  }
  std::vector<double> coherence = Periodogram(squares, count);
  // Cancels the periodogram's 1 / (2 pi n) and divides by the squared sum, leaving |sum_t s_t
  // e^(-i lambda_k t)|^2 / (sum_t s_t)^2 for the squares s_t.
  const double scale = 2 * std::numbers::pi * static_cast<double>(x.size()) /
                       static_cast<double>(sum * sum);
  // The squares are not negative, so the ratio exceeds 1 by rounding at most. The argument order
  // matters: with no deviations at all, 0 times infinity is NaN and std::min returns its first
  // argument, 1.
  for (double& value : coherence) value = std::min(1.0, value * scale);
  return coherence;
}

int SpectralBandwidth(int n, double alpha) {
  const int m = static_cast<int>(std::floor(std::pow(static_cast<double>(n), alpha)));
  // The cap keeps the frequencies below pi and matters for short series: n = 20 with alpha = 0.8
  // gives 10, cut to 9, while n = 1000 with 0.65 keeps 89.
  return std::min(m, (n - 1) / 2);
}

}  // namespace krv
