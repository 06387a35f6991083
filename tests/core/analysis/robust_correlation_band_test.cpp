#include "core/analysis/robust_correlation_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/analysis/correlation_analysis.h"
#include "core/analysis_series.h"
#include "core/garch_test_series.h"

namespace krv {
namespace {

// The half-widths by their definition, summed lag by lag over the series as CorrelationAnalysis
// forms them: d now, e k steps earlier.
std::vector<double> PlainBand(const std::vector<double>& now, const std::vector<double>& earlier,
                              int lags) {
  const auto centred = [](const std::vector<double>& v) {
    double mean = 0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    std::vector<double> d;
    for (double x : v) d.push_back(x - mean);
    return d;
  };
  const std::vector<double> d = centred(now), e = centred(earlier);
  double sd = 0, se = 0;
  for (std::size_t t = 0; t < d.size(); ++t) {
    sd += d[t] * d[t];
    se += e[t] * e[t];
  }
  std::vector<double> band;
  for (int k = 0; k < lags; ++k) {
    double sum = 0;
    for (std::size_t t = static_cast<std::size_t>(k); t < d.size(); ++t)
      sum += d[t] * d[t] * e[t - k] * e[t - k];
    band.push_back(1.96 * std::sqrt(sum) / std::sqrt(sd * se));
  }
  return band;
}

std::vector<double> Derived(const std::vector<double>& quotes, Interpretation interpretation,
                            std::size_t count) {
  std::vector<double> s = DeriveSeries(quotes, ComputeReturns(quotes), interpretation);
  s.resize(count);
  return s;
}

TEST(RobustCorrelationBand, EqualsItsDefinitionForEveryChoice) {
  const std::vector<double> q1 = testing::GarchQuotes(301, 3);
  const std::vector<double> q2 = testing::GarchQuotes(240, 4);
  struct Case {
    CorrelationChoice choice;
    Interpretation interpretation;
  };
  const Case cases[] = {{CorrelationChoice::OneToOne, Interpretation::Return},
                        {CorrelationChoice::TwoToTwo, Interpretation::SquaredReturn},
                        {CorrelationChoice::TwoToOne, Interpretation::AbsoluteReturn},
                        {CorrelationChoice::OneToTwo, Interpretation::Return},
                        {CorrelationChoice::OneToOne, Interpretation::Quote}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice) * 10 + static_cast<int>(c.interpretation));
    CorrelationAnalysis analysis;
    analysis.Interpret(c.interpretation);
    ASSERT_TRUE(analysis.SetupData(q1, q2).ok());  // no dates: paired by position, m = 240
    const std::vector<double> band = analysis.RobustBandHalfWidths(c.choice);
    std::vector<double> expected;
    switch (c.choice) {
      case CorrelationChoice::OneToOne:
        expected = PlainBand(Derived(q1, c.interpretation, 300), Derived(q1, c.interpretation, 300), 150);
        break;
      case CorrelationChoice::TwoToTwo:
        expected = PlainBand(Derived(q2, c.interpretation, 239), Derived(q2, c.interpretation, 239), 120);
        break;
      case CorrelationChoice::TwoToOne:  // data set 1 now, data set 2 earlier
        expected = PlainBand(Derived(q1, c.interpretation, 239), Derived(q2, c.interpretation, 239), 120);
        break;
      case CorrelationChoice::OneToTwo:
        expected = PlainBand(Derived(q2, c.interpretation, 239), Derived(q1, c.interpretation, 239), 120);
        break;
    }
    ASSERT_EQ(band.size(), expected.size());
    for (std::size_t k = 0; k < band.size(); ++k) EXPECT_NEAR(band[k], expected[k], 1e-12) << k;
  }
  // Beyond the series' length a lag has no products.
  const std::vector<double> shortSeries{1, 3, 2};
  EXPECT_EQ(ComputeRobustCorrelationBand(shortSeries, shortSeries, 5).back(), 0.0);
}

TEST(RobustCorrelationBand, ReducesToTheIidBandAndHandlesFlatSeries) {
  // For independent normal returns the band approaches 1.96 / sqrt(L): its relative spread at a
  // lag is about sqrt(2 / L) for fourth moments of normals, 0.016 at L = 8 000 (4 s.e.: 0.07).
  const std::vector<double> walk = testing::RandomWalkQuotes(8001, 12);
  CorrelationAnalysis analysis;
  analysis.Interpret(Interpretation::Return);
  ASSERT_TRUE(analysis.SetupData(walk, {}).ok());
  const std::vector<double> band = analysis.RobustBandHalfWidths(CorrelationChoice::OneToOne);
  ASSERT_EQ(band.size(), 4000u);
  for (int k : {1, 5, 20}) EXPECT_NEAR(band[k] * std::sqrt(8000.0) / 1.96, 1.0, 0.07) << k;
  // Without data set 2 a lagged choice has no band; a constant series has a band of 0.
  EXPECT_TRUE(analysis.RobustBandHalfWidths(CorrelationChoice::TwoToOne).empty());
  CorrelationAnalysis flat;
  flat.Interpret(Interpretation::Return);
  ASSERT_TRUE(flat.SetupData(std::vector<double>(50, 3.0), {}).ok());
  EXPECT_EQ(flat.RobustBandHalfWidths(CorrelationChoice::OneToOne), std::vector<double>(25, 0.0));
}

TEST(RobustCorrelationBand, HoldsItsLevelOnGarchReturnsWhereTheIidBandDoesNot) {
  // 150 GARCH(1,1) series (c1 .1, b1 .85) of 4 000 returns, lags 1 .. 20: 3 000 correlations.
  // Binomial(3000, 0.05) has a standard error of 0.4 %; the lags of one series are nearly
  // independent. Robust: 5 % within 1.6 points (4 s.e.); the i.i.d. band is left more often.
  int robustOutside = 0, iidOutside = 0, total = 0;
  for (int s = 0; s < 150; ++s) {
    const std::vector<double> quotes = testing::GarchQuotes(4001, 900 + s, 1e-5, 0.1, 0.85);
    CorrelationAnalysis analysis;
    ASSERT_TRUE(analysis.SetupData(quotes, {}).ok());
    analysis.Interpret(Interpretation::Return);
    ASSERT_TRUE(analysis.ComputeCorrelations({}).ok());
    const std::span<const double> rho = analysis.Correlations(CorrelationChoice::OneToOne);
    const std::vector<double> band = analysis.RobustBandHalfWidths(CorrelationChoice::OneToOne);
    const double iid = analysis.BandHalfWidth(CorrelationChoice::OneToOne);
    for (int k = 1; k <= 20; ++k) {
      ++total;
      robustOutside += std::fabs(rho[k]) > band[k];
      iidOutside += std::fabs(rho[k]) > iid;
    }
  }
  EXPECT_NEAR(100.0 * robustOutside / total, 5.0, 1.6);
  EXPECT_GT(iidOutside, robustOutside + total / 50);
}

}  // namespace
}  // namespace krv
