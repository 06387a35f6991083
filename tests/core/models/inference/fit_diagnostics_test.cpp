/*
 * Checks the Ljung-Box and Jarque-Bera tests on standardized residuals. Small cases are compared
 * with values worked by hand, and a longer fixture with Direct, which divides returns by their
 * standard deviations and recomputes each statistic from its definition. Other cases separate a
 * test that is undefined, reported through Defined inside a successful result, from input that
 * makes DiagnoseResiduals itself fail.
 */
#include "core/models/inference/fit_diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace krv {
namespace {

// x = 1 .. 5: centred -2 .. 2 with sum of squares 10, rho_1 = 4 / 10 and rho_2 = -1 / 10, so
// Q(2) = 5 * 7 * (0.16 / 4 + 0.01 / 3), and chi-square with 2 degrees has the tail e^(-Q/2).
TEST(LjungBox, MatchesAStatisticWorkedByHand) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  const TestOutcome q = LjungBoxTest(x, 2);
  ASSERT_TRUE(q.Defined);
  const double expected = 35 * (0.16 / 4 + 0.01 / 3);
  EXPECT_NEAR(q.Statistic, expected, 1e-14);
  EXPECT_NEAR(q.P, std::exp(-expected / 2), 1e-14);
}

TEST(LjungBox, IsUndefinedWithoutEnoughValuesOrVariation) {
  const std::vector<double> five = {1, 2, 3, 4, 5}, constant(30, 0.7);
  // There must be more values than lags: five values allow 4 lags but not 5. Constant values have
  // a centred sum of squares of zero, which leaves the autocorrelations without a denominator.
  EXPECT_FALSE(LjungBoxTest(five, 5).Defined);
  EXPECT_TRUE(LjungBoxTest(five, 4).Defined);
  EXPECT_FALSE(LjungBoxTest(constant, 10).Defined);
  EXPECT_FALSE(LjungBoxTest({}, 1).Defined);
}

// The residual tests computed directly: z_t, the autocorrelations as ratios of inner products
// of the centred series and its shifted copy, the moments as sums of powers.
struct DirectTests {
  // The squared entries apply the same statistic to z_t^2, where clustering of volatility shows as
  // autocorrelation.
  double q10, q20, squaredQ10, squaredQ20, jb;
};

// Takes the series by value because it centres it in place. The lags must stay below the number of
// values, or m - k reaches zero; the fixture has 40 values and at most 20 lags.
double DirectQ(std::vector<double> x, int lags) {
  const double m = static_cast<double>(x.size());
  const double mean = std::accumulate(x.begin(), x.end(), 0.0) / m;
  for (double& v : x) v -= mean;
  const double total = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
  double q = 0;
  for (int k = 1; k <= lags; ++k) {
    const double rho = std::inner_product(x.begin() + k, x.end(), x.begin(), 0.0) / total;
    q += rho * rho / (m - k);
  }
  return m * (m + 2) * q;
}

DirectTests Direct(const std::vector<double>& r, const std::vector<double>& sd) {
  std::vector<double> z, z2;
  for (std::size_t i = 0; i < r.size(); ++i) {
    z.push_back(r[i] / sd[i]);
    z2.push_back(z.back() * z.back());
  }
  const double m = static_cast<double>(z.size());
  const double mean = std::accumulate(z.begin(), z.end(), 0.0) / m;
  double m2 = 0, m3 = 0, m4 = 0;
  for (double v : z) {
    m2 += std::pow(v - mean, 2) / m;
    m3 += std::pow(v - mean, 3) / m;
    m4 += std::pow(v - mean, 4) / m;
  }
  // Skewness and kurtosis use moments divided by m, not m - 1. A normal sample has values near 0
  // and 3, hence the k - 3 in the statistic.
  const double s = m3 / std::pow(m2, 1.5), k = m4 / (m2 * m2);
  return {DirectQ(z, 10), DirectQ(z, 20), DirectQ(z2, 10), DirectQ(z2, 20),
          m / 6 * (s * s + (k - 3) * (k - 3) / 4)};
}

TEST(ResidualDiagnostics, MatchDirectComputationOnASmallFixture) {
  // 40 returns with a clustered, skewed pattern and varying standard deviations.
  std::vector<double> returns, sds;
  for (int t = 0; t < 40; ++t) {
    returns.push_back(0.01 * std::sin(0.7 * t) + 0.004 * ((t * 7) % 5 - 1.5) +
                      (t % 9 == 0 ? 0.03 : 0.0));
    sds.push_back(0.008 + 0.004 * std::cos(0.3 * t));
  }
  const ResidualDiagnostics d = DiagnoseResiduals(returns, sds).value();
  const DirectTests expected = Direct(returns, sds);
  EXPECT_EQ(d.Count, 40);
  const TestOutcome* outcomes[] = {&d.LjungBox10, &d.LjungBox20, &d.SquaredLjungBox10,
                                   &d.SquaredLjungBox20, &d.JarqueBera};
  const double statistics[] = {expected.q10, expected.q20, expected.squaredQ10,
                               expected.squaredQ20, expected.jb};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(outcomes[i]->Defined);
    // Relative to each statistic, since the five can differ widely in size.
    EXPECT_NEAR(outcomes[i]->Statistic, statistics[i], 1e-10 * statistics[i]);
    EXPECT_GE(outcomes[i]->P, 0);
    EXPECT_LE(outcomes[i]->P, 1);
  }
  // Jarque-Bera is referred to chi-square with 2 degrees of freedom, whose tail is e^(-x/2).
  EXPECT_NEAR(d.JarqueBera.P, std::exp(-expected.jb / 2), 1e-12);
}

TEST(ResidualDiagnostics, JarqueBeraOfAlternatingSigns) {
  // z = +-1: mean 0, mu2 = mu4 = 1, mu3 = 0, so S = 0, K = 1 and JB = 4 / 6 * 4 / 4; too few
  // values for any portmanteau test.
  const std::vector<double> returns = {0.02, -0.02, 0.02, -0.02}, sds(4, 0.02);
  const ResidualDiagnostics d = DiagnoseResiduals(returns, sds).value();
  ASSERT_TRUE(d.JarqueBera.Defined);
  EXPECT_NEAR(d.JarqueBera.Statistic, 4.0 / 6, 1e-14);
  // Half of the statistic 4 / 6 is 1 / 3.
  EXPECT_NEAR(d.JarqueBera.P, std::exp(-1.0 / 3), 1e-14);
  EXPECT_FALSE(d.LjungBox10.Defined);
  EXPECT_FALSE(d.SquaredLjungBox20.Defined);
}

TEST(ResidualDiagnostics, ZeroReturnsGiveNoTestAndBadInputsAnError) {
  const std::vector<double> zeros(30, 0.0), sds(30, 0.01);
  // Zero returns are valid input, so value() may be taken; the residuals merely have no variation
  // to test.
  const ResidualDiagnostics d = DiagnoseResiduals(zeros, sds).value();
  EXPECT_FALSE(d.LjungBox10.Defined);
  EXPECT_FALSE(d.JarqueBera.Defined);
  std::vector<double> withZeroSd = sds;
  // A zero standard deviation would be a divisor for z_t, so a single one among thirty is enough
  // to refuse the whole series.
  withZeroSd[4] = 0;
  EXPECT_FALSE(DiagnoseResiduals(zeros, withZeroSd).ok());
  // Lengths of 30 and 29 cannot be paired.
  EXPECT_FALSE(DiagnoseResiduals(zeros, std::vector<double>(29, 0.01)).ok());
  EXPECT_FALSE(DiagnoseResiduals({}, {}).ok());
}

}  // namespace
}  // namespace krv
