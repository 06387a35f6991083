#include "core/models/inference/fit_inference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/models/estimation/garch_estimator.h"
#include "core/garch_test_series.h"

namespace krv {
namespace {

using Vector = std::vector<long double>;
using Matrix = std::vector<Vector>;

// The log-likelihood by observation, written apart from the program's recursion and in long
// double: l_t = -(ln h_t + r_t^2 / h_t) / 2 for t = 1 .. n-1, with
// h_t = theta_0 + sum_j theta_j r_{t-j}^2 (+ sum_j theta_{p+j} h_{t-j}) and lags before t = 1
// left out. theta is (c0, c1 .. cp, b1 .. bp).
Vector Contributions(const std::vector<double>& quotes, ModelFamily family, int p,
                     const Vector& theta) {
  const std::size_t n = quotes.size();
  Vector r(n, 0), h(n, 0), out;
  for (std::size_t t = 1; t < n; ++t) {
    r[t] = (static_cast<long double>(quotes[t]) - quotes[t - 1]) / quotes[t - 1];
    long double variance = theta[0];
    for (int j = 1; j <= p && t >= static_cast<std::size_t>(j) + 1; ++j) {
      variance += theta[j] * r[t - j] * r[t - j];
      if (family == ModelFamily::GARCH) variance += theta[p + j] * h[t - j];
    }
    h[t] = variance;
    out.push_back(-(std::log(variance) + r[t] * r[t] / variance) / 2);
  }
  return out;
}

long double Sum(const Vector& v) {
  long double s = 0;
  for (long double x : v) s += x;
  return s;
}

Matrix Inverse(Matrix a) {
  const std::size_t k = a.size();
  Matrix inv(k, Vector(k, 0));
  for (std::size_t i = 0; i < k; ++i) inv[i][i] = 1;
  for (std::size_t col = 0; col < k; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < k; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    std::swap(a[col], a[pivot]);
    std::swap(inv[col], inv[pivot]);
    const long double d = a[col][col];
    for (std::size_t j = 0; j < k; ++j) {
      a[col][j] /= d;
      inv[col][j] /= d;
    }
    for (std::size_t r = 0; r < k; ++r) {
      if (r == col) continue;
      const long double f = a[r][col];
      for (std::size_t j = 0; j < k; ++j) {
        a[r][j] -= f * a[col][j];
        inv[r][j] -= f * inv[col][j];
      }
    }
  }
  return inv;
}

struct Reference {
  std::vector<double> standardErrors, robust;  // over `free`
};

// Standard errors from central finite differences of Contributions over the coefficients in
// `free`, each stepped by 1e-4 of its own size: the Hessian from second differences of ln L,
// the scores from first differences of each l_t.
Reference FiniteDifferenceReference(const std::vector<double>& quotes, ModelFamily family, int p,
                                    const Vector& theta, const std::vector<int>& free) {
  const std::size_t f = free.size();
  const auto shifted = [&](int a, long double da, int b, long double db) {
    Vector moved = theta;
    moved[a] += da;
    moved[b] += db;
    return Contributions(quotes, family, p, moved);
  };
  std::vector<long double> step(f);
  for (std::size_t i = 0; i < f; ++i) step[i] = 1e-4L * std::fabs(theta[free[i]]);
  Matrix information(f, Vector(f));
  for (std::size_t i = 0; i < f; ++i) {
    for (std::size_t j = 0; j < f; ++j) {
      const int a = free[i], b = free[j];
      const long double di = step[i], dj = step[j];
      long double second;
      if (i == j) {
        second = (Sum(shifted(a, di, a, 0)) - 2 * Sum(Contributions(quotes, family, p, theta)) +
                  Sum(shifted(a, -di, a, 0))) / (di * di);
      } else {
        second = (Sum(shifted(a, di, b, dj)) - Sum(shifted(a, di, b, -dj)) -
                  Sum(shifted(a, -di, b, dj)) + Sum(shifted(a, -di, b, -dj))) / (4 * di * dj);
      }
      information[i][j] = -second;
    }
  }
  std::vector<Vector> scores(f);
  for (std::size_t i = 0; i < f; ++i) {
    const Vector up = shifted(free[i], step[i], free[i], 0);
    const Vector down = shifted(free[i], -step[i], free[i], 0);
    for (std::size_t t = 0; t < up.size(); ++t) scores[i].push_back((up[t] - down[t]) / (2 * step[i]));
  }
  Matrix products(f, Vector(f, 0));
  for (std::size_t i = 0; i < f; ++i) {
    for (std::size_t j = 0; j < f; ++j) {
      for (std::size_t t = 0; t < scores[i].size(); ++t) products[i][j] += scores[i][t] * scores[j][t];
    }
  }
  const Matrix covariance = Inverse(information);
  Reference reference;
  for (std::size_t i = 0; i < f; ++i) {
    long double robust = 0;
    for (std::size_t a = 0; a < f; ++a) {
      for (std::size_t b = 0; b < f; ++b) robust += covariance[i][a] * products[a][b] * covariance[b][i];
    }
    reference.standardErrors.push_back(static_cast<double>(std::sqrt(covariance[i][i])));
    reference.robust.push_back(static_cast<double>(std::sqrt(robust)));
  }
  return reference;
}

// A fit of the model with the coefficients theta (the model line) and the given bounds active.
ModelFit FitOf(ModelFamily family, int p, const std::vector<double>& theta,
               const std::vector<bool>& atBound = {}) {
  ModelFit fit;
  fit.Family = family;
  fit.Order = p;
  fit.Computed = fit.Admissible = true;
  for (int m = 0; m <= p; ++m) fit.C[m] = theta[m];
  if (family == ModelFamily::GARCH) {
    for (int j = 1; j <= p; ++j) fit.B[j - 1] = theta[p + j];
  }
  for (std::size_t m = 0; m < atBound.size(); ++m) fit.AtBound[m] = atBound[m];
  return fit;
}

std::vector<double> ModelLine(const ModelFit& fit) {
  std::vector<double> theta;
  for (int m = 0; m < fit.Count(); ++m) theta.push_back(fit.Coefficient(m));
  return theta;
}

// Checks every off-bound coefficient of InferCoefficients for `fit` against the reference.
void ExpectMatchesReference(const std::vector<double>& quotes, const ModelFit& fit) {
  const std::vector<double> theta = ModelLine(fit);
  const FitInference inference = InferCoefficients(quotes, fit).value();
  ASSERT_EQ(inference.Information, InformationState::Regular);
  ASSERT_EQ(inference.Coefficients.size(), theta.size());
  std::vector<int> free;
  for (int m = 0; m < static_cast<int>(theta.size()); ++m) {
    const CoefficientInference& coefficient = inference.Coefficients[m];
    EXPECT_EQ(coefficient.Estimate, theta[m]);
    EXPECT_EQ(coefficient.OnBound, fit.AtBound[m]);
    EXPECT_EQ(coefficient.HasStandardError, !coefficient.OnBound);
    if (!coefficient.OnBound) free.push_back(m);
  }
  ASSERT_FALSE(free.empty());
  const Reference reference = FiniteDifferenceReference(
      quotes, fit.Family, fit.Order, Vector(theta.begin(), theta.end()), free);
  for (std::size_t i = 0; i < free.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "coefficient " << free[i]);
    const CoefficientInference& coefficient = inference.Coefficients[free[i]];
    EXPECT_NEAR(coefficient.StandardError, reference.standardErrors[i],
                0.01 * reference.standardErrors[i]);
    EXPECT_NEAR(coefficient.RobustStandardError, reference.robust[i], 0.02 * reference.robust[i]);
    EXPECT_DOUBLE_EQ(coefficient.T, coefficient.Estimate / coefficient.StandardError);
    EXPECT_DOUBLE_EQ(coefficient.P, std::erfc(std::fabs(coefficient.T) / std::sqrt(2.0)));
    EXPECT_DOUBLE_EQ(coefficient.RobustT,
                     coefficient.Estimate / coefficient.RobustStandardError);
    EXPECT_DOUBLE_EQ(coefficient.RobustP,
                     std::erfc(std::fabs(coefficient.RobustT) / std::sqrt(2.0)));
  }
}

TEST(FitInference, StandardErrorsOfRefinedFitsMatchAFiniteDifferenceHessian) {
  const std::vector<double> daily = testing::GarchQuotes(2000, 11, 2e-5, 0.12, 0.8);
  struct Model { const char* name; ModelFamily family; int p; };
  const Model models[] = {{"ARCH(1)", ModelFamily::ARCH, 1},
                          {"ARCH(3)", ModelFamily::ARCH, 3},
                          {"GARCH(1,1)", ModelFamily::GARCH, 1},
                          {"GARCH(2,2)", ModelFamily::GARCH, 2}};
  // Daily-sized returns, and the same returns times 1e-4 as intraday series have them, where c0
  // is near 1e-13.
  for (const double factor : {1.0, 1e-4}) {
    const std::vector<double> quotes = testing::ScaledReturns(daily, factor);
    GarchEstimator estimator;
    estimator.SetSeries(quotes);
    EstimationObserver observer;
    for (const Model& model : models) {
      SCOPED_TRACE(std::string(model.name) + " returns x " + std::to_string(factor));
      ASSERT_TRUE(estimator.EstimateModel(model.family, model.p, 4, observer, {true}).ok());
      const ModelFit& fit = estimator.Fit(model.family, model.p);
      ASSERT_TRUE(fit.IsMaximum());
      EXPECT_FALSE(fit.AtBound[0]);
      ExpectMatchesReference(quotes, fit);
    }
  }
}

TEST(FitInference, CoefficientsAtABoundGetNoStandardErrorAndTheOthersComeFromTheFreeOnes) {
  // The refined ARCH(1) fit is a maximum of GARCH(1,1) and ARCH(2) along their other
  // coefficients held at 0, so the information of the free coefficients is that of ARCH(1).
  const std::vector<double> quotes = testing::GarchQuotes(1500, 5, 2e-5, 0.1, 0.8);
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  EstimationObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 1, 4, observer, {true}).ok());
  const double c0 = estimator.Fit(ModelFamily::ARCH, 1).C[0];
  const double c1 = estimator.Fit(ModelFamily::ARCH, 1).C[1];
  struct Case {
    const char* name;
    ModelFamily family;
    std::vector<double> theta;
    std::vector<bool> atBound;
    bool compare;  // the free coefficients are at a maximum
  };
  const Case cases[] = {
      {"b1 at zero", ModelFamily::GARCH, {c0, c1, 0}, {false, false, true}, true},
      {"c2 at zero", ModelFamily::ARCH, {c0, c1, 0}, {false, false, true}, true},
      {"every coefficient at a bound", ModelFamily::ARCH, {5e-11, 0}, {true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int p = c.family == ModelFamily::GARCH ? 1 : static_cast<int>(c.theta.size()) - 1;
    const ModelFit fit = FitOf(c.family, p, c.theta, c.atBound);
    const FitInference inference = InferCoefficients(quotes, fit).value();
    ASSERT_EQ(inference.Coefficients.size(), c.theta.size());
    for (std::size_t m = 0; m < c.theta.size(); ++m) {
      EXPECT_EQ(inference.Coefficients[m].OnBound, c.atBound[m]) << m;
      if (c.atBound[m]) {
        EXPECT_FALSE(inference.Coefficients[m].HasStandardError);
        EXPECT_EQ(inference.Coefficients[m].StandardError, 0);
      }
    }
    if (c.compare) ExpectMatchesReference(quotes, fit);
  }
}

TEST(FitInference, ATinyInteriorC0GetsItsStandardErrorAndTheOthersAreNotConditionalOnIt) {
  // Returns of about 2e-5 (c0 near 1e-11): the bound test is the refinement's own, relative to
  // the sample variance, so c0 is free and c1's standard error accounts for it.
  GarchEstimator estimator;
  const std::vector<double> quotes =
      testing::ScaledReturns(testing::GarchQuotes(3000, 21, 2e-5, 0.1, 0.85), 2e-4);
  estimator.SetSeries(quotes);
  EstimationObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 1, 10, observer, {true}).ok());
  const ModelFit& fit = estimator.Fit(ModelFamily::ARCH, 1);
  ASSERT_TRUE(fit.IsMaximum());
  ASSERT_LT(fit.C[0], 1e-10);
  EXPECT_FALSE(fit.AtBound[0]);
  ExpectMatchesReference(quotes, fit);
}

TEST(FitInference, ReportsSingularAndIndefiniteInformationWithoutNumbers) {
  const std::vector<double> flat(200, 50.0);
  const std::vector<double> quotes = testing::GarchQuotes(500, 3);
  struct Case {
    const char* name;
    const std::vector<double>* quotes;
    ModelFamily family;
    std::vector<double> c, b;
    InformationState expected;
    bool c0AtBound;
  };
  const Case cases[] = {
      // Every return is 0 and c0 at its bound: ln L does not depend on the lag weights.
      {"ARCH(1) on constant quotes", &flat, ModelFamily::ARCH, {1e-12, 0.3}, {},
       InformationState::Singular, true},
      {"ARCH(2) on constant quotes", &flat, ModelFamily::ARCH, {1e-12, 0.3, 0.2}, {},
       InformationState::Singular, true},
      // A constant variance far above every squared return: ln L falls more and more slowly
      // as c0 grows, so its curvature in c0 is positive.
      {"ARCH(1) far from its maximum", &quotes, ModelFamily::ARCH, {1.0, 0.3}, {},
       InformationState::Indefinite, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int p = static_cast<int>(c.c.size()) - 1;
    std::vector<double> theta = c.c;
    theta.insert(theta.end(), c.b.begin(), c.b.end());
    const FitInference inference =
        InferCoefficients(*c.quotes, FitOf(c.family, p, theta, {c.c0AtBound})).value();
    EXPECT_EQ(inference.Information, c.expected);
    EXPECT_FALSE(DescribeInformation(c.expected).empty());
    for (const CoefficientInference& coefficient : inference.Coefficients) {
      EXPECT_FALSE(coefficient.HasStandardError);
      EXPECT_EQ(coefficient.StandardError, 0);
      EXPECT_EQ(coefficient.RobustStandardError, 0);
      EXPECT_EQ(coefficient.P, 0);
    }
  }
  EXPECT_EQ(DescribeInformation(InformationState::Singular), "singular information matrix");
  EXPECT_EQ(DescribeInformation(InformationState::Indefinite), "indefinite information matrix");
}

TEST(FitInference, RefusesRejectedCoefficientsAndTooFewQuotes) {
  const std::vector<double> quotes = testing::GarchQuotes(100, 1);
  const auto rejected = InferCoefficients(quotes, FitOf(ModelFamily::ARCH, 1, {-1e-5, 0.2}));
  ASSERT_FALSE(rejected.ok());
  EXPECT_EQ(rejected.error(), kNoValidLikelihood);
  const std::vector<double> one = {100};
  EXPECT_FALSE(InferCoefficients(one, FitOf(ModelFamily::ARCH, 1, {1e-5, 0.2})).ok());
}

}  // namespace
}  // namespace krv
