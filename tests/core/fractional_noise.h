#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include <kissfft.hh>

namespace krv::test {

// `length` values of fractional Gaussian noise with Hurst exponent `hurst` (0 < H < 1), unit
// variance, by circulant embedding (Davies and Harte, "Tests for Hurst effect", Biometrika 1987):
// the autocovariance g(k) = (|k+1|^2H - 2|k|^2H + |k-1|^2H) / 2 is embedded in a circulant of
// size 2 * length, whose eigenvalues are non-negative for fractional Gaussian noise, and
// Re FFT(sqrt(lambda / M) (Z1 + i Z2)) has exactly that covariance. H = 0.5 gives white noise.
// The same seed gives the same series; the draws come from a local generator, not the program's
// stream, so a test series leaves the program's simulations alone.
inline std::vector<double> FractionalGaussianNoise(std::size_t length, double hurst,
                                                   std::uint64_t seed) {
  const std::size_t m = 2 * length;
  auto covariance = [hurst](double k) {
    return 0.5 * (std::pow(std::fabs(k + 1), 2 * hurst) - 2 * std::pow(std::fabs(k), 2 * hurst) +
                  std::pow(std::fabs(k - 1), 2 * hurst));
  };
  std::vector<std::complex<double>> row(m), eigen(m);
  for (std::size_t j = 0; j < m; ++j) {
    const double lag = j <= length ? double(j) : double(m - j);
    row[j] = covariance(lag);
  }
  kissfft<double> fft(m, false);
  fft.transform(row.data(), eigen.data());

  std::mt19937_64 generator(seed);
  auto uniform = [&generator] {  // (0, 1), never 0
    return (double(generator() >> 11) + 0.5) * 0x1.0p-53;
  };
  std::vector<std::complex<double>> weighted(m), path(m);
  for (std::size_t k = 0; k < m; ++k) {
    const double radius = std::sqrt(-2 * std::log(uniform()));
    const double angle = 2 * std::numbers::pi * uniform();
    const double scale = std::sqrt(std::max(eigen[k].real(), 0.0) / double(m));
    weighted[k] = scale * std::complex<double>(radius * std::cos(angle), radius * std::sin(angle));
  }
  fft.transform(weighted.data(), path.data());
  std::vector<double> noise(length);
  for (std::size_t i = 0; i < length; ++i) noise[i] = path[i].real();
  return noise;
}

// Quotes whose simple returns are `returns` scaled by `scale`, starting at 100: what a data set
// holding a series with those returns looks like.
inline std::vector<double> QuotesOfReturns(const std::vector<double>& returns, double scale) {
  std::vector<double> quotes{100.0};
  quotes.reserve(returns.size() + 1);
  for (double r : returns) quotes.push_back(quotes.back() * (1 + scale * r));
  return quotes;
}

}  // namespace krv::test
