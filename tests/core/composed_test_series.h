#pragma once

// Quotes whose returns follow a composed model (mean, ARCH / GARCH / GJR variance, innovation
// density) with known parameters, for the tests of its estimation.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/models/likelihood/innovation_density.h"
#include "core/models/likelihood/model_spec.h"

namespace krv::testing {

// The parameters of a simulated order-1 model: h_t = c0 + (c1 + gamma1 [e_{t-1} < 0]) e_{t-1}^2
// + b1 h_{t-1}, r_t = mu + e_t, e_t = sqrt(h_t) z_t with z_t of the density's unit-variance law.
struct ComposedParams {
  double c0 = 2e-5;
  double c1 = 0.08;
  double b1 = 0.85;
  double gamma1 = 0;
  double mu = 0;
  InnovationDensity density = InnovationDensity::Normal;
  double nu = 0;
};

// n quotes starting at 100; the innovations are the density's quantiles of uniforms from a
// 64-bit Mersenne Twister seeded with `seed`. With `startAtC0` the series starts as the c0 start
// of the likelihood assumes (h_1 = c0, no lags before the first return); otherwise after a
// burn-in of 500 returns from the unconditional variance, as the sample start approximates.
inline std::vector<double> ComposedQuotes(const ComposedParams& model, int n, std::uint64_t seed,
                                          bool startAtC0 = true) {
  std::mt19937_64 engine(seed);
  const auto uniform = [&engine] {
    return (static_cast<double>(engine() >> 11) + 0.5) * (1.0 / 9007199254740992.0);
  };
  double variance = startAtC0 ? 0.0 : model.c0 / (1 - model.c1 - model.gamma1 / 2 - model.b1);
  double residual = 0;
  std::vector<double> quotes{100.0};
  for (int t = startAtC0 ? 0 : -500; static_cast<int>(quotes.size()) < n; ++t) {
    const double weight = model.c1 + (residual < 0 ? model.gamma1 : 0.0);
    variance = model.c0 + weight * residual * residual + model.b1 * variance;
    residual = std::sqrt(variance) * InnovationQuantile(model.density, uniform(), model.nu);
    if (t >= 0) quotes.push_back(quotes.back() * (1 + model.mu + residual));
  }
  return quotes;
}

}  // namespace krv::testing
