/*
 * Checks the fitted variance path against the recursion written out by hand, and the refusal of
 * input that has no valid path.
 */
#include "core/models/inference/conditional_volatility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace krv {
namespace {

// The zero-mean normal model with the given line, h_1 = c0.
ModelFit FitOf(ModelFamily family, int p, const std::vector<double>& line) {
  // Options stays at its defaults, and the line must hold c0, the c's and then the b's.
  ModelFit fit;
  fit.Family = family;
  fit.Order = p;
  fit.SetLine(line);
  return fit;
}

TEST(ConditionalVolatility, FollowsTheLikelihoodRecursionFromTheFirstReturn) {
  // Returns 0.01, -0.02, 0.015, 0.005 from 100.
  const std::vector<double> quotes = {100, 101, 98.98, 100.4647, 100.9670235};
  const double c[] = {1e-5, 0.1}, b[] = {0.8};
  const ConditionalVolatility fitted =
      FitConditionalVolatility(quotes, FitOf(ModelFamily::GARCH, 1, {c[0], c[1], b[0]})).value();
  ASSERT_EQ(fitted.Returns.size(), 4u);
  ASSERT_EQ(fitted.StandardDeviations.size(), 4u);
  const double r[] = {0.01, -0.02, 0.015, 0.005};
  double h = c[0], previous = 0;
  for (int t = 0; t < 4; ++t) {
    // Uses the return and variance of the day before, so previous is replaced last. At t = 1, h =
    // 1e-5 + 0.1 * 1e-4 + 0.8 * 1e-5 = 2.8e-5.
    if (t > 0) h = c[0] + c[1] * previous * previous + b[0] * h;
    EXPECT_NEAR(fitted.Returns[t], r[t], 1e-12);
    EXPECT_NEAR(fitted.StandardDeviations[t], std::sqrt(h), 1e-15);
    previous = r[t];
  }
}

TEST(ConditionalVolatility, RefusesTooFewQuotesAndRejectedCoefficients) {
  const std::vector<double> one = {100};
  // One quote yields no return.
  EXPECT_FALSE(FitConditionalVolatility(one, FitOf(ModelFamily::ARCH, 1, {1e-5, 0.1})).ok());
  const std::vector<double> quotes = {100, 101, 99};
  const auto rejected =
      FitConditionalVolatility(quotes, FitOf(ModelFamily::ARCH, 1, {-1e-5, 0.1}));
  ASSERT_FALSE(rejected.ok());
  EXPECT_EQ(rejected.error(), kNoValidLikelihood);
}

}  // namespace
}  // namespace krv
