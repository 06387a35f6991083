/*
 * Checks volatility forecasts against variance recursions written out by hand. A helper packs
 * coefficients into a fitted model and hands it to ForecastFit with a short return series and its
 * standard deviations; the tests compare the result with the square roots of the hand-computed
 * variances. Further tests cover the long-run level, lags that reach before the data, and refused
 * input.
 */
#include "core/models/inference/volatility_forecast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

namespace krv {
namespace {

const std::vector<double> kReturns = {0.01, -0.02, 0.015, 0.005};
// The last entries, 0.005 and 0.009, feed the first forecast step; the pair before them enters
// from order 2 on.
const std::vector<double> kSds = {0.004, 0.006, 0.011, 0.009};

// The forecast of the zero-mean normal model with coefficients c0 .. cp (c) and b1 .. bp (b)
// after the returns and their fitted standard deviations.
Result<VolatilityForecast> Forecast(const std::vector<double>& returns,
                                    const std::vector<double>& sds, ModelFamily family, int p,
                                    std::span<const double> c, std::span<const double> b,
                                    int horizon) {
  ModelFit fit;
  fit.Family = family;
  fit.Order = p;
  // One flat line: c0 .. cp first, then b1 .. bp, a part that is empty for ARCH.
  std::vector<double> line(c.begin(), c.end());
  line.insert(line.end(), b.begin(), b.end());
  fit.SetLine(line);
  // The returns are passed twice because with a zero mean the residuals are the returns
  // themselves.
  return ForecastFit(ConditionalVolatility{returns, sds, returns}, fit, horizon);
}

TEST(VolatilityForecast, GarchOneOneFollowsTheRecursionWrittenOut) {
  const double c0 = 1e-5, c1 = 0.1, b1 = 0.8;
  const double c[] = {c0, c1}, b[] = {b1};
  const VolatilityForecast forecast =
      Forecast(kReturns, kSds, ModelFamily::GARCH, 1, c, b, 3).value();
  // The first step still sees the data: 1e-5 + 0.1 * 2.5e-5 + 0.8 * 8.1e-5 = 7.73e-5.
  const double h1 = c0 + c1 * 0.005 * 0.005 + b1 * 0.009 * 0.009;
  // From here on the squared return is unknown, so its expected value, the variance just forecast,
  // takes its place: 1e-5 + 0.9 * 7.73e-5 = 7.957e-5.
  const double h2 = c0 + c1 * h1 + b1 * h1;
  const double h3 = c0 + c1 * h2 + b1 * h2;
  ASSERT_EQ(forecast.StandardDeviations.size(), 3u);
  EXPECT_NEAR(forecast.StandardDeviations[0], std::sqrt(h1), 1e-16);
  EXPECT_NEAR(forecast.StandardDeviations[1], std::sqrt(h2), 1e-16);
  EXPECT_NEAR(forecast.StandardDeviations[2], std::sqrt(h3), 1e-16);
  ASSERT_TRUE(forecast.HasUnconditionalLevel);
  // The fixed point of the recursion: 1e-5 / 0.1 = 1e-4, a standard deviation of 0.01.
  EXPECT_NEAR(forecast.UnconditionalStandardDeviation, std::sqrt(c0 / (1 - c1 - b1)), 1e-16);
}

TEST(VolatilityForecast, GarchTwoTwoFollowsTheRecursionWrittenOut) {
  const double c0 = 2e-6, c1 = 0.05, c2 = 0.08, b1 = 0.4, b2 = 0.3;
  const double c[] = {c0, c1, c2}, b[] = {b1, b2};
  const VolatilityForecast forecast =
      Forecast(kReturns, kSds, ModelFamily::GARCH, 2, c, b, 3).value();
  const double e3 = 0.015 * 0.015, e4 = 0.005 * 0.005;
  const double s3 = 0.011 * 0.011, s4 = 0.009 * 0.009;
  const double h5 = c0 + c1 * e4 + c2 * e3 + b1 * s4 + b2 * s3;
  // A mixed step: lag one is already a forecast, lag two is still the last observed return and
  // variance.
  const double h6 = c0 + c1 * h5 + c2 * e4 + b1 * h5 + b2 * s4;
  const double h7 = c0 + c1 * h6 + c2 * h5 + b1 * h6 + b2 * h5;
  ASSERT_EQ(forecast.StandardDeviations.size(), 3u);
  EXPECT_NEAR(forecast.StandardDeviations[0], std::sqrt(h5), 1e-16);
  EXPECT_NEAR(forecast.StandardDeviations[1], std::sqrt(h6), 1e-16);
  EXPECT_NEAR(forecast.StandardDeviations[2], std::sqrt(h7), 1e-16);
}

TEST(VolatilityForecast, TendsToTheUnconditionalLevelOnlyBelowUnitPersistence) {
  struct Case { const char* name; ModelFamily family; int p; std::vector<double> c, b; bool level; };
  // The c_j and b_j without c0 sum to 0.5, 0.95, 1 and 1.3. At 0.95 the distance to the level
  // shrinks by 0.95^1999 over the horizon, far below the tolerance.
  const Case cases[] = {
      {"stationary ARCH(2)", ModelFamily::ARCH, 2, {1e-5, 0.3, 0.2}, {}, true},
      {"stationary GARCH(1,1)", ModelFamily::GARCH, 1, {1e-5, 0.1}, {0.85}, true},
      {"integrated GARCH(1,1)", ModelFamily::GARCH, 1, {1e-5, 0.2}, {0.8}, false},
      {"explosive ARCH(1)", ModelFamily::ARCH, 1, {1e-5, 1.3}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VolatilityForecast forecast =
        Forecast(kReturns, kSds, c.family, c.p, c.c, c.b, 2000).value();
    EXPECT_EQ(forecast.HasUnconditionalLevel, c.level);
    if (c.level) {
      EXPECT_NEAR(forecast.StandardDeviations.back(), forecast.UnconditionalStandardDeviation,
                  1e-12);
    } else {
      // At a sum of exactly 1 the variance still gains c0 = 1e-5 a step, so it grows without a
      // level to settle at.
      EXPECT_GT(forecast.StandardDeviations.back(), forecast.StandardDeviations.front());
    }
  }
}

TEST(VolatilityForecast, LagsBeforeTheFirstReturnAreAbsent) {
  // One return: the second lag of ARCH(2) reaches before it in the first step.
  const std::vector<double> returns = {0.02}, sds = {0.01};
  const double c[] = {1e-5, 0.2, 0.3};
  const VolatilityForecast forecast =
      Forecast(returns, sds, ModelFamily::ARCH, 2, c, {}, 2).value();
  // The 0.3 term is left out, not filled with a presample value: h1 = 9e-5. One step later the
  // return has become lag two, and h2 = 1.48e-4.
  const double h1 = 1e-5 + 0.2 * 0.0004;
  const double h2 = 1e-5 + 0.2 * h1 + 0.3 * 0.0004;
  EXPECT_NEAR(forecast.StandardDeviations[0], std::sqrt(h1), 1e-16);
  EXPECT_NEAR(forecast.StandardDeviations[1], std::sqrt(h2), 1e-16);
}

TEST(VolatilityForecast, RefusesBadHorizonsAndMismatchedSeries) {
  const double c[] = {1e-5, 0.1}, b[] = {0.8};
  const std::vector<double> shorter = {0.01};
  // Both sides of the permitted range; the last check of this test shows that the upper end itself
  // is accepted.
  for (int horizon : {0, -1, MaxForecastHorizon + 1}) {
    EXPECT_FALSE(Forecast(kReturns, kSds, ModelFamily::GARCH, 1, c, b, horizon).ok());
  }
  EXPECT_FALSE(Forecast(kReturns, shorter, ModelFamily::GARCH, 1, c, b, 5).ok());
  // Here the two lengths agree, so the refusal must come from the series being empty.
  EXPECT_FALSE(Forecast(std::vector<double>{}, {}, ModelFamily::GARCH, 1, c, b, 5).ok());
  EXPECT_TRUE(
      Forecast(kReturns, kSds, ModelFamily::GARCH, 1, c, b, MaxForecastHorizon).ok());
}

}  // namespace
}  // namespace krv
