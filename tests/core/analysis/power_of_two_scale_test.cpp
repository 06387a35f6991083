#include "core/analysis/power_of_two_scale.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace krv {
namespace {

// The same bits as std::ldexp: exact products, products rounded into the subnormal range (ties
// among them), overflow, the signs of zero, infinities and NaN, and powers outside the normal
// range handed to ldexp.
TEST(PowerOfTwoScale, GivesTheBitsOfLdexp) {
  const double smallest = std::numeric_limits<double>::denorm_min();
  const double values[] = {0.0,       -0.0,         1.0,   -1.5,     0.1,        3.0,
                           0x1.fffffffffffffp-1,   0x1.0000000000001p0, 0x1.8p-1000,
                           7 * smallest, 3 * smallest, 1e300, -1e-300,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (int k : {0, 1, -1, 52, -52, -60, -1022, 1023, 1000, -1023, -1074, 1024, -1100, 2000}) {
    const PowerOfTwoScale scale(k);
    for (double x : values) {
      const double expected = std::ldexp(x, k), actual = scale(x);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
          << x << " * 2^" << k;
    }
  }
}

}  // namespace
}  // namespace krv
