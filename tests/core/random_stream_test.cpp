#include "core/random_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace krv {
namespace {

// Restarts the program stream from its start-up state for one test and restores it afterwards.
class RandomStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramRandomStream().State();
    ProgramRandomStream().SetState(1);
  }
  void TearDown() override { ProgramRandomStream().SetState(saved_); }

 private:
  std::uint64_t saved_ = 0;
};

TEST_F(RandomStreamTest, FirstDrawsFromTheStartState) {
  // Bits 32..62 of 1*22695477+1, then of each following state, worked out with 128-bit integers:
  // 22695478 is below 2^32, so the first draw is 0.
  const std::vector<std::uint32_t> expected = {0, 119927, 950081144, 759785117, 1840109577,
                                               702887796};
  std::vector<std::uint32_t> draws;
  for (std::size_t i = 0; i < expected.size(); ++i)
    draws.push_back(ProgramRandomStream().NextDraw());
  EXPECT_EQ(draws, expected);
}

TEST_F(RandomStreamTest, UniformIntIsTheDrawModuloM) {
  EXPECT_EQ(UniformInt(100), 0);          // draw 0
  EXPECT_EQ(UniformInt(100), 27);         // 119927 mod 100
  EXPECT_EQ(UniformInt(0), 0);            // 950081144 consumed
  EXPECT_EQ(UniformInt(10000), 5117);     // 759785117 mod 10000
  EXPECT_EQ(UniformInt(-5), 0);           // consumed as well
  EXPECT_EQ(ProgramRandomStream().NextDraw(), 702887796u);
}

TEST_F(RandomStreamTest, SkipEqualsThatManyDraws) {
  // Counts with every low bit pattern, a power of two, and one past 2^32 (the multiplier's
  // powers wrap there), each from a state that is not the start.
  for (std::uint64_t count : {0ull, 1ull, 2ull, 3ull, 7ull, 20ull, 1000ull, 1024ull, 65537ull}) {
    RandomStream stepped, skipped;
    stepped.SetState(0x9E3779B97F4A7C15ull);
    skipped.SetState(0x9E3779B97F4A7C15ull);
    for (std::uint64_t i = 0; i < count; ++i) stepped.NextDraw();
    skipped.Skip(count);
    EXPECT_EQ(skipped.State(), stepped.State()) << count;
  }
  // 2^32 + 1 steps: x -> a^(2^32+1) x + c (a^(2^32+1) - 1) / (a - 1) checked by splitting it into
  // two skips whose order must not matter.
  RandomStream whole, split;
  whole.Skip((1ull << 32) + 1);
  split.Skip(1);
  split.Skip(1ull << 32);
  EXPECT_EQ(whole.State(), split.State());
  split.SetState(1);
  split.Skip(1ull << 32);
  split.Skip(1);
  EXPECT_EQ(whole.State(), split.State());
}

TEST_F(RandomStreamTest, UniformIntStaysBelowM) {
  for (int m : {1, 2, 7, 100, 10000}) {
    bool sawTop = false;
    for (int i = 0; i < 20000; ++i) {
      const int value = UniformInt(m);
      ASSERT_GE(value, 0);
      ASSERT_LT(value, m);
      sawTop = sawTop || value == m - 1;
    }
    EXPECT_TRUE(sawTop) << m;
  }
}

TEST_F(RandomStreamTest, FirstInnovationRedrawsAZeroUniform) {
  // Draw 0 gives U1 = 0 and is drawn again: U1 = 0.9927 (119927), U2 = 0.1144 (950081144), so the
  // innovation is sqrt(-2 ln 0.9927) cos(2 pi 0.1144).
  const long double expected = std::sqrt(-2.0 * std::log(0.9927)) * std::cos(6.283185307179586 * 0.1144);
  EXPECT_NEAR(static_cast<double>(NormalInnovation()), static_cast<double>(expected), 1e-15);
  EXPECT_EQ(ProgramRandomStream().NextDraw(), 759785117u);  // three draws consumed
}

TEST_F(RandomStreamTest, InnovationsAreBoundedAndStandardNormal) {
  const double bound = std::sqrt(-2.0 * std::log(0.0001));  // 4.29193...
  const int draws = 200000;
  long double sum = 0, squareSum = 0;
  double largest = 0;
  for (int i = 0; i < draws; ++i) {
    const long double e = NormalInnovation();
    sum += e;
    squareSum += e * e;
    largest = std::max(largest, static_cast<double>(std::fabs(e)));
  }
  EXPECT_LE(largest, bound);
  EXPECT_GT(largest, 4.0);
  EXPECT_NEAR(static_cast<double>(sum / draws), 0.0, 0.01);
  EXPECT_NEAR(static_cast<double>(squareSum / draws), 1.0, 0.02);
}

}  // namespace
}  // namespace krv
