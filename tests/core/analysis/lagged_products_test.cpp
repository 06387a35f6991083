#include "core/analysis/lagged_products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace krv {
namespace {

// The same arguments give the same series again, which the repeated-transform test relies on when
// it rebuilds its input.
std::vector<double> Noise(std::size_t n, unsigned seed, double scale) {
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> normal(0, scale);
  std::vector<double> v(n);
  for (double& x : v) x = normal(generator);
  return v;
}

// The sum starts at t = k, the first index with a partner k places earlier. Before needs at least
// now.size() - k elements.
double DirectSum(const std::vector<double>& now, const std::vector<double>& before, int k) {
  long double sum = 0;
  for (std::size_t t = static_cast<std::size_t>(k); t < now.size(); ++t)
    sum += static_cast<long double>(now[t]) * before[t - k];
  return static_cast<double>(sum);
}

double Norm(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return std::sqrt(sum);
}

TEST(LaggedProducts, MatchDirectSumsInBothDirections) {
  for (std::size_t n : {1u, 2u, 7u, 100u, 333u}) {
    SCOPED_TRACE(n);
    // Series of very different scales: each is transformed at its own.
    const std::vector<double> a = Noise(n, 1, 1e-9), b = Noise(n, 2, 1e6);
    const int lags = static_cast<int>(n);
    const CrossLagProducts cross = ComputeCrossLagProducts(a, b, lags);
    // The product of the norms bounds the sum at every lag. A tolerance relative to the sum itself
    // would fail at lags where the terms nearly cancel.
    const double tolerance = 1e-14 * Norm(a) * Norm(b);
    for (int k = 0; k < lags; ++k) {
      EXPECT_NEAR(cross.Forward[k], DirectSum(a, b, k), tolerance);
      EXPECT_NEAR(cross.Backward[k], DirectSum(b, a, k), tolerance);
    }
  }
}

// Series long enough for the transform to be split into column and row transforms (padded
// lengths of 2^20 and more), in both directions and for two autocorrelations at once: sampled
// lags, the first and the last among them, against their direct sums.
TEST(LaggedProducts, SplitTransformsOfLongSeriesMatchDirectSums) {
  const std::vector<double> a = Noise(700001, 5, 1e-3), b = Noise(700001, 6, 1e4);
  const int lags = 350000;
  const CrossLagProducts cross = ComputeCrossLagProducts(a, b, lags);
  const AutoLagProducts autos = ComputeAutoLagProducts(a, lags, b, 1000);
  ASSERT_GE(FastTransformLength(a.size() + lags), std::size_t{1} << 20);
  const double crossTolerance = 1e-14 * Norm(a) * Norm(b);
  for (int k : {0, 1, 2, 17, 4096, 123457, 349999}) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(cross.Forward[k], DirectSum(a, b, k), crossTolerance);
    EXPECT_NEAR(cross.Backward[k], DirectSum(b, a, k), crossTolerance);
    EXPECT_NEAR(autos.First[k], DirectSum(a, a, k), 1e-14 * Norm(a) * Norm(a));
  }
  for (int k : {0, 999}) EXPECT_NEAR(autos.Second[k], DirectSum(b, b, k), 1e-14 * Norm(b) * Norm(b));
  // One series alone goes through transforms of half the length: even and odd lags.
  for (const std::vector<double>* series : {&a, &b}) {
    const AutoLagProducts alone = ComputeAutoLagProducts(*series, lags, {}, 0);
    ASSERT_EQ(alone.First.size(), std::size_t(lags));
    EXPECT_TRUE(alone.Second.empty());
    const double tolerance = 1e-14 * Norm(*series) * Norm(*series);
    for (int k : {0, 1, 2, 3, 17, 4096, 123457, 349998, 349999})
      EXPECT_NEAR(alone.First[k], DirectSum(*series, *series, k), tolerance) << k;
  }
}

// One forward transform for both kinds of products gives the bits of the two computations
// apart, on a short series and on one whose transforms are split.
TEST(LaggedProducts, AllProductsFromOneTransformHaveTheBitsOfBoth) {
  for (std::size_t n : {7u, 333u, 700001u}) {
    SCOPED_TRACE(n);
    const std::vector<double> a = Noise(n, 7, 1e-3), b = Noise(n, 8, 1e5);
    const int lags = static_cast<int>(n / 2);
    const AllLagProducts all = ComputeAllLagProducts(a, b, lags);
    const AutoLagProducts autos = ComputeAutoLagProducts(a, lags, b, lags);
    const CrossLagProducts cross = ComputeCrossLagProducts(a, b, lags);
    EXPECT_EQ(all.Auto.First, autos.First);
    EXPECT_EQ(all.Auto.Second, autos.Second);
    EXPECT_EQ(all.Cross.Forward, cross.Forward);
    EXPECT_EQ(all.Cross.Backward, cross.Backward);
  }
}

TEST(LaggedProducts, TransformTwoAutocorrelationsTogether) {
  // The scales lie 24 powers of ten apart, so rounding errors of the large series leaking into the
  // small one would swamp its products.
  const std::vector<double> a = Noise(250, 3, 1e-12), b = Noise(90, 4, 1e12);
  const AutoLagProducts products = ComputeAutoLagProducts(a, 125, b, 45);
  ASSERT_EQ(products.First.size(), 125u);
  ASSERT_EQ(products.Second.size(), 45u);
  for (int k = 0; k < 125; ++k)
    EXPECT_NEAR(products.First[k], DirectSum(a, a, k), 1e-14 * Norm(a) * Norm(a));
  for (int k = 0; k < 45; ++k)
    EXPECT_NEAR(products.Second[k], DirectSum(b, b, k), 1e-14 * Norm(b) * Norm(b));
  EXPECT_TRUE(ComputeAutoLagProducts(a, 10, {}, 0).Second.empty());
}

// Transforms of many lengths in turn, more than are kept planned, then again in the reverse
// order and from two threads at once: each gives the same bits as the first time.
TEST(LaggedProducts, RepeatedTransformsGiveTheSameBits) {
  const std::size_t lengths[] = {40, 41, 90, 100, 333, 7, 64};
  std::vector<CrossLagProducts> first;
  for (std::size_t n : lengths) {
    const std::vector<double> a = Noise(n, 5, 1), b = Noise(n, 6, 1);
    first.push_back(ComputeCrossLagProducts(a, b, static_cast<int>(n)));
  }
  // Only reads the first results, so both threads may call it at once.
  const auto same = [&](std::size_t i) {
    const std::size_t n = lengths[i];
    const std::vector<double> a = Noise(n, 5, 1), b = Noise(n, 6, 1);
    const CrossLagProducts again = ComputeCrossLagProducts(a, b, static_cast<int>(n));
    return again.Forward == first[i].Forward && again.Backward == first[i].Backward;
  };
  for (std::size_t i = std::size(lengths); i-- > 0;) EXPECT_TRUE(same(i)) << lengths[i];
  bool otherThread = true;
  std::thread other([&] {
    for (std::size_t i = 0; i < std::size(lengths); ++i) otherThread = otherThread && same(i);
  });
  for (std::size_t i = 0; i < std::size(lengths); ++i) EXPECT_TRUE(same(i)) << lengths[i];
  // The other thread writes otherThread, so it may be read only after the join.
  other.join();
  EXPECT_TRUE(otherThread);
}

TEST(LaggedProducts, PadToLengthsOfTwosThreesAndFives) {
  struct Case {
    std::size_t n, length;
  };
  // A length that already qualifies is kept, others go up: 75000 = 2^3 * 3 * 5^5 and 101250 = 2 *
  // 3^4 * 5^4.
  const Case cases[] = {{0, 1}, {1, 1}, {7, 8}, {11, 12}, {74996, 75000}, {100001, 101250}};
  for (const Case& c : cases) EXPECT_EQ(FastTransformLength(c.n), c.length) << c.n;
}

}  // namespace
}  // namespace krv
