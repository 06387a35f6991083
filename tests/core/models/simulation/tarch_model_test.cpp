/*
 * Checks GenerateTarch by working backwards from its output: comparing a return with its stored
 * error plus each regime's weighted past returns shows which regime produced it. The errors are
 * checked separately, by resetting the shared random stream and drawing the same innovations
 * again. Unusable orders or delays are refused, whereas values that leave the allowed range still
 * give an ok status, with Failed set and the stored values kept within bounds.
 */
#include "core/models/simulation/tarch_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/random_stream.h"

namespace krv {
namespace {

// Distinct regimes, so that each return tells which one produced it.
TarchParams TwoRegimes(double threshold, int delay) {
  TarchParams params;
  // In each weight list entry 0 is the constant and entry i belongs to lag i. The regimes can be
  // told apart even at step 1, where no past return exists and only the constants 0.002 and -0.003
  // count.
  params.a = {0.002, 0.1, -0.05};
  params.aPrime = {-0.003, -0.2, 0.3, 0.05};
  params.c = {0.0001, 0.2};
  params.Threshold = threshold;
  params.Delay = delay;
  return params;
}

enum class Regime { High, Low };

// Which regime's autoregression, added to the error, gives Z[t] (within rounding).
Regime RegimeOf(const SimulatedSeries& series, const TarchParams& params, int t) {
  const auto predicted = [&](const std::vector<double>& w) {
    long double sum = w[0];
    // Lags reaching before step 1 are left out: at t = 2 the low regime gives -0.003 - 0.2 * Z[1]
    // plus the error.
    for (int i = 1; i < static_cast<int>(w.size()) && t - i >= 1; ++i) {
      sum += w[i] * series.Z[t - i];
    }
    return sum + series.Error[t];
  };
  const long double high = std::fabs(series.Z[t] - predicted(params.a));
  const long double low = std::fabs(series.Z[t] - predicted(params.aPrime));
  EXPECT_TRUE(std::min(high, low) < 1e-15L) << t;
  return high <= low ? Regime::High : Regime::Low;
}

TEST(GenerateTarch, ChoosesTheRegimeFromTheDelayedReturnAndTheThreshold) {
  const int n = 400;
  struct Case { const char* name; double threshold; int delay; };
  const Case cases[] = {{"d = 0, T > 0: always low", 0.5, 0},
                        {"d = 0, T = 0: always high", 0.0, 0},
                        {"d = 0, T < 0: always high", -0.5, 0},
                        {"d = n: always high", 10.0, n},
                        {"d > n: always high", 10.0, n + 7},
                        {"T above every return, d = 1", 1.0, 1},
                        {"T = 0, d = 2", 0.0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TarchParams params = TwoRegimes(c.threshold, c.delay);
    SimulatedSeries series;
    ProgramRandomStream().SetState(3);
    ASSERT_TRUE(GenerateTarch(params, n, series).ok());
    EXPECT_FALSE(series.Failed);
    int lowSteps = 0;
    for (int t = 1; t <= n; ++t) {
      // With d = 0 the return compared is Z[t] itself before it is computed: 0.
      const bool low = t > c.delay && c.threshold > (c.delay == 0 ? 0.0L : series.Z[t - c.delay]);
      ASSERT_EQ(RegimeOf(series, params, t), low ? Regime::Low : Regime::High) << t;
      lowSteps += low;
    }
    // Step 1 has no return one step back and falls to the high regime, so 399 of the 400 steps are
    // low.
    if (c.delay == 1 && c.threshold == 1.0) {
      EXPECT_EQ(lowSteps, n - 1);
    }
    if (c.delay == 2) {
      EXPECT_GT(lowSteps, 0);
    }
  }
}

// Replays the stream: each error is the square root of its ARCH variance times the next
// innovation.
TEST(GenerateTarch, ErrorsFollowTheirArchVariance) {
  TarchParams params = TwoRegimes(0, 1);
  params.c = {0.0002, 0.3, 0.1, 0.05};
  SimulatedSeries series;
  ProgramRandomStream().SetState(8);
  ASSERT_TRUE(GenerateTarch(params, 300, series).ok());
  // No innovations are discarded after the reset, since the first one drawn belongs to step 1:
  // this generator has no burn-in.
  ProgramRandomStream().SetState(8);
  for (int t = 1; t <= 300; ++t) {
    long double variance = params.c[0];
    for (int i = 1; i <= 3 && t - i >= 1; ++i) {
      variance += params.c[i] * series.Error[t - i] * series.Error[t - i];
    }
    ASSERT_NEAR(series.Variance[t], variance, 1e-15L * variance) << t;
    // The stored variance is used, not the one recomputed above, so that no rounding difference
    // spoils the exact comparison.
    ASSERT_EQ(series.Error[t], std::sqrt(series.Variance[t]) * NormalInnovation()) << t;
  }
}

TEST(GenerateTarch, OutOfRangeValuesFailWithoutNaN) {
  struct Case { const char* name; TarchParams params; };
  TarchParams negativeVariance = TwoRegimes(0, 1);
  negativeVariance.c = {-0.001, 0.01};
  TarchParams explosiveReturns = TwoRegimes(0, 1);
  explosiveReturns.a = {0.01, 3.0};
  explosiveReturns.aPrime = {0.01, 3.0};
  // The error at step 1 has a standard deviation of 0.01 and innovations stay below 4.3 in size,
  // so the first return is at most about -1.5 + 0.043 = -1.457.
  TarchParams fallingBelowMinusOne = TwoRegimes(0, 1);
  fallingBelowMinusOne.a = {-1.5, 0};
  fallingBelowMinusOne.aPrime = {-1.5, 0};
  const Case cases[] = {{"negative variance", negativeVariance},
                        {"returns beyond 30000", explosiveReturns},
                        {"return below -1", fallingBelowMinusOne}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedSeries series;
    ASSERT_TRUE(GenerateTarch(c.params, 200, series).ok());
    EXPECT_TRUE(series.Failed);
    for (int t = 0; t <= 200; ++t) {
      ASSERT_FALSE(std::isnan(series.Z[t]) || std::isnan(series.Variance[t])) << t;
      ASSERT_LE(std::fabs(series.Z[t]), 30000.0L);
      ASSERT_TRUE(series.X[t] > 0 && series.X[t] <= 1e15L) << t;
    }
  }
}

TEST(GenerateTarch, RefusesUnusableOrdersAndDelays) {
  // Each set departs from a usable one in a single respect: c with a constant and no lag, a with a
  // constant and 16 lags, or a delay of -1.
  TarchParams noLag = TwoRegimes(0, 1);
  noLag.c = {0.001};
  TarchParams tooLong = TwoRegimes(0, 1);
  tooLong.a.assign(17, 0.01);
  const TarchParams negativeDelay = TwoRegimes(0, -1);
  for (const TarchParams& params : {noLag, tooLong, negativeDelay}) {
    SimulatedSeries series;
    EXPECT_FALSE(GenerateTarch(params, 100, series).ok());
    EXPECT_FALSE(series.Generated);
  }
  SimulatedSeries series;
  EXPECT_FALSE(GenerateTarch(TarchParams{}, MaxSampleLength + 1, series).ok());
}

}  // namespace
}  // namespace krv
