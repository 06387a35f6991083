#include "core/analysis/distribution_tails.h"

#include <gtest/gtest.h>

#include <cmath>

namespace krv {
namespace {

// The closed forms of the chi-square tail: for even degrees 2k the Poisson sum
// e^(-x/2) sum_{i<k} (x/2)^i / i!, for one and three degrees the normal tails
// erfc(sqrt(x/2)) and erfc(sqrt(x/2)) + sqrt(2x/pi) e^(-x/2).
double ClosedFormTail(double x, int degrees) {
  const double half = x / 2;
  if (degrees == 1) return std::erfc(std::sqrt(half));
  if (degrees == 3) {
    return std::erfc(std::sqrt(half)) + std::sqrt(2 * x / 3.141592653589793) * std::exp(-half);
  }
  double term = 1, sum = 0;
  for (int i = 0; i < degrees / 2; ++i) {
    sum += term;
    term *= half / (i + 1);
  }
  return std::exp(-half) * sum;
}

TEST(ChiSquareUpperTail, MatchesTheClosedFormsOverBothExpansions) {
  // x below and above degrees / 2 + 1 reach the series and the continued fraction.
  const double xs[] = {1e-6, 0.3, 1, 2, 5.5, 11, 18.307038, 31.410433, 60, 150, 700};
  for (int degrees : {1, 2, 3, 10, 20}) {
    for (double x : xs) {
      SCOPED_TRACE(::testing::Message() << degrees << " degrees at " << x);
      const double expected = ClosedFormTail(x, degrees);
      EXPECT_NEAR(ChiSquareUpperTail(x, degrees), expected, 1e-12 * expected + 1e-300);
    }
  }
  // The 5 % critical values of 10 and 20 degrees from the printed tables.
  EXPECT_NEAR(ChiSquareUpperTail(18.307038, 10), 0.05, 1e-8);
  EXPECT_NEAR(ChiSquareUpperTail(31.410433, 20), 0.05, 1e-8);
}

TEST(ChiSquareUpperTail, IsOneAtAndBelowZeroAndZeroAtInfinity) {
  EXPECT_EQ(ChiSquareUpperTail(0, 10), 1);
  EXPECT_EQ(ChiSquareUpperTail(-3, 2), 1);
  EXPECT_EQ(ChiSquareUpperTail(INFINITY, 20), 0);
  EXPECT_TRUE(std::isnan(ChiSquareUpperTail(NAN, 2)));
}

TEST(NormalTwoSidedP, GivesTheTailsOfBothSides) {
  EXPECT_NEAR(NormalTwoSidedP(1.959963984540054), 0.05, 1e-15);
  EXPECT_NEAR(NormalTwoSidedP(-1.959963984540054), 0.05, 1e-15);
  EXPECT_EQ(NormalTwoSidedP(0), 1);
  EXPECT_GT(NormalTwoSidedP(30), 0);
}

}  // namespace
}  // namespace krv
