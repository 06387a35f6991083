/*
 * Checks the innovation densities, their derivatives, distribution functions and quantiles against
 * results obtained another way: numerical integrals, the normal as a special case of the GED, and
 * finite differences. LogDensity takes a residual e with its variance h, whereas InnovationPdf,
 * InnovationCdf and InnovationQuantile work on z = e / sqrt(h), which has unit variance. The table
 * of shapes drives both the moment test and the quantile test, so a shape added there must satisfy
 * both.
 */
#include "core/models/likelihood/innovation_density.h"

#include <gtest/gtest.h>

#include <boost/math/quadrature/exp_sinh.hpp>
#include <cmath>
#include <string>

namespace krv {
namespace {

struct Shape {
  InnovationDensity density;
  // 0 for the normal, which has no shape parameter.
  double nu;
};

std::string NameOf(const Shape& shape) {
  return std::string(DensityWord(shape.density)) + " nu=" + std::to_string(shape.nu);
}

// The t shapes stay above 2, since below that there is no finite variance to scale to 1; 2.5 has
// the heaviest tails. Of the GED shapes, 1 is the Laplace density and 2 the normal, and those up
// to 1 have a sharp peak at 0.
const Shape kShapes[] = {{InnovationDensity::Normal, 0},    {InnovationDensity::StudentT, 2.5},
                         {InnovationDensity::StudentT, 4},  {InnovationDensity::StudentT, 10},
                         {InnovationDensity::StudentT, 50}, {InnovationDensity::GED, 0.7},
                         {InnovationDensity::GED, 1},       {InnovationDensity::GED, 1.5},
                         {InnovationDensity::GED, 2},       {InnovationDensity::GED, 3}};

// The integral of f over the whole line, as the integrals over [0, inf) of f(x) and f(-x); the
// double-exponential rule copes with the GED's kink at 0 and the t's slowly decaying tails.
template <class F>
double IntegralOverTheLine(F f) {
  boost::math::quadrature::exp_sinh<double> rule;
  const double tolerance = 1e-12;
  return rule.integrate([&](double x) { return f(x); }, tolerance) +
         rule.integrate([&](double x) { return f(-x); }, tolerance);
}

TEST(InnovationDensity, EachDensityHasUnitMassZeroMeanAndTheVarianceH) {
  // The residual's density exp(l(e, h)) with h = 2.5: mass 1, mean 0, variance h; and the
  // innovation's own density is its rescaling to h = 1.
  const double h = 2.5;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(NameOf(shape));
    const auto density = [&](double e) {
      return std::exp(LogDensity(shape.density, e, h, shape.nu, DerivativeOrder::Value).Value);
    };
    EXPECT_NEAR(IntegralOverTheLine(density), 1, 1e-9);
    EXPECT_NEAR(IntegralOverTheLine([&](double e) { return e * density(e); }), 0, 1e-9);
    // For the t with nu = 2.5 this integrand falls only as |e|^-1.5, much more slowly than those
    // for the mass and the mean; the tolerance is wider to match.
    EXPECT_NEAR(IntegralOverTheLine([&](double e) { return e * e * density(e); }), h, 1e-7);
    for (double z : {-3.1, -0.4, 0.0, 1.7}) {
      // With e = z sqrt(h), the density of z is that of e times de/dz = sqrt(h).
      EXPECT_NEAR(InnovationPdf(shape.density, z, shape.nu),
                  std::sqrt(h) * density(z * std::sqrt(h)), 1e-14);
    }
  }
}

TEST(InnovationDensity, GedExpectedResidualCurvatureIsMinusTheLocationInformation) {
  // -E[(dl/de)^2] over the residual's density, and for a smooth shape also E[d2l/de2]; at nu = 2
  // the normal's -1/h. Below nu = 1/2 the information is infinite.
  const double h = 2.5;
  for (double nu : {0.7, 1.2, 2.0, 3.0}) {
    SCOPED_TRACE(nu);
    const ShapedDensity density(InnovationDensity::GED, nu, DerivativeOrder::Hessian);
    const auto weighted = [&](auto term) {
      return IntegralOverTheLine([&](double e) {
        // Next to 0 the score of a shape below 1 overflows; what it adds there, |e|^(2 nu - 1)
        // at most, is far below the tolerance.
        if (std::fabs(e) < 1e-150) return 0.0;
        const DensityTerms terms = density.Terms(e, h, std::log(h));
        const double mass = std::exp(terms.Value);
        // Far out the mass underflows to 0 while the term may have overflowed; testing the mass
        // first keeps 0 * inf, a NaN, out of the integral.
        return mass > 0 ? term(terms) * mass : 0.0;
      });
    };
    const double expected = density.ExpectedResidualCurvature(h);
    EXPECT_NEAR(expected, -weighted([](const DensityTerms& t) { return t.E * t.E; }),
                1e-7 * std::fabs(expected));
    // Below nu = 2 the second derivative grows as |e|^(nu - 2) near 0, and from nu = 1 down the
    // peak itself holds curvature that no pointwise d2l/de2 shows. There the squared score is the
    // only check.
    if (nu >= 2) {
      EXPECT_NEAR(expected, weighted([](const DensityTerms& t) { return t.EE; }),
                  1e-7 * std::fabs(expected));
    }
    if (nu == 2.0) {
      EXPECT_NEAR(expected, -1 / h, 1e-14);
    }
  }
  // Near 0 the squared score behaves as |e|^(2 nu - 2). At nu = 0.4 that is |e|^-1.2, whose
  // integral diverges, so the result has to be minus infinity itself and not just a large number.
  const ShapedDensity spiky(InnovationDensity::GED, 0.4, DerivativeOrder::Hessian);
  EXPECT_EQ(spiky.ExpectedResidualCurvature(h), -HUGE_VAL);
}

TEST(InnovationDensity, CdfIsTheIntegralOfThePdfAndTheQuantileItsInverse) {
  boost::math::quadrature::exp_sinh<double> rule;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(NameOf(shape));
    for (double z : {-4.0, -1.3, -0.2}) {
      // F(z) is the mass above -z > 0, the density being symmetric (and the rule blunted by the
      // GED's kink inside the range).
      const double upper = rule.integrate(
          [&](double x) { return InnovationPdf(shape.density, x, shape.nu); }, -z, INFINITY);
      EXPECT_NEAR(InnovationCdf(shape.density, z, shape.nu), upper, 1e-10) << "z=" << z;
    }
    for (double probability : {1e-4, 0.01, 0.05, 0.3, 0.5, 0.7, 0.95, 0.99}) {
      const double z = InnovationQuantile(shape.density, probability, shape.nu);
      EXPECT_NEAR(InnovationCdf(shape.density, z, shape.nu), probability,
                  1e-12 + 1e-12 * probability)
          << "p=" << probability;
      // 1 - probability is rounded, and in a thin tail a tiny change of probability moves z far
      // more, so z is held to a looser bound than the probability.
      EXPECT_NEAR(z, -InnovationQuantile(shape.density, 1 - probability, shape.nu),
                  1e-9 * (1 + std::fabs(z)));
    }
  }
  EXPECT_NEAR(InnovationQuantile(InnovationDensity::Normal, 0.05, 0), -1.6448536269514722, 1e-14);
  // Arguments without a finite answer give NaN: a t with nu = 2 has no finite variance to scale to
  // 1, and the normal's quantile at probability 0 would lie at minus infinity.
  EXPECT_TRUE(std::isnan(InnovationQuantile(InnovationDensity::StudentT, 0.05, 2)));
  EXPECT_TRUE(std::isnan(InnovationQuantile(InnovationDensity::Normal, 0, 0)));
}

TEST(InnovationDensity, GedWithShapeTwoIsTheNormal) {
  for (double e : {-2.3, -0.01, 0.7, 4.0}) {
    // The derivatives in nu are not compared: the GED still varies with its shape at 2, while the
    // normal reports 0 for them.
    const DensityTerms ged =
        LogDensity(InnovationDensity::GED, e, 1.7, 2, DerivativeOrder::Hessian);
    const DensityTerms normal =
        LogDensity(InnovationDensity::Normal, e, 1.7, 0, DerivativeOrder::Hessian);
    EXPECT_NEAR(ged.Value, normal.Value, 1e-14);
    EXPECT_NEAR(ged.E, normal.E, 1e-14);
    EXPECT_NEAR(ged.H, normal.H, 1e-14);
    EXPECT_NEAR(ged.EE, normal.EE, 1e-14);
    EXPECT_NEAR(ged.EH, normal.EH, 1e-14);
    EXPECT_NEAR(ged.HH, normal.HH, 1e-14);
    EXPECT_NEAR(InnovationCdf(InnovationDensity::GED, e, 2),
                InnovationCdf(InnovationDensity::Normal, e, 0), 1e-14);
  }
  EXPECT_NEAR(InnovationQuantile(InnovationDensity::GED, 0.01, 2),
              InnovationQuantile(InnovationDensity::Normal, 0.01, 0), 1e-12);
}

// Central differences of LogDensity's value and first derivatives against its first and second
// derivatives.
TEST(InnovationDensity, DerivativesMatchFiniteDifferences) {
  struct Case {
    InnovationDensity density;
    double e, h, nu;
  };
  // Each e lies much further from 0 than the step, so no GED difference straddles the kink, and nu
  // = 2.6 less the step remains above 2.
  const Case cases[] = {{InnovationDensity::Normal, -0.8, 1.3, 0},
                        {InnovationDensity::Normal, 2.1, 0.4, 0},
                        {InnovationDensity::StudentT, -1.9, 0.8, 2.6},
                        {InnovationDensity::StudentT, 0.3, 2.2, 6},
                        {InnovationDensity::StudentT, 3.5, 1.1, 40},
                        {InnovationDensity::GED, -0.6, 1.4, 0.8},
                        {InnovationDensity::GED, 1.2, 0.7, 1.5},
                        {InnovationDensity::GED, -2.4, 1.9, 3}};
  const auto at = [](const Case& c, double e, double h, double nu) {
    return LogDensity(c.density, e, h, nu, DerivativeOrder::Hessian);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DensityWord(c.density)) + " e=" + std::to_string(c.e));
    const DensityTerms x = at(c, c.e, c.h, c.nu);
    // Truncation costs about step^2 = 1e-10 and rounding about 1e-16 / 1e-5 = 1e-11, both well
    // inside the tolerance of 1e-6.
    const double step = 1e-5;
    const bool shaped = c.density != InnovationDensity::Normal;
    const DensityTerms ePlus = at(c, c.e + step, c.h, c.nu), eMinus = at(c, c.e - step, c.h, c.nu);
    const DensityTerms hPlus = at(c, c.e, c.h + step, c.nu), hMinus = at(c, c.e, c.h - step, c.nu);
    const DensityTerms nuPlus = at(c, c.e, c.h, c.nu + (shaped ? step : 0));
    const DensityTerms nuMinus = at(c, c.e, c.h, c.nu - (shaped ? step : 0));
    const auto difference = [&](double plus, double minus) { return (plus - minus) / (2 * step); };
    const auto expectNear = [](double analytic, double numeric) {
      EXPECT_NEAR(analytic, numeric, 1e-6 * (1 + std::fabs(numeric)));
    };
    expectNear(x.E, difference(ePlus.Value, eMinus.Value));
    expectNear(x.H, difference(hPlus.Value, hMinus.Value));
    expectNear(x.EE, difference(ePlus.E, eMinus.E));
    expectNear(x.EH, difference(hPlus.E, hMinus.E));
    expectNear(x.HH, difference(hPlus.H, hMinus.H));
    if (shaped) {
      expectNear(x.Nu, difference(nuPlus.Value, nuMinus.Value));
      expectNear(x.ENu, difference(nuPlus.E, nuMinus.E));
      expectNear(x.HNu, difference(nuPlus.H, nuMinus.H));
      expectNear(x.NuNu, difference(nuPlus.Nu, nuMinus.Nu));
      // The constant depends on nu alone, so its derivatives are checked apart from those of the
      // full log density.
      const auto constant = [&](double nu) {
        return DensityConstant(c.density, nu, DerivativeOrder::Hessian);
      };
      expectNear(constant(c.nu).Nu,
                 difference(constant(c.nu + step).Value, constant(c.nu - step).Value));
      expectNear(constant(c.nu).NuNu,
                 difference(constant(c.nu + step).Nu, constant(c.nu - step).Nu));
    } else {
      EXPECT_EQ(x.Nu, 0);
      EXPECT_EQ(x.NuNu, 0);
    }
    // The value splits into the constant, the scale's -ln(h) / 2 and the Kernel, which therefore
    // carries everything that depends on e. Code that sums kernels has to add the other two parts
    // itself.
    EXPECT_NEAR(x.Value, DensityConstant(c.density, c.nu, DerivativeOrder::Value).Value -
                             std::log(c.h) / 2 + x.Kernel,
                1e-14);
  }
}

}  // namespace
}  // namespace krv
