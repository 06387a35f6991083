/*
 * Checks the long-memory estimators against three kinds of reference: definitions written out
 * plainly in slow loops, figures stored in data files from R and gretl, and simulated series whose
 * true Hurst exponent is known. The first tests take the periodogram and the estimators one at a
 * time. The table tests then expect the same numbers from the assembled rows, so a failure in both
 * places points to the estimator and one in the table alone to the assembly. Simulated series come
 * from fixed seeds, so a statistical bound gives the same outcome from run to run on one platform.
 */
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/analysis/long_memory/detrended_fluctuation.h"
#include "core/analysis/rs_hurst_test.h"
#include "core/analysis/long_memory/local_whittle.h"
#include "core/analysis/long_memory/lo_modified_rs.h"
#include "core/analysis/long_memory/log_periodogram.h"
#include "core/analysis/long_memory/long_memory_table.h"
#include "core/analysis/long_memory/periodogram.h"
#include "core/fractional_noise.h"

namespace krv {
namespace {

// Reading ends at the end of the file or at the first token that is not a number. A file that
// cannot be opened gives an empty vector and no error, so a caller has to notice the missing data
// through a size check or a refused estimate.
std::vector<double> ReadColumn(const std::string& name) {
  std::ifstream in(std::string(KORVANE_TEST_DATA_DIR) + "/long_memory/" + name);
  std::vector<double> values;
  double value = 0;
  while (in >> value) values.push_back(value);
  return values;
}

// The engine's output is fixed by the C++ standard but the algorithm of normal_distribution is
// not, so another standard library may turn the same seed into other values. Tests on these series
// should therefore rest on tolerances, not on stored figures.
std::vector<double> WhiteNoise(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> normal;
  std::vector<double> x(n);
  for (double& v : x) v = normal(generator);
  return x;
}

// The periodogram by the chirp-z transform equals the textbook sum at every Fourier frequency,
// for a prime length (2017), a power of two and a length with small factors.
TEST(Periodogram, EqualsTheDirectSumAtAnyLength) {
  for (std::size_t n : {2017u, 1024u, 150u}) {
    SCOPED_TRACE(n);
    const std::vector<double> x = WhiteNoise(n, n);
    // The Fourier frequencies strictly between zero and one half: 1008 for n = 2017, 511 for 1024
    // (the frequency n / 2 is left out) and 74 for 150.
    const int count = static_cast<int>((n - 1) / 2);
    const std::vector<double> fast = Periodogram(x, count);
    // The direct sum costs n steps per frequency, so one frequency in seven is compared. Frequency
    // zero is not stored, hence frequency j sits at index j - 1.
    for (int j = 1; j <= count; j += 7) {
      std::complex<long double> sum = 0;
      for (std::size_t t = 0; t < n; ++t) {
        // The product is evaluated from the left in long double, so j * t is never formed as an
        // integer and the angle carries no more rounding than that type has.
        const long double angle = -2 * std::numbers::pi_v<long double> * j * t / n;
        sum += static_cast<long double>(x[t]) * std::complex<long double>(std::cos(angle), std::sin(angle));
      }
      const double direct = static_cast<double>(std::norm(sum) / (2 * std::numbers::pi * n));
      // The relative part suits ordinary ordinates; the absolute part keeps the bound from
      // vanishing where an ordinate happens to lie near zero.
      EXPECT_NEAR(fast[j - 1], direct, 1e-11 * direct + 1e-14);
    }
  }
  // 10000^0.65 = 10^2.6 = 398.1, cut to 398.
  EXPECT_EQ(SpectralBandwidth(10000, 0.65), 398);
  // 20^0.8 is about 10.99, yet the result is 9 = (20 - 1) / 2, the number of Fourier frequencies
  // that a series of 20 has below one half.
  EXPECT_EQ(SpectralBandwidth(20, 0.8), 9);
}

// The volatility coherence is the normalised periodogram of the squared deviations; the robust
// standard errors match the finite-sample ones on i.i.d. noise and grow where the volatility
// persists (here a calm and a wild half).
TEST(Periodogram, CoherenceWidensTheStandardErrorsOfPersistentVolatility) {
  const std::vector<double> x = WhiteNoise(4000, 3);
  const std::vector<double> rho = VolatilityCoherence(x, 20);
  double mean = 0, sum = 0;
  for (double v : x) mean += v;
  mean /= x.size();
  std::vector<double> squares;
  for (double v : x) squares.push_back((v - mean) * (v - mean)), sum += squares.back();
  const std::vector<double> p = Periodogram(squares, 20);
  // Multiplying by 2 pi n turns the ordinate back into the squared modulus of the transform, and
  // the squared sum scales that to at most 1. The squares need no centring, since a constant sums
  // to zero at these frequencies.
  for (int d = 1; d <= 20; ++d)
    EXPECT_NEAR(rho[d - 1], p[d - 1] * 2 * std::numbers::pi * 4000 / (sum * sum), 1e-15);
  // The closed form of the dilogarithm at one half.
  EXPECT_NEAR(Dilogarithm(0.5), std::numbers::pi * std::numbers::pi / 12 - std::log(2.0) * std::log(2.0) / 2, 1e-14);
  // Six terms of the series x^k / k^2. The first one left out is 1e-7 / 49, about 2e-9, which the
  // tolerance of 1e-8 covers.
  EXPECT_NEAR(Dilogarithm(0.1), 0.1 + 0.01 / 4 + 0.001 / 9 + 1e-4 / 16 + 1e-5 / 25 + 1e-6 / 36, 1e-8);
  std::vector<double> wild = x;
  // A factor of 4 on the values makes the variance of the second half 16 times that of the first.
  for (std::size_t t = 2000; t < wild.size(); ++t) wild[t] *= 4;
  const int m = SpectralBandwidth(4000, 0.65);
  // The cast gives both pointers the same type; without it the element type of the braced list
  // could not be deduced, as x is const and wild is not.
  for (const std::vector<double>* series : {&x, static_cast<const std::vector<double>*>(&wild)}) {
    const bool calm = series == &x;
    const std::vector<double> I = Periodogram(*series, m);
    // Among m ordinates the distances between two of them run from 1 to m - 1, so that many
    // coherences are passed.
    const std::vector<double> c = VolatilityCoherence(*series, m - 1);
    const Result<LocalWhittleEstimate> lw = EstimateLocalWhittle(I, 4000, c);
    const Result<LogPeriodogramEstimate> gph = EstimateLogPeriodogram(I, 4000, m, c);
    ASSERT_TRUE(lw.ok() && gph.ok());
    const double lwRatio = lw->StandardError / lw->FiniteSampleStandardError;
    const double gphRatio = gph->StandardError / gph->FiniteSampleStandardError;
    if (calm) {
      EXPECT_NEAR(lwRatio, 1, 0.03);
      EXPECT_NEAR(gphRatio, 1, 0.03);
    } else {
      EXPECT_GT(lwRatio, 1.1);
      EXPECT_GT(gphRatio, 1.1);
    }
  }
}

// GPH and its standard error equal R's fracdiff::fdGPH (d, sd.as; tools/long_memory_fixture) at
// every bandwidth exponent.
TEST(LogPeriodogram, EqualsFracdiffFdGph) {
  // Each record holds a series name, a bandwidth exponent, the expected d and its standard error.
  // The name also gives the file of the series.
  std::ifstream in(std::string(KORVANE_TEST_DATA_DIR) + "/long_memory/gph.txt");
  std::string name;
  double alpha = 0, expected = 0, expectedSe = 0;
  int cases = 0;
  while (in >> name >> alpha >> expected >> expectedSe) {
    SCOPED_TRACE(name + " " + std::to_string(alpha));
    const std::vector<double> x = ReadColumn(name + ".txt");
    // Stops here if the series could not be read, before an estimate on an empty vector confuses
    // the cause.
    ASSERT_GT(x.size(), 1000u);
    const int n = static_cast<int>(x.size());
    // The bandwidth is worked out here and not by SpectralBandwidth, so a change to that function
    // cannot shift the m at which the reference figures hold.
    const int m = static_cast<int>(std::trunc(std::pow(n, alpha)));
    const Result<LogPeriodogramEstimate> gph = EstimateLogPeriodogram(x, m);
    ASSERT_TRUE(gph.ok());
    EXPECT_NEAR(gph->D, expected, 1e-11);
    EXPECT_NEAR(gph->FiniteSampleStandardError, expectedSe, 1e-13);
    // For m = 100 this is 3.1416 / 48.99 = 0.0641.
    EXPECT_DOUBLE_EQ(gph->AsymptoticStandardError, std::numbers::pi / std::sqrt(24.0 * m));
    ++cases;
  }
  // With a missing or cut-off fixture the loop would run too few times and still pass; the count
  // turns that into a failure. Adding a record means raising it.
  EXPECT_EQ(cases, 6);
}

// Local Whittle's d and asymptotic standard error equal gretl's fractint at gretl's bandwidth
// within 1e-5,
// and the estimate is the minimum of the objective.
TEST(LocalWhittle, EqualsGretlFractint) {
  std::ifstream in(std::string(KORVANE_TEST_DATA_DIR) + "/long_memory/whittle.txt");
  std::string name;
  int m = 0;
  double d = 0, se = 0;
  int cases = 0;
  while (in >> name >> m >> d >> se) {
    SCOPED_TRACE(name + " " + std::to_string(m));
    const std::vector<double> x = ReadColumn(name + ".txt");
    const int n = static_cast<int>(x.size());
    const std::vector<double> periodogram = Periodogram(x, m);
    const Result<LocalWhittleEstimate> whittle = EstimateLocalWhittle(periodogram, n);
    ASSERT_TRUE(whittle.ok());
    // The two tolerances differ because d is the result of a numerical minimisation, while the
    // asymptotic error has the closed form 1 / (2 sqrt(m)), 0.05 for m = 100.
    EXPECT_NEAR(whittle->D, d, 1e-5);
    EXPECT_NEAR(whittle->AsymptoticStandardError, se, 1e-12);
    EXPECT_GT(whittle->StandardError, whittle->AsymptoticStandardError);
    EXPECT_FALSE(whittle->AtBound);
    // The objective has to rise on both sides of the estimate. That is a fair demand for a minimum
    // inside the search interval, which the AtBound check before it establishes.
    for (double step : {-1e-4, 1e-4})
      EXPECT_LT(whittle->Objective, LocalWhittleObjective(periodogram, n, whittle->D + step));
    ++cases;
  }
  EXPECT_EQ(cases, 4);
  // A constant series has no periodogram to fit.
  EXPECT_FALSE(EstimateLocalWhittle(std::vector<double>(10, 0.0), 200).ok());
}

// Lo's V, written out from its definition: range of the partial sums about the mean over the
// square root of n times the Bartlett long-run variance.
double PlainLoV(const std::vector<double>& x, int q) {
  const int n = static_cast<int>(x.size());
  double mean = 0;
  for (double v : x) mean += v;
  mean /= n;
  // Starting both extremes at zero loses nothing: the deviations from the mean add up to zero, so
  // the last partial sum is zero apart from rounding.
  double s = 0, hi = 0, lo = 0;
  for (double v : x) {
    s += v - mean;
    hi = std::max(hi, s);
    lo = std::min(lo, s);
  }
  double variance = 0;
  for (int j = 0; j <= q; ++j) {
    double g = 0;
    // Each autocovariance is divided by n and not by its n - j products. With the Bartlett weights
    // this keeps the long-run variance from going negative.
    for (int t = j; t < n; ++t) g += (x[t] - mean) * (x[t - j] - mean);
    g /= n;
    // For q = 1 the weights are 1 at lag 0 and 2 (1 - 1/2) = 1 at lag 1. With q = 0 the plain
    // variance is left, which makes V the classical rescaled range over sqrt(n).
    variance += (j == 0 ? 1.0 : 2.0 * (1.0 - j / (q + 1.0))) * g;
  }
  return (hi - lo) / std::sqrt(variance * n);
}

TEST(LoModifiedRs, EqualsItsDefinitionAndItsLimitingDistribution) {
  const std::vector<double> x = ReadColumn("arfima.txt");
  for (int q : {0, 1, 5, 30}) {
    const Result<LoModifiedRs> lo = ComputeLoModifiedRs(x, q);
    ASSERT_TRUE(lo.ok());
    EXPECT_NEAR(lo->V, PlainLoV(x, q), 1e-12 * lo->V);
  }
  // Andrews' lag from the first autocorrelation: 1.1447 (4 rho^2 / (1 - rho^2)^2 n)^(1/3).
  const Result<LoModifiedRs> automatic = ComputeLoModifiedRs(x);
  ASSERT_TRUE(automatic.ok());
  double mean = 0, g0 = 0, g1 = 0;
  for (double v : x) mean += v;
  mean /= x.size();
  // g0 and g1 stay undivided, as a common divisor n would cancel in rho.
  for (std::size_t t = 0; t < x.size(); ++t) g0 += (x[t] - mean) * (x[t] - mean);
  for (std::size_t t = 1; t < x.size(); ++t) g1 += (x[t] - mean) * (x[t - 1] - mean);
  const double rho = g1 / g0;
  const double a = 4 * rho * rho / std::pow(1 - rho * rho, 2);
  // The cast cuts to a whole lag. With rho = 0.5 and n = 1000, a = 1 / 0.5625 = 1.778, the cube
  // root of 1778 is 12.11, and 1.1447 times that is 13.87, so the lag would be 13.
  EXPECT_EQ(automatic->Lag, static_cast<int>(1.1447 * std::cbrt(a * x.size())));
  EXPECT_NEAR(automatic->V, PlainLoV(x, automatic->Lag), 1e-12);
  EXPECT_LT(automatic->PValue, 0.05);  // d = 0.3 is found
  // Lo (1991, table II): the 2.5 % and 97.5 % points are 0.809 and 1.862; the mean is
  // sqrt(pi / 2).
  EXPECT_NEAR(BrownianBridgeRangeDistribution(0.809), 0.025, 5e-4);
  EXPECT_NEAR(BrownianBridgeRangeDistribution(1.862), 0.975, 5e-4);
  double meanRange = 0;
  // The mean of a non-negative variable is the integral of 1 - F. This is the midpoint rule with
  // steps of 0.001, hence the start at 0.0005; the tail beyond 4 is far smaller than the
  // tolerance.
  for (double v = 0.0005; v < 4; v += 0.001)
    meanRange += (1 - BrownianBridgeRangeDistribution(v)) * 0.001;
  EXPECT_NEAR(meanRange, std::sqrt(std::numbers::pi / 2), 1e-6);
  EXPECT_FALSE(ComputeLoModifiedRs(std::vector<double>(50, 1.0)).ok());
  // A lag as long as the series is refused, since no pair of values lies that far apart.
  EXPECT_FALSE(ComputeLoModifiedRs(x, static_cast<int>(x.size())).ok());
}

// F(s) of DFA, written out: polynomial least squares by the normal equations in each box from the
// start and from the end of the profile.
double PlainFluctuation(const std::vector<double>& x, int s, int order) {
  const int n = static_cast<int>(x.size());
  double mean = 0;
  for (double v : x) mean += v;
  mean /= n;
  std::vector<double> y(n);
  double sum = 0;
  // The running sum is updated first and then stored, so y[t] includes the deviation at t.
  for (int t = 0; t < n; ++t) y[t] = sum += x[t] - mean;
  const int boxes = n / s;
  double total = 0;
  for (int b = 0; b < 2 * boxes; ++b) {
    // With n = 103 and s = 10 there are 10 boxes each way: the forward ones start at 0, 10, .. 90
    // and the backward ones at 93, 83, .. 3. Together they reach the three values at the end that
    // the forward boxes miss.
    const int start = b < boxes ? b * s : n - (b - boxes + 1) * s;
    // Normal equations for 1, t, t^2 (t = 0 .. s-1), solved by Gaussian elimination.
    const int k = order + 1;
    // Room for three coefficients and the right-hand side, so order must not exceed 2. The
    // right-hand side sits in column k, which is column 2 for a line and column 3 for a parabola.
    double a[3][4] = {};
    for (int t = 0; t < s; ++t) {
      const double p[3] = {1.0, double(t), double(t) * t};
      for (int r = 0; r < k; ++r) {
        for (int c = 0; c < k; ++c) a[r][c] += p[r] * p[c];
        a[r][k] += p[r] * y[start + t];
      }
    }
    // No rows are exchanged: the matrix of the normal equations is positive definite when a box
    // has at least k points, so the pivots stay positive.
    for (int r = 0; r < k; ++r)
      for (int r2 = r + 1; r2 < k; ++r2) {
        const double f = a[r2][r] / a[r][r];
        for (int c = r; c <= k; ++c) a[r2][c] -= f * a[r][c];
      }
    double coef[3] = {};
    for (int r = k - 1; r >= 0; --r) {
      double v = a[r][k];
      for (int c = r + 1; c < k; ++c) v -= a[r][c] * coef[c];
      coef[r] = v / a[r][r];
    }
    for (int t = 0; t < s; ++t) {
      const double fit = coef[0] + coef[1] * t + (order == 2 ? coef[2] * t * t : 0.0);
      total += (y[start + t] - fit) * (y[start + t] - fit);
    }
  }
  // Both passes together hold 2 * boxes * s points, with the overlapping ones counted twice, and F
  // is the root mean square residual over them.
  return std::sqrt(total / (2.0 * boxes * s));
}

TEST(DetrendedFluctuation, EqualsItsDefinition) {
  const std::vector<double> x = ReadColumn("white.txt");
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    const Result<DetrendedFluctuation> dfa = FitDetrendedFluctuation(x, order);
    ASSERT_TRUE(dfa.ok());
    ASSERT_EQ(dfa->BoxSizes.front(), order == 1 ? 10 : 16);
    // A largest box of n / 4 leaves at least four boxes from each end to average over.
    EXPECT_LE(dfa->BoxSizes.back(), static_cast<int>(x.size()) / 4);
    for (std::size_t k = 0; k < dfa->BoxSizes.size(); ++k)
      EXPECT_NEAR(dfa->LogFluctuation[k],
                  std::log(PlainFluctuation(x, dfa->BoxSizes[k], order)), 1e-9);
    // The slope is the least-squares slope of the points.
    double mx = 0, my = 0;
    const auto& lx = dfa->LogBoxSize;
    const auto& ly = dfa->LogFluctuation;
    for (std::size_t k = 0; k < lx.size(); ++k) mx += lx[k], my += ly[k];
    mx /= lx.size(), my /= lx.size();
    double sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < lx.size(); ++k)
      sxx += (lx[k] - mx) * (lx[k] - mx), sxy += (lx[k] - mx) * (ly[k] - my);
    EXPECT_NEAR(dfa->Slope, sxy / sxx, 1e-12);
    EXPECT_NEAR(dfa->Intercept, my - sxy / sxx * mx, 1e-12);
  }
  EXPECT_FALSE(FitDetrendedFluctuation(std::vector<double>(100, 0.5), 1).ok());
  // The mean of 0.5 is exact here, so the profile is zero throughout, the fluctuation is zero at
  // each box size and has no logarithm to fit.
  EXPECT_FALSE(FitDetrendedFluctuation(std::vector<double>(500, 0.5), 1).ok());
}

// Fields other than these two keep the defaults of LongMemorySettings. The comparison of the R/S
// row depends on that, as it takes the permutations and the seed from a second default object.
LongMemorySettings Settings(Interpretation series = Interpretation::Return, double alpha = 0.65) {
  LongMemorySettings settings;
  settings.Series = series;
  settings.Bandwidth = alpha;
  return settings;
}

TEST(LongMemoryTable, HoldsOneRowPerMethodFromTheEstimators) {
  const std::vector<double> x = ReadColumn("arfima.txt");
  const Result<LongMemoryTable> table = ComputeLongMemoryTableOfSeries(x, Settings(), {});
  ASSERT_TRUE(table.ok());
  ASSERT_EQ(table->Rows.size(), 6u);
  const LongMemoryMethod order[] = {LongMemoryMethod::CorrectedRs, LongMemoryMethod::Lo,
                                    LongMemoryMethod::Gph,         LongMemoryMethod::LocalWhittle,
                                    LongMemoryMethod::Dfa1,        LongMemoryMethod::Dfa2};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(table->Rows[i].Method, order[i]);
  // The R/S row is the corrected R/S estimate under the table's permutations and seed.
  const LongMemorySettings defaults = Settings();
  const Result<CorrectedRsHurst> corrected =
      EstimateCorrectedRsHurst(x, defaults.Permutations, defaults.Seed, {});
  ASSERT_TRUE(corrected.ok());
  const LongMemoryRow& rsRow = *table->Find(LongMemoryMethod::CorrectedRs);
  // Exact equality is intended: the same series, permutation count and seed must lead to the same
  // bits.
  EXPECT_EQ(rsRow.H, corrected->H);
  EXPECT_EQ(rsRow.Lower, corrected->Lower);
  EXPECT_EQ(rsRow.Upper, corrected->Upper);
  EXPECT_EQ(rsRow.PValue, corrected->PValue);
  // 1500 has to be the length of arfima.txt, because the row is compared exactly with an estimate
  // made for that length.
  const int m = SpectralBandwidth(1500, 0.65);
  const LongMemoryRow& lw = *table->Find(LongMemoryMethod::LocalWhittle);
  const Result<LocalWhittleEstimate> whittle =
      EstimateLocalWhittle(Periodogram(x, m), 1500, VolatilityCoherence(x, m - 1));
  EXPECT_EQ(lw.D, whittle->D);
  // H = d + 1/2, so d = 0.3 corresponds to H = 0.8.
  EXPECT_EQ(lw.H, whittle->D + 0.5);
  // 1.959964 is the two-sided 95 % point of the normal distribution, rounded to six decimals,
  // hence the looser tolerance.
  EXPECT_NEAR(lw.Upper - lw.Lower, 2 * 1.959964 * whittle->StandardError, 1e-6);
  EXPECT_EQ(lw.Bandwidth, m);
  EXPECT_EQ(lw.StandardError, whittle->StandardError);
  // d = 0.3 is long memory by every test.
  for (const LongMemoryRow& row : table->Rows) {
    SCOPED_TRACE(std::string(LongMemoryMethodName(row.Method)));
    EXPECT_EQ(row.Verdict, LongMemoryVerdict::LongMemory);
    // Lo's method is a test without an estimate of H. Its H is NaN, and a comparison with NaN is
    // false, so the interval check would fail for that row.
    if (row.Method != LongMemoryMethod::Lo) {
      EXPECT_TRUE(row.Lower < row.H && row.H < row.Upper);
    }
  }
  EXPECT_TRUE(std::isnan(table->Find(LongMemoryMethod::Lo)->H));
  // The R/S row maps from its five figures.
  const LongMemoryRow rs =
      MakeHurstRow(LongMemoryMethod::CorrectedRs, 0.42, 0.38, 0.46, -2.5, 0.01);
  // The whole interval 0.38 .. 0.46 lies below 0.5 and the p-value is small, which makes the
  // verdict anti-persistence.
  EXPECT_EQ(rs.Verdict, LongMemoryVerdict::AntiPersistence);
  EXPECT_EQ(LongMemoryVerdictText(rs.Verdict), "anti-persistence");
}

TEST(LongMemoryTable, RefusesBadSettingsAndStops) {
  const std::vector<double> x = WhiteNoise(400, 1);
  std::vector<double> quotes{100};
  // The 400 values become returns of about 1 % each, giving 401 quotes that stay positive.
  for (double r : x) quotes.push_back(quotes.back() * (1 + 0.01 * r));
  struct Case {
    LongMemorySettings settings;
    std::string message;
  } cases[] = {
      {Settings(Interpretation::Quote),
       "Long memory is measured on returns, squared or absolute returns."},
      {Settings(Interpretation::Return, 0.45), "The bandwidth exponent must lie between 0.5 and 0.8."},
      {Settings(Interpretation::Return, 0.85), "The bandwidth exponent must lie between 0.5 and 0.8."},
  };
  for (const Case& c : cases) {
    const Result<LongMemoryTable> table = ComputeLongMemoryTable(quotes, c.settings, {});
    ASSERT_FALSE(table.ok());
    EXPECT_EQ(table.error(), c.message);
  }
  // The limit counts returns, not quotes: 128 quotes give 127 returns and are refused, 129 give
  // 128 and are accepted below.
  const Result<LongMemoryTable> shortTable =
      ComputeLongMemoryTable(std::span(quotes).first(128), Settings(), {});
  ASSERT_FALSE(shortTable.ok());
  EXPECT_EQ(shortTable.error(), "Long memory needs a series of at least 128 values.");
  EXPECT_TRUE(ComputeLongMemoryTable(std::span(quotes).first(129), Settings(), {}).ok());
  // Squared returns are the derived series under that interpretation.
  const Result<LongMemoryTable> squared =
      ComputeLongMemoryTable(quotes, Settings(Interpretation::SquaredReturn), {});
  // The squares are derived here and handed over under the plain Return setting, so equal figures
  // show that the table used the same derivation for SquaredReturn.
  const std::vector<double> returns = ComputeReturns(quotes);
  const Result<LongMemoryTable> direct = ComputeLongMemoryTableOfSeries(
      DeriveSeries(quotes, returns, Interpretation::SquaredReturn), Settings(), {});
  ASSERT_TRUE(squared.ok() && direct.ok());
  EXPECT_EQ(squared->Lo.V, direct->Lo.V);
  EXPECT_EQ(squared->Dfa2.Slope, direct->Dfa2.Slope);
  // The callback agrees stopAt times and then refuses: 0 stops at the first report, 5 at the
  // sixth. The computation therefore has to report at least six times under these settings, or the
  // last case would finish uncancelled.
  for (int stopAt : {0, 2, 4, 5}) {
    int calls = 0;
    const Result<LongMemoryTable> stopped = ComputeLongMemoryTable(
        quotes, Settings(), [&](std::int64_t, std::int64_t) { return calls++ < stopAt; });
    EXPECT_TRUE(stopped.cancelled()) << stopAt;
  }
}

// A small version of the study in bench/long_memory_study.py. 300 series per case: a rejection
// rate of a test of true size 5 % lies within 5 % +- 3.5 binomial errors (+- 4.4 points), a
// coverage of true 95 % within 95 % +- 4.4 points, the same bound at n = 2048 as the study
// sets at 10 000.
// The R/S row has size and coverage tests of its own (rs_hurst_test_test.cpp); here the table
// leaves it out, as it is most of the work.
TEST(LongMemoryTable, HoldsItsSizeAndCoverageOnSimulatedSeries) {
  constexpr int kSeries = 300;
  // In counts out of 300, between 2 and 28 rejections pass, and between 272 and 298 covered
  // intervals.
  const double bound = 3.5 * std::sqrt(0.05 * 0.95 / kSeries);
  LongMemorySettings settings = Settings();
  settings.CorrectedRs = false;
  // One counter per remaining row in table order. Without the R/S row Lo's test moves to index 0,
  // which the loop asserts before it counts.
  std::vector<int> rejections(5, 0);
  for (int i = 0; i < kSeries; ++i) {
    const Result<LongMemoryTable> table =
        ComputeLongMemoryTableOfSeries(WhiteNoise(2048, 1000 + i), settings, {});
    ASSERT_TRUE(table.ok());
    ASSERT_EQ(table->Rows.size(), 5u);
    ASSERT_EQ(table->Rows[0].Method, LongMemoryMethod::Lo);
    // The comparison adds 1 or 0. A NaN p-value would count as no rejection and show up as a rate
    // that is too low.
    for (int k = 0; k < 5; ++k) rejections[k] += table->Rows[k].PValue < 0.05;
  }
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(rejections[k] / double(kSeries), 0.05, bound);
  }
  // One exponent on each side of 0.5, so the intervals are tried under anti-persistence as well as
  // long memory.
  for (double hurst : {0.3, 0.8}) {
    int covered[3] = {};
    for (int i = 0; i < kSeries; ++i) {
      const std::vector<double> x = test::FractionalGaussianNoise(2048, hurst, 5000 + i);
      const Result<LongMemoryTable> table = ComputeLongMemoryTableOfSeries(x, settings, {});
      ASSERT_TRUE(table.ok());
      // The rows are looked up by method, so this part does not depend on their positions in the
      // table.
      const LongMemoryMethod methods[] = {LongMemoryMethod::LocalWhittle, LongMemoryMethod::Dfa1,
                                          LongMemoryMethod::Dfa2};
      for (int k = 0; k < 3; ++k) {
        const LongMemoryRow& row = *table->Find(methods[k]);
        // Counts the intervals that contain the exponent used in the simulation, with both ends
        // included.
        covered[k] += row.Lower <= hurst && hurst <= row.Upper;
      }
    }
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(std::to_string(hurst) + " " + std::to_string(k));
      EXPECT_NEAR(covered[k] / double(kSeries), 0.95, bound);
    }
  }
}

}  // namespace
}  // namespace krv
