/*
 * Checks the GARCH simulator by regenerating its random draws and recomputing its series.
 * GenerateGarch takes its innovations from the program-wide random stream, so a test that needs
 * particular draws sets the stream's state first. Bad arguments and lack of memory come back as a
 * failed Status, while a run that becomes explosive or negative returns ok and sets Failed on the
 * series. The arrays are indexed by step from 0 to n, with the presample steps at a return of 0
 * and a quote of 100.
 */
#include "core/models/simulation/garch_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/data/series_memory.h"
#include "core/models/simulation/harch_model.h"
#include "core/random_stream.h"

namespace krv {
namespace {

// Largest magnitude of an innovation: U1 is at least 0.0001 on the 1/10000 grid.
const long double kInnovationBound = std::sqrt(-2.0L * std::log(0.0001L)) + 1e-12L;

// The order is set apart from the list lengths, so a test can ask for order 0 or 5 with short
// lists. Entries not listed keep the value that GarchParams gives them.
GarchParams Garch(int order, std::initializer_list<double> c, std::initializer_list<double> b) {
  GarchParams params;
  params.Order = order;
  std::copy(c.begin(), c.end(), params.c);
  std::copy(b.begin(), b.end(), params.b);
  return params;
}

TEST(GenerateGarch, DefaultGarchStartsFromTheConstantAndStaysStationary) {
  ProgramRandomStream().SetState(1);
  SimulatedSeries series;
  ASSERT_TRUE(GenerateGarch(GarchParams{}, 4000, series).ok());
  EXPECT_EQ(series.Z[0], 0.0L);
  EXPECT_EQ(series.Variance[1], static_cast<long double>(0.0001));  // c0 as a double
  EXPECT_EQ(series.X[0], 100.0L);
  EXPECT_FALSE(series.Failed);
  EXPECT_TRUE(series.Generated);
  EXPECT_EQ(series.Length, 4000);
}

// Replays the stream: every return must be the square root of its variance times the next
// innovation, one innovation per step from t = p on, and every variance must follow the
// recursion from the returns and variances before it.
TEST(GenerateGarch, EachStepUsesTheRecursionAndOneInnovation) {
  const GarchParams cases[] = {Garch(1, {0.0001, 0.4}, {0.4}),
                                Garch(2, {0.0002, 0.2, 0.1}, {0.3, 0.2}),
                                Garch(4, {0.0001, 0.1, 0.1, 0.05, 0.05}, {0.2, 0.1, 0.1, 0.1}),
                                Garch(3, {0.0003, 0.3, 0.2, 0.1}, {0, 0, 0})};
  for (const GarchParams& params : cases) {
    SCOPED_TRACE(params.Order);
    ProgramRandomStream().SetState(77);
    SimulatedSeries series;
    const int n = 300;
    ASSERT_TRUE(GenerateGarch(params, n, series).ok());
    // Rewinding to the state used for the generation makes NormalInnovation below return the same
    // draws again.
    ProgramRandomStream().SetState(77);
    const int p = params.Order;
    for (int t = 0; t < p; ++t) {
      EXPECT_EQ(series.Z[t], 0.0L);
      EXPECT_EQ(series.X[t], 100.0L);
    }
    for (int t = p; t <= n; ++t) {
      long double expected = params.c[0];
      for (int i = 1; i <= p; ++i) {
        // c is indexed by lag, with c0 at 0, while b starts at lag one, hence b[i - 1]. For the
        // first case, an innovation of 1.5 at step 1 gives Z = 0.01 * 1.5 = 0.015 and X = 101.5,
        // then a variance of 0.0001 + 0.4 * 0.000225 + 0.4 * 0.0001 = 0.00023.
        expected += params.c[i] * series.Z[t - i] * series.Z[t - i] +
                    params.b[i - 1] * series.Variance[t - i];
      }
      ASSERT_NEAR(series.Variance[t], expected, 1e-15L * expected);
      // One draw per pass, no more: an extra or missing draw would shift the innovations of the
      // steps after it.
      const long double innovation = NormalInnovation();
      // Exact, because it starts from the series' own variance; the recomputed one above may
      // differ in the last bits.
      ASSERT_EQ(series.Z[t], std::sqrt(series.Variance[t]) * innovation) << t;
      ASSERT_NEAR(series.X[t], series.X[t - 1] * (1 + series.Z[t]), 1e-12L * series.X[t]);
    }
    EXPECT_FALSE(series.Failed);
  }
}

TEST(GenerateGarch, OrderFourLeavesTheFirstThreeReturnsAtZero) {
  SimulatedSeries series;
  ASSERT_TRUE(GenerateGarch(Garch(4, {0.0001, 0.1, 0.1, 0.1, 0.1}, {0.1, 0.1, 0.1, 0.1}), 50,
                            series)
                  .ok());
  for (int t = 1; t <= 3; ++t) {
    EXPECT_EQ(series.Z[t], 0.0L);
    EXPECT_EQ(series.X[t], 100.0L);
  }
  // The four lagged returns and variances are still zero, which leaves c0 alone.
  EXPECT_EQ(series.Variance[4], static_cast<long double>(0.0001));
  EXPECT_NE(series.Z[4], 0.0L);
}

TEST(GenerateGarch, AllZeroCoefficientsKeepTheQuoteAtOneHundred) {
  SimulatedSeries series;
  // A variance of zero is legal here: its root times an innovation is zero, so the quote stands
  // still and the run does not count as failed.
  ASSERT_TRUE(GenerateGarch(Garch(2, {0, 0, 0}, {0, 0}), 200, series).ok());
  for (int t = 0; t <= 200; ++t) {
    ASSERT_EQ(series.Z[t], 0.0L);
    ASSERT_EQ(series.Variance[t], 0.0L);
    ASSERT_EQ(series.X[t], 100.0L);
  }
  EXPECT_FALSE(series.Failed);
}

TEST(GenerateGarch, ExplosiveGarchFailsWithFiniteValues) {
  ProgramRandomStream().SetState(1);
  SimulatedSeries series;
  // b1 = 5 alone multiplies the variance by five or more a step, so from 1e-4 it passes 1e300
  // within about 440 steps, well inside the 4000.
  ASSERT_TRUE(GenerateGarch(Garch(1, {0.0001, 5}, {5}), 4000, series).ok());
  EXPECT_TRUE(series.Failed);
  bool someQuoteReset = false;
  for (int t = 1; t <= 4000; ++t) {
    ASSERT_TRUE(std::isfinite(series.Variance[t]) && series.Variance[t] <= 1e300L);
    ASSERT_TRUE(series.X[t] > 0 && series.X[t] <= 1e15L);
    // A quote of exactly 1 is taken as the mark of a reset after the quote left its range.
    someQuoteReset |= series.X[t] == 1.0L;
  }
  EXPECT_TRUE(someQuoteReset);
}

TEST(GenerateGarch, NegativeWeightsFailInsteadOfProducingNaN) {
  SimulatedSeries series;
  // The first variance is already negative, and its square root would be NaN.
  ASSERT_TRUE(GenerateGarch(Garch(1, {-0.0001, 0.4}, {0.4}), 100, series).ok());
  EXPECT_TRUE(series.Failed);
  for (int t = 0; t <= 100; ++t) ASSERT_FALSE(std::isnan(series.Z[t]) || std::isnan(series.X[t]));
}

TEST(GenerateGarch, SameStreamStateGivesTheSameSeries) {
  SimulatedSeries first, second;
  ProgramRandomStream().SetState(12345);
  ASSERT_TRUE(GenerateGarch(GarchParams{}, 1000, first).ok());
  const std::uint64_t after = ProgramRandomStream().State();
  ProgramRandomStream().SetState(12345);
  ASSERT_TRUE(GenerateGarch(GarchParams{}, 1000, second).ok());
  // Equal end states show that both runs used up the stream alike, not just that their quotes
  // agree.
  EXPECT_EQ(ProgramRandomStream().State(), after);
  for (int t = 0; t <= 1000; ++t) ASSERT_EQ(first.X[t], second.X[t]) << t;
}

TEST(GenerateGarch, RefusesOrdersAndLengthsOutsideTheArrays) {
  struct Case { int order; int n; };
  const Case cases[] = {{0, 100}, {5, 100}, {1, 0}, {1, MaxSampleLength + 1}};
  for (const Case& c : cases) {
    SimulatedSeries series(100);
    // A marker value: a refused call must leave the series as it was.
    series.Z[1] = 7;
    const Status status = GenerateGarch(Garch(c.order, {0.0001, 0.4}, {0.4}), c.n, series);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(series.Z[1], 7.0L);
    EXPECT_FALSE(series.Generated);
  }
}

TEST(GenerateGarch, RefusesASampleMemoryCannotHoldNamingItsLength) {
  // 100 000 steps take four arrays of 100 001 extended-precision numbers, 6.1 MiB.
  const std::size_t before = SeriesMemoryLimit();
  // 1 MiB: the 100 steps below fit, 100 000 do not.
  SetSeriesMemoryLimit(1 << 20);
  SimulatedSeries series(100);
  ASSERT_TRUE(GenerateGarch(GarchParams{}, 100, series).ok());
  const std::vector<long double> quotes = series.X;
  const Status garch = GenerateGarch(GarchParams{}, 100000, series);
  const Status harch = GenerateHarch(HarchParams{0.0001, {{1, 1, 0.1}}}, 100000, {}, series);
  // The limit is shared by the program, so it is put back before the loop below, whose ASSERTs
  // leave the test at the first failure.
  SetSeriesMemoryLimit(before);
  for (const Status& status : {garch, harch}) {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Not enough memory for a series of 100 000 values (6.1 MiB)");
  }
  // The earlier series of 100 steps must survive both refusals.
  EXPECT_EQ(series.X, quotes);
  EXPECT_EQ(series.Length, 100);
}

TEST(NormalInnovation, StaysWithinTheGridBound) {
  ProgramRandomStream().SetState(1);
  long double largest = 0;
  for (int i = 0; i < 200000; ++i) largest = std::max(largest, std::fabs(NormalInnovation()));
  EXPECT_LE(largest, kInnovationBound);
  // Of 200 000 normal draws some 90 lie beyond 3.5, so a smaller maximum would mean that the tails
  // are cut.
  EXPECT_GT(largest, 3.5L);
}

}  // namespace
}  // namespace krv
