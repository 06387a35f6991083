#pragma once

// Small series for the estimation tests: quotes compounded from GARCH(1,1) returns drawn with a
// fixed seed, the example files (ExampleQuotes), and a series with its returns scaled.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/analysis_series.h"

namespace krv::testing {

// n quotes starting at 100 whose returns follow a GARCH(1,1) with the given coefficients; the
// innovations are Box-Muller normals from a 64-bit Mersenne Twister seeded with `seed`.
inline std::vector<double> GarchQuotes(int n, std::uint64_t seed, double c0 = 2e-5,
                                       double c1 = 0.1, double b1 = 0.8) {
  std::mt19937_64 engine(seed);
  const auto uniform = [&engine] {
    return (static_cast<double>(engine() >> 11) + 0.5) * (1.0 / 9007199254740992.0);
  };
  std::vector<double> quotes{100.0};
  double variance = c0 / (1 - c1 - b1), previous = 0;
  while (static_cast<int>(quotes.size()) < n) {
    variance = c0 + c1 * previous * previous + b1 * variance;
    const double normal =
        std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    previous = std::sqrt(variance) * normal;
    quotes.push_back(quotes.back() * (1 + previous));
  }
  return quotes;
}

// The quotes whose returns are those of `quotes` times `factor`.
inline std::vector<double> ScaledReturns(const std::vector<double>& quotes, double factor) {
  std::vector<double> scaled{quotes[0]};
  for (std::size_t t = 1; t < quotes.size(); ++t) {
    const double r = (quotes[t] - quotes[t - 1]) / quotes[t - 1];
    scaled.push_back(scaled.back() * (1 + factor * r));
  }
  return scaled;
}

}  // namespace krv::testing
