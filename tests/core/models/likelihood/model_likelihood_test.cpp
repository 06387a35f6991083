/*
 * Checks the model likelihood, its derivatives and the variance path against independent
 * calculations. LineOf builds a parameter line for a specification, and ModelLogLikelihood and
 * TraceModel are run on it over simulated returns. Their results are held against the grid's
 * likelihood, a plain rewrite of the definition, finite differences, and scores recovered from
 * growing prefixes of the series. A last test feeds parameters that have no valid likelihood.
 * Where two routes should do the same arithmetic the comparison is exact, elsewhere it has a
 * tolerance scaled to the quantity.
 */
#include "core/models/likelihood/model_likelihood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/garch_test_series.h"

namespace krv {
namespace {

using testing::GarchQuotes;

constexpr InnovationDensity kNormal = InnovationDensity::Normal;
constexpr InnovationDensity kStudent = InnovationDensity::StudentT;
constexpr InnovationDensity kGed = InnovationDensity::GED;
constexpr MeanModel kZero = MeanModel::Zero;
constexpr MeanModel kConstant = MeanModel::Constant;
constexpr VarianceStart kC0 = VarianceStart::C0;
constexpr VarianceStart kSample = VarianceStart::Sample;

ModelSpec SpecOf(ModelFamily family, int p, InnovationDensity density, MeanModel mean,
                 VarianceStart start) {
  return {family, p, {density, mean, start}};
}

std::string NameOf(const ModelSpec& spec) {
  return ModelName(spec.Family, spec.Order) + ", " + DescribeOptions(spec.Options);
}

// A plausible parameter line for a daily series: c0 = 2e-5, c_j = 0.08 / j, b_j summing to 0.7,
// gamma_j = 0.1 / j, mu = 4e-4, nu = 6 (t) or 1.3 (GED).
std::vector<double> LineOf(const ModelSpec& spec) {
  // The layout gives the offset of each block in the line; a negative offset means that the model
  // has no such parameter.
  const ParameterLayout layout = spec.Layout();
  std::vector<double> line(layout.Count);
  line[0] = 2e-5;
  for (int j = 1; j <= spec.Order; ++j) {
    line[j] = 0.08 / j;
    if (layout.B >= 0) {
      const int p = spec.Order;
      // For p = 1 the weight is 0.7; for p = 2 the weights are 0.5 and 0.1, for p = 3 three times
      // 0.2. Together with the c_j and half the gamma_j they stay below 1, so the variance has a
      // finite level.
      line[layout.B + j - 1] = p == 1 ? 0.7 : p == 2 ? 0.9 - 0.4 * j : 0.6 / p;
    }
    if (layout.Gamma >= 0) line[layout.Gamma + j - 1] = 0.1 / j;
  }
  if (layout.Mu >= 0) line[layout.Mu] = 4e-4;
  if (layout.Nu >= 0) line[layout.Nu] = spec.Options.Density == kStudent ? 6 : 1.3;
  return line;
}

// 60 returns of a simulated GARCH(1,1), of both signs.
std::vector<double> ShortReturns() { return ComputeReturns(GarchQuotes(61, 7)); }

// ln L written out from the model's definition, step by step, independently of the units.
struct DirectResult {
  double LnL = 0;
  // Both are indexed by return, from 0, like the variances that ModelLogLikelihood and TraceModel
  // give back.
  std::vector<double> Residuals, Variances;
};

DirectResult DirectLikelihood(std::span<const double> returns, const ModelSpec& spec,
                              std::span<const double> line) {
  const ParameterLayout layout = spec.Layout();
  const int p = spec.Order;
  const double mu = layout.Mu >= 0 ? line[layout.Mu] : 0;
  const double nu = layout.Nu >= 0 ? line[layout.Nu] : 0;
  const auto c = [&](int j) { return line[j]; };
  // A missing block reads as zero, so the one recursion below serves ARCH, GARCH and GJR alike.
  // Lags count from 1, hence the j - 1.
  const auto b = [&](int j) { return layout.B >= 0 ? line[layout.B + j - 1] : 0.0; };
  const auto gamma = [&](int j) { return layout.Gamma >= 0 ? line[layout.Gamma + j - 1] : 0.0; };
  // ln f(z) of the innovation with unit variance.
  const auto logPdf = [&](double z) {
    switch (spec.Options.Density) {
      case InnovationDensity::Normal: return -0.5 * std::log(2 * std::numbers::pi) - z * z / 2;
      case InnovationDensity::StudentT:
        // Student's t has variance nu / (nu - 2); rescaling it to unit variance puts nu - 2 in
        // place of nu here, which is why nu must exceed 2.
        return std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2) -
               0.5 * std::log(std::numbers::pi * (nu - 2)) -
               (nu + 1) / 2 * std::log(1 + z * z / (nu - 2));
      case InnovationDensity::GED: {
        // The scale that gives the GED unit variance. At nu = 2 it is sqrt(0.5 * 2) = 1 and the
        // expression below becomes the normal log density.
        const double lambda =
            std::sqrt(std::pow(2.0, -2 / nu) * std::tgamma(1 / nu) / std::tgamma(3 / nu));
        return std::log(nu) - std::log(lambda) - (1 + 1 / nu) * std::log(2.0) -
               std::lgamma(1 / nu) - 0.5 * std::pow(std::fabs(z / lambda), nu);
      }
    }
    return 0.0;
  };
  const std::size_t n = returns.size();
  DirectResult result;
  std::vector<double>& e = result.Residuals;
  std::vector<double>& h = result.Variances;
  for (double r : returns) e.push_back(r - mu);
  double s2 = 0;
  // The mean square of the residuals around mu, not around their own average. It therefore moves
  // with mu, and with the sample start the derivatives by mu have to pass through it as well.
  for (double x : e) s2 += x * x / static_cast<double>(n);
  const bool sample = spec.Options.Start == kSample;
  for (std::size_t t = 0; t < n; ++t) {
    double variance = c(0);
    for (int j = 1; j <= p; ++j) {
      // The cast comes before the subtraction: in std::size_t, 0 - 1 would wrap to a huge index
      // instead of going negative.
      if (static_cast<int>(t) - j >= 0) {
        const double lagged = e[t - j];
        // A fall weighs c_j + gamma_j, a rise c_j alone: with LineOf at p = 1 that is 0.18 against
        // 0.08.
        variance += (c(j) + gamma(j) * (lagged < 0 ? 1 : 0)) * lagged * lagged + b(j) * h[t - j];
      } else if (sample) {
        // Before the series the squared residual and the variance are both s2. The sign there is
        // unknown, so gamma_j counts half: for GJR(1) from LineOf the weight is 0.08 + 0.05 + 0.7
        // = 0.83. With the c0 start such lags add nothing and the first variance is c0.
        variance += (c(j) + gamma(j) / 2) * s2 + b(j) * s2;
      }
    }
    h.push_back(variance);
    // The density of e is f(e / sqrt(h)) / sqrt(h); the division gives the -0.5 ln h.
    result.LnL += logPdf(e[t] / std::sqrt(variance)) - 0.5 * std::log(variance);
  }
  // The c0 start counts the density's constant, ln f(0), for the first quote too.
  if (!sample) result.LnL += logPdf(0);
  return result;
}

TEST(ModelLikelihood, DefaultArchAndGarchAreTheGridsLikelihood) {
  const std::vector<double> quotes = GarchQuotes(2000, 11);
  const std::vector<double> returns = ComputeReturns(quotes);
  const std::vector<double> padded = PadSquaredReturns(quotes);
  struct Case {
    ModelFamily family;
    int p;
    std::vector<double> line;
  };
  const Case cases[] = {{ModelFamily::ARCH, 2, {3e-5, 0.2, 0.1}},
                        {ModelFamily::GARCH, 1, {2e-5, 0.1, 0.8}},
                        {ModelFamily::GARCH, 2, {2e-5, 0.05, 0.04, 0.5, 0.3}},
                        {ModelFamily::ARCH, 4, {3e-5, 0.1, 0.05, 0.05, 0.05}},
                        {ModelFamily::GARCH, 3, {2e-5, 0.04, 0.03, 0.02, 0.3, 0.2, 0.2}}};
  for (const Case& c : cases) {
    // The empty options select the defaults, the setting in which the general likelihood has to
    // coincide with the grid's.
    const ModelSpec spec{c.family, c.p, {}};
    SCOPED_TRACE(NameOf(spec));
    // Sized like the padded series, because the grid's variances are found behind its Presample
    // entries.
    std::vector<double> expectedVariances(padded.size());
    const std::span<const double> coefficients(c.line);
    const Likelihood expected =
        GarchLogLikelihood(padded, c.family, c.p, coefficients.first(c.p + 1),
                           coefficients.subspan(c.p + 1), expectedVariances);
    // The value alone and the value with derivatives are computed by different loops; both must
    // agree with the grid.
    for (DerivativeOrder order : {DerivativeOrder::Value, DerivativeOrder::Hessian}) {
      std::vector<double> variances(returns.size());
      const LikelihoodDerivatives value =
          ModelLogLikelihood(returns, spec, c.line, order, variances);
      ASSERT_TRUE(expected.Valid && value.Valid);
      // The same sums in the same order: equal to the last bit.
      EXPECT_EQ(value.LnL, expected.LnL);
      // Quote 0 has no return, so quote t belongs to entry t - 1 of the variances.
      for (std::size_t t = 1; t < quotes.size(); ++t) {
        ASSERT_EQ(variances[t - 1], expectedVariances[Presample + t]) << "t=" << t;
      }
    }
  }
}

// A selection, not the full product of options: it spans the three families, orders 1 to 4, the
// three densities, both means and both starts. The tests that loop over it take their parameters
// from LineOf, so a new entry needs a line that is sensible there.
const ModelSpec kSpecs[] = {
    SpecOf(ModelFamily::ARCH, 2, kNormal, kZero, kC0),
    SpecOf(ModelFamily::GARCH, 2, kNormal, kZero, kC0),
    SpecOf(ModelFamily::GJR, 1, kNormal, kZero, kC0),
    SpecOf(ModelFamily::GJR, 2, kStudent, kConstant, kSample),
    SpecOf(ModelFamily::GJR, 1, kGed, kConstant, kC0),
    SpecOf(ModelFamily::GJR, 2, kNormal, kConstant, kC0),
    SpecOf(ModelFamily::GJR, 1, kGed, kZero, kSample),
    SpecOf(ModelFamily::GARCH, 1, kStudent, kZero, kSample),
    SpecOf(ModelFamily::GARCH, 1, kNormal, kConstant, kSample),
    SpecOf(ModelFamily::GARCH, 2, kGed, kConstant, kSample),
    SpecOf(ModelFamily::ARCH, 2, kNormal, kConstant, kSample),
    SpecOf(ModelFamily::ARCH, 1, kStudent, kConstant, kC0),
    SpecOf(ModelFamily::ARCH, 4, kStudent, kConstant, kSample),
    SpecOf(ModelFamily::GARCH, 3, kNormal, kConstant, kSample),
    SpecOf(ModelFamily::GARCH, 4, kGed, kZero, kC0),
};

// The gradient against central differences of ln L, the Hessian against central differences of
// the gradient; each compared as theta_m dlnL/dtheta_m (and theta_m theta_l d2lnL), so that
// parameters of every scale weigh alike.
TEST(ModelLikelihood, GradientAndHessianMatchFiniteDifferences) {
  const std::vector<double> returns = ShortReturns();
  for (const ModelSpec& spec : kSpecs) {
    SCOPED_TRACE(NameOf(spec));
    const std::vector<double> line = LineOf(spec);
    const int k = spec.Count();
    const LikelihoodDerivatives at =
        ModelLogLikelihood(returns, spec, line, DerivativeOrder::Hessian);
    ASSERT_TRUE(at.Valid);
    for (int m = 0; m < k; ++m) {
      // The step is relative, 2e-10 for c0 and 6e-5 for nu = 6, since one absolute step could not
      // suit both. It needs a nonzero parameter, which LineOf provides for each entry.
      const double step = 1e-5 * line[m];
      std::vector<double> plus = line, minus = line;
      plus[m] += step;
      minus[m] -= step;
      // These two evaluations serve twice: their ln L gives the slope by theta_m, their gradients
      // give row m of the Hessian.
      const LikelihoodDerivatives up =
          ModelLogLikelihood(returns, spec, plus, DerivativeOrder::Gradient);
      const LikelihoodDerivatives down =
          ModelLogLikelihood(returns, spec, minus, DerivativeOrder::Gradient);
      ASSERT_TRUE(up.Valid && down.Valid);
      const double slope = line[m] * (up.LnL - down.LnL) / (2 * step);
      // The tolerance is relative for slopes above 1 in magnitude and absolute below, so that a
      // slope near zero does not demand impossible precision.
      EXPECT_NEAR(line[m] * at.Gradient[m], slope, 1e-6 * std::max(1.0, std::fabs(slope)))
          << ParameterName(spec.Family, spec.Order, spec.Options, m);
      // The whole row is checked, not just one triangle, so both halves of the row-major k by k
      // matrix must be filled.
      for (int l = 0; l < k; ++l) {
        const double curvature =
            line[m] * line[l] * (up.Gradient[l] - down.Gradient[l]) / (2 * step);
        EXPECT_NEAR(line[m] * line[l] * at.Hessian[m * k + l], curvature,
                    1e-6 * std::max(1.0, std::fabs(curvature)))
            << ParameterName(spec.Family, spec.Order, spec.Options, m) << ", "
            << ParameterName(spec.Family, spec.Order, spec.Options, l);
      }
    }
  }
}

TEST(ModelLikelihood, EqualsTheDirectlyWrittenLikelihood) {
  const std::vector<double> returns = ShortReturns();
  for (const ModelSpec& spec : kSpecs) {
    SCOPED_TRACE(NameOf(spec));
    const std::vector<double> line = LineOf(spec);
    const DirectResult expected = DirectLikelihood(returns, spec, line);
    std::vector<double> variances(returns.size());
    const LikelihoodDerivatives actual =
        ModelLogLikelihood(returns, spec, line, DerivativeOrder::Value, variances);
    ASSERT_TRUE(actual.Valid);
    // The rewrite adds its terms in another order, so agreement is asked for up to rounding,
    // relative to ln L.
    EXPECT_NEAR(actual.LnL, expected.LnL, 1e-12 * std::fabs(expected.LnL));
    // The value alone is summed in blocks, with the derivatives step by step: the same sums.
    EXPECT_EQ(ModelLogLikelihood(returns, spec, line, DerivativeOrder::Hessian).LnL, actual.LnL);
    const std::optional<ModelPath> path = TraceModel(returns, spec, line);
    ASSERT_TRUE(path.has_value());
    for (std::size_t t = 0; t < returns.size(); ++t) {
      EXPECT_NEAR(path->Variances[t], expected.Variances[t], 1e-13 * expected.Variances[t]);
      // The path and the likelihood must share the same variances to the last bit. The residuals
      // are exact too, being a single subtraction r - mu.
      EXPECT_EQ(path->Variances[t], variances[t]);
      EXPECT_EQ(path->Residuals[t], expected.Residuals[t]);
    }
  }
}

// With the c0 start, the score of return t is the growth of the gradient when the series gains
// that return (the first quote's constant is in every gradient).
TEST(ModelLikelihood, ScoreProductsAreThoseOfTheReturnsScores) {
  const std::vector<double> returns = ShortReturns();
  // The c0 start is needed here: with the sample start a further return would change s2 and with
  // it the earlier variances, and the growth of the gradient would no longer be one return's
  // score.
  for (const ModelSpec& spec : {SpecOf(ModelFamily::GJR, 1, kStudent, kConstant, kC0),
                                SpecOf(ModelFamily::GARCH, 2, kGed, kConstant, kC0)}) {
    SCOPED_TRACE(NameOf(spec));
    const std::vector<double> line = LineOf(spec);
    const int k = spec.Count();
    std::vector<double> expected(static_cast<std::size_t>(k) * k, 0.0);
    // The gradient of the empty series need not be zero: the first quote's ln f(0) depends on nu.
    // Starting from it keeps that constant out of the first score.
    std::vector<double> previous =
        ModelLogLikelihood({}, spec, line, DerivativeOrder::Gradient).Gradient;
    for (std::size_t t = 1; t <= returns.size(); ++t) {
      const std::vector<double> gradient =
          ModelLogLikelihood(std::span(returns).first(t), spec, line, DerivativeOrder::Gradient)
              .Gradient;
      std::vector<double> score(k);
      // With one parameter and gradients 1, 4, 2 over the prefixes, the scores are 3 and -2 and
      // the sum of their products is 9 + 4 = 13.
      for (int m = 0; m < k; ++m) score[m] = gradient[m] - previous[m];
      for (int m = 0; m < k; ++m) {
        for (int l = 0; l < k; ++l) expected[m * k + l] += score[m] * score[l];
      }
      previous = gradient;
    }
    const LikelihoodDerivatives actual =
        ModelLogLikelihood(returns, spec, line, DerivativeOrder::Hessian);
    for (int m = 0; m < k; ++m) {
      for (int l = 0; l < k; ++l) {
        // By the Cauchy-Schwarz inequality no entry exceeds this scale, so it gives a fair
        // tolerance even where an off-diagonal sum nearly cancels.
        const double scale = std::sqrt(expected[m * k + m] * expected[l * k + l]);
        EXPECT_NEAR(actual.ScoreProducts[m * k + l], expected[m * k + l], 1e-9 * scale)
            << m << ", " << l;
      }
    }
  }
}

TEST(ModelLikelihood, RejectsParametersWithoutAValidLikelihood) {
  const std::vector<double> returns = ShortReturns();
  struct Case {
    const char* name;
    ModelSpec spec;
    int index;  // of the parameter changed
    double value;
    bool traced;  // whether the variance path alone is still valid
  };
  // The line is c0, c1, b1, gamma1, mu, nu here, so indices 3, 4 and 5 are gamma1, the mean and
  // the shape. The zero-mean GARCH with GED below has no gamma or mu, and its shape is at index 3.
  const ModelSpec gjrT = SpecOf(ModelFamily::GJR, 1, kStudent, kConstant, kSample);
  const ModelSpec garchGed = SpecOf(ModelFamily::GARCH, 1, kGed, kZero, kC0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // With the c0 start a zero c0 makes the first variance zero. With gamma1 = -50 a fall weighs
  // 0.08 - 50 and drives the variance negative. The weight 1e60 leaves variances that a double can
  // still hold, yet they must be refused. The two shape cases spoil the density only, so the path
  // remains valid. A NaN mean spreads into the residuals and variances, and compares false with
  // any limit.
  const Case cases[] = {{"zero c0", garchGed, 0, 0.0, false},
                        {"negative c0, sample start", gjrT, 0, -1e-3, false},
                        {"a fall's weight below zero", gjrT, 3, -50.0, false},
                        {"exploding weight", garchGed, 1, 1e60, false},
                        {"t with two degrees of freedom", gjrT, 5, 2.0, true},
                        {"GED without shape", garchGed, 3, 0.0, true},
                        {"mean not a number", gjrT, 4, nan, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> line = LineOf(c.spec);
    line[c.index] = c.value;
    // Both loops of the likelihood have to notice the bad value, not just the one with
    // derivatives.
    for (DerivativeOrder order : {DerivativeOrder::Value, DerivativeOrder::Hessian}) {
      EXPECT_FALSE(ModelLogLikelihood(returns, c.spec, line, order).Valid);
    }
    EXPECT_EQ(TraceModel(returns, c.spec, line).has_value(), c.traced);
  }
}

}  // namespace
}  // namespace krv
