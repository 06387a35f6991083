/*
 * Checks GenerateHarch, which runs 2n steps and keeps the last n, against a plain reference
 * recursion and against innovations drawn again from the random stream. The stream is shared by
 * the whole program, so a test that compares random values sets its state before generating and
 * sets the same state again before the second run. Outcomes are read on two levels: the returned
 * Status tells whether a series was produced, and Failed inside the series tells whether the
 * recursion had to give up.
 */
#include "core/models/simulation/harch_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/harch_reference.h"
#include "core/random_stream.h"

namespace krv {
namespace {

HarchParams Harch(double c0, std::vector<HarchRange> ranges) {
  HarchParams params;
  params.c0 = c0;
  params.Ranges = std::move(ranges);
  return params;
}

// Relative closeness of the fast generator to the step-by-step transcription: the partial sums
// differ only by the rounding of the cumulative sum to double precision (about 1e-14 seen).
constexpr long double kAgreement = 1e-12L;

// The floor of 1e-12 keeps the tolerance above zero when the expected value is zero; a variance of
// 0.0001 gets a tolerance of 1e-16. ASSERT_NEAR returns from this helper only, so the caller's
// loop goes on to the next index after a failure.
void ExpectClose(long double actual, long double expected, int index) {
  ASSERT_NEAR(actual, expected, kAgreement * std::max(1e-12L, std::fabs(expected))) << index;
}

TEST(GenerateHarch, AgreesWithTheStepByStepRecursion) {
  struct Case {
    const char* name;
    HarchParams params;
    int n;
  };
  // With n = 300 the second case has 600 steps in all, so lag 900 reaches back before the first
  // step throughout. In the last case lags 5 to 8 lie in two ranges and take the weight 0.01, not
  // 0.001.
  const Case cases[] = {
      {"short ranges", Harch(0.0001, {{1, 1, 0.2}, {2, 3, 0.04}, {4, 10, 0.005}}), 400},
      {"lags longer than the burn-in",
       Harch(0.0002, {{1, 5, 0.02}, {6, 50, 0.0002}, {51, 900, 1e-7}}), 300},
      {"fractional ends and a zero range",
       Harch(0.0001, {{1, 2.5, 0.1}, {3.5, 7, 0}, {8, 30.9, 0.0005}}), 500},
      {"overlapping ranges, later wins",
       Harch(0.0001, {{1, 20, 0.001}, {5, 8, 0.01}, {21, 21, 0.005}}), 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedSeries fast, reference;
    ProgramRandomStream().SetState(99);
    ASSERT_TRUE(GenerateHarch(c.params, c.n, {}, fast).ok());
    // The end state is kept because equal values alone would not show an extra draw at the end;
    // both generators must consume equally many.
    const std::uint64_t after = ProgramRandomStream().State();
    ProgramRandomStream().SetState(99);
    testing::ReferenceHarch(c.params, c.n, reference);
    EXPECT_EQ(ProgramRandomStream().State(), after);
    EXPECT_FALSE(fast.Failed);
    EXPECT_FALSE(reference.Failed);
    for (int k = 1; k <= c.n; ++k) {
      ExpectClose(fast.Z[k], reference.Z[k], k);
      ExpectClose(fast.Variance[k], reference.Variance[k], k);
    }
    for (int t = 0; t <= c.n; ++t) ExpectClose(fast.X[t], reference.X[t], t);
  }
}

TEST(GenerateHarch, ZeroWeightsGiveTheConstantVarianceEverywhere) {
  SimulatedSeries series;
  ASSERT_TRUE(
      GenerateHarch(Harch(0.0001, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}}), 200, {}, series)
          .ok());
  // The literal is a double widened to long double, as c0 is; 0.0001L would differ where long
  // double is wider, and the exact comparison would fail.
  for (int k = 1; k <= 200; ++k) ASSERT_EQ(series.Variance[k], static_cast<long double>(0.0001));
  EXPECT_FALSE(series.Failed);
}

// The shown returns are steps n+1 .. 2n of the simulation: the innovations drawn after the
// first n steps, scaled by the constant standard deviation.
TEST(GenerateHarch, KeepsTheStepsAfterTheBurnIn) {
  const int n = 100;
  ProgramRandomStream().SetState(5);
  SimulatedSeries series;
  ASSERT_TRUE(GenerateHarch(Harch(0.0004, {{1, 1, 0}, {2, 2, 0}}), n, {}, series).ok());
  ProgramRandomStream().SetState(5);
  // The burn-in is passed over by drawing innovations, not by skipping a fixed number of draws,
  // because an innovation takes an extra draw whenever its first uniform is zero.
  for (int k = 1; k <= n; ++k) NormalInnovation();
  const long double sigma = std::sqrt(static_cast<long double>(0.0004));
  for (int t = 1; t <= n; ++t) ASSERT_EQ(series.Z[t], sigma * NormalInnovation()) << t;
  EXPECT_EQ(series.Length, n);
}

// Return t is step n + t of the simulation, and Variance[t] the variance of that step: the
// return over the square root of its variance gives back the innovation drawn at that step.
TEST(GenerateHarch, KeepsEachVarianceWithItsReturnAfterTheBurnIn) {
  const int n = 150;
  ProgramRandomStream().SetState(17);
  SimulatedSeries series;
  ASSERT_TRUE(
      GenerateHarch(Harch(0.0001, {{1, 1, 0.2}, {2, 5, 0.02}, {6, 40, 0.0002}}), n, {}, series)
          .ok());
  ASSERT_FALSE(series.Failed);
  ProgramRandomStream().SetState(17);
  for (int k = 1; k <= n; ++k) NormalInnovation();
  long double lowest = 1, highest = 0;
  for (int t = 1; t <= n; ++t) {
    const long double innovation = NormalInnovation();
    ASSERT_NEAR(series.Z[t] / std::sqrt(series.Variance[t]), innovation, 1e-15L) << t;
    lowest = std::min(lowest, series.Variance[t]);
    highest = std::max(highest, series.Variance[t]);
  }
  // The variances move, so a variance of another step would not fit.
  EXPECT_GT(highest, 2 * lowest);
}

TEST(GenerateHarch, ReportsEveryStep) {
  std::vector<std::int64_t> steps;
  SimulatedSeries series;
  ASSERT_TRUE(GenerateHarch(Harch(0.0001, {{1, 1, 0.1}, {2, 4, 0.1}}), 60,
                            [&](std::int64_t done, std::int64_t total) {
                              EXPECT_EQ(total, 120);
                              steps.push_back(done);
                              return true;
                            },
                            series)
                  .ok());
  ASSERT_EQ(steps.size(), 120u);
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], std::int64_t(i + 1));
  EXPECT_TRUE(series.Generated);
}

TEST(GenerateHarch, StoppedGenerationLeavesThePreviousSeries) {
  const HarchParams params = Harch(0.0001, {{1, 1, 0.1}, {2, 4, 0.1}});
  SimulatedSeries series;
  ASSERT_TRUE(GenerateHarch(params, 80, {}, series).ok());
  const SimulatedSeries before = series;
  // The stops fall at the first report, in the kept half (step 100 is past the 60 burn-in steps)
  // and at the last report, when every step has been computed but the result must still be
  // dropped.
  for (std::int64_t stopAt : {1, 100, 120}) {
    SCOPED_TRACE(stopAt);
    const Status status = GenerateHarch(params, 60, [&](std::int64_t done, std::int64_t) {
      return done < stopAt;
    }, series);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.cancelled());
    EXPECT_EQ(series.Length, 80);
    EXPECT_EQ(series.Z, before.Z);
    EXPECT_EQ(series.Variance, before.Variance);
    EXPECT_EQ(series.X, before.X);
  }
}

TEST(GenerateHarch, ExplosionStopsTheRecursionWithFiniteValues) {
  ProgramRandomStream().SetState(1);
  SimulatedSeries series;
  // An explosion is a result, not an error: the call still returns ok, and Failed is what reports
  // it.
  ASSERT_TRUE(GenerateHarch(Harch(0.0001, {{1, 1, 50}, {2, 3, 50}}), 2000, {}, series).ok());
  EXPECT_TRUE(series.Failed);
  for (int t = 1; t <= 2000; ++t) {
    ASSERT_TRUE(std::isfinite(series.Z[t])) << t;
    ASSERT_TRUE(series.X[t] > 0 && series.X[t] <= 1e15L) << t;
  }
}

TEST(GenerateHarch, AcceptsLagsUpTo20000AndRefusesBeyond) {
  SimulatedSeries series;
  // Lag 20000 is accepted though the run has only 120 steps: the limit is on the lag itself, not
  // on the sample length.
  EXPECT_TRUE(GenerateHarch(Harch(0.0001, {{1, 19999, 0}, {20000, 20000, 0.0001}}), 60, {},
                            series)
                  .ok());

  struct Case { const char* name; HarchParams params; };
  // An infinite end has to be caught while it is still a double, since converting it to an integer
  // is undefined.
  const Case refused[] = {
      {"last end 20001", Harch(0.0001, {{1, 1, 0}, {2, 20001, 0}})},
      {"earlier range beyond", Harch(0.0001, {{1, 20001, 0}, {20002, 20002, 0}})},
      {"infinite end", Harch(0.0001, {{1, 1, 0}, {2, HUGE_VAL, 0}})},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    SimulatedSeries untouched;
    int calls = 0;
    const Status status = GenerateHarch(c.params, 60, [&](std::int64_t, std::int64_t) {
      ++calls;
      return true;
    }, untouched);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), kHarchLagLimitMessage);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(untouched.Generated);
  }
  EXPECT_FALSE(GenerateHarch(Harch(0.0001, {}), 60, {}, series).ok());
  EXPECT_FALSE(GenerateHarch(Harch(0.0001, {{0, 1, 0}, {2, 2, 0}}), 60, {}, series).ok());
  EXPECT_FALSE(GenerateHarch(Harch(0.0001, {{1, 1, 0}}), MaxSampleLength + 1, {}, series).ok());
}

}  // namespace
}  // namespace krv
