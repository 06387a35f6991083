#include "core/fractional_noise.h"

#include <cmath>

#include <gtest/gtest.h>

namespace krv::test {
namespace {

// The variance and lag-1 autocorrelation of long fGn series, taken about the process's known
// mean 0 (a sample mean would bias both at high H), match the process's own, 1 and
// 2^(2H-1) - 1, within a few standard errors (the errors grow with H).
TEST(FractionalGaussianNoise, HasTheCovarianceOfItsHurstExponent) {
  const std::size_t n = 1 << 16;
  for (double hurst : {0.3, 0.5, 0.7, 0.9}) {
    SCOPED_TRACE(hurst);
    const std::vector<double> x = FractionalGaussianNoise(n, hurst, 7);
    double c0 = 0, c1 = 0;
    for (std::size_t i = 0; i < n; ++i) c0 += x[i] * x[i];
    for (std::size_t i = 1; i < n; ++i) c1 += x[i] * x[i - 1];
    EXPECT_NEAR(c0 / n, 1.0, hurst > 0.8 ? 0.2 : 0.05);
    EXPECT_NEAR(c1 / c0, std::pow(2.0, 2 * hurst - 1) - 1, hurst > 0.8 ? 0.05 : 0.02);
  }
  EXPECT_EQ(FractionalGaussianNoise(100, 0.7, 3), FractionalGaussianNoise(100, 0.7, 3));
  EXPECT_NE(FractionalGaussianNoise(100, 0.7, 3), FractionalGaussianNoise(100, 0.7, 4));
}

}  // namespace
}  // namespace krv::test
