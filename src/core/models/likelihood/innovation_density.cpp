#include "core/models/likelihood/innovation_density.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/math/distributions/students_t.hpp>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/digamma.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/special_functions/trigamma.hpp>

namespace krv {
namespace {

namespace policies = boost::math::policies;

// Errors become NaN or infinity instead of exceptions (core never throws), and double arguments
// are evaluated in double: the long double Boost uses by default costs several times the time for
// precision the likelihood cannot use.
using Policy = policies::policy<policies::domain_error<policies::ignore_error>,
                                policies::pole_error<policies::ignore_error>,
                                policies::overflow_error<policies::ignore_error>,
                                policies::evaluation_error<policies::ignore_error>,
                                policies::promote_double<false>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLog2 = 0.6931471805599453;
constexpr double kLogPi = 1.1447298858494002;

double LogGamma(double x) { return boost::math::lgamma(x, Policy()); }
double Digamma(double x) { return boost::math::digamma(x, Policy()); }
double Trigamma(double x) { return boost::math::trigamma(x, Policy()); }

// ln lambda of the GED, lambda^2 = 2^(-2/nu) G(1/nu) / G(3/nu): the scale that gives unit
// variance.
double GedLogScale(double nu) {
  // At nu = 2 the gamma ratio G(1/2) / G(3/2) is 2, so the two parts cancel, lambda is 1 and the
  // GED is the normal.
  return -kLog2 / nu + (LogGamma(1 / nu) - LogGamma(3 / nu)) / 2;
}

// Student's t has a finite variance only for nu > 2, without which it cannot be scaled to unit
// variance. An infinite or NaN nu is refused for both shaped densities, while the normal ignores
// nu.
bool ShapeInDomain(InnovationDensity density, double nu) {
  switch (density) {
    case InnovationDensity::Normal: return true;
    case InnovationDensity::StudentT: return std::isfinite(nu) && nu > 2;
    case InnovationDensity::GED: return std::isfinite(nu) && nu > 0;
  }
  return false;
}

}  // namespace

// The terms are computed even for a shape outside the domain, so a caller must look at Valid()
// before using them. The order fixed here also limits what Terms can return later, because the
// derivative constants it needs are filled only as far as that order.
ShapedDensity::ShapedDensity(InnovationDensity density, double nu, DerivativeOrder order)
    : density_(density), order_(order), nu_(nu), valid_(ShapeInDomain(density, nu)) {
  const bool first = order != DerivativeOrder::Value;
  const bool second = order == DerivativeOrder::Hessian;
  switch (density) {
    case InnovationDensity::Normal:
      constant_.Value = -0.5 * std::log(TwoPi);
      break;
    case InnovationDensity::StudentT: {
      // ln G((nu+1)/2) - ln G(nu/2) - ln(pi (nu-2)) / 2
      shift_ = nu - 2;
      const double half = nu / 2, upper = (nu + 1) / 2;
      constant_.Value = LogGamma(upper) - LogGamma(half) - (kLogPi + std::log(shift_)) / 2;
      // The digamma terms are halved by the chain rule, since both gamma arguments move by 1/2 per
      // unit of nu; the trigamma terms below take a quarter for the same reason.
      if (first) constant_.Nu = (Digamma(upper) - Digamma(half)) / 2 - 1 / (2 * shift_);
      if (second) {
        constant_.NuNu =
            (Trigamma(upper) - Trigamma(half)) / 4 + 1 / (2 * shift_ * shift_);
      }
      break;
    }
    case InnovationDensity::GED: {
      // With lambda^2 = 2^(-2/nu) G(1/nu) / G(3/nu) the constant
      //   ln nu - ln lambda - (1 + 1/nu) ln 2 - ln G(1/nu)
      // is ln nu - ln 2 - (3/2) ln G(1/nu) + (1/2) ln G(3/nu).
      const double a = 1 / nu, b = 3 / nu;
      const double logGammaA = LogGamma(a), logGammaB = LogGamma(b);
      logScale_ = GedLogScale(nu);
      constant_.Value = std::log(nu) - kLog2 - 1.5 * logGammaA + 0.5 * logGammaB;
      // E|z / lambda|^(2 nu - 2) = 2^(2 - 2/nu) G(2 - 1/nu) / G(1/nu), finite for nu > 1/2.
      locationInformation_ =
          nu > 0.5 ? std::exp(2 * std::log(nu / 2) + (2 - 2 * a) * kLog2 + LogGamma(2 - a) -
                              logGammaA - 2 * logScale_)
                   : HUGE_VAL;
      // The location information is already set at this point, so ExpectedResidualCurvature works
      // for every derivative order.
      if (!first) break;
      const double nu2 = nu * nu, nu3 = nu2 * nu, nu4 = nu3 * nu;
      const double psiA = Digamma(a), psiB = Digamma(b);
      // The gamma arguments 1/nu and 3/nu have slopes -1/nu^2 and -3/nu^2, which is where the
      // powers of nu and the factor 3 come from. Terms needs this slope and the curvature below
      // because lambda itself moves with nu.
      logScaleSlope_ = kLog2 / nu2 - psiA / (2 * nu2) + 3 * psiB / (2 * nu2);
      constant_.Nu = 1 / nu + 1.5 * (psiA - psiB) / nu2;
      if (!second) break;
      const double trigammaA = Trigamma(a), trigammaB = Trigamma(b);
      logScaleCurvature_ = -2 * kLog2 / nu3 + trigammaA / (2 * nu4) + psiA / nu3 -
                           4.5 * trigammaB / nu4 - 3 * psiB / nu3;
      constant_.NuNu = -1 / nu2 - 1.5 * trigammaA / nu4 - 3 * psiA / nu3 +
                       4.5 * trigammaB / nu4 + 3 * psiB / nu3;
      break;
    }
  }
}

DensityTerms ShapedDensity::Terms(double e, double h, double logVariance) const {
  // One switch per call; a loop over many residuals calls TermsOf of its density and order.
  const auto of = [&]<InnovationDensity D>() {
    switch (order_) {
      case DerivativeOrder::Value: return TermsOf<D, DerivativeOrder::Value>(e, h, logVariance);
      case DerivativeOrder::Gradient:
        return TermsOf<D, DerivativeOrder::Gradient>(e, h, logVariance);
      case DerivativeOrder::Hessian: break;
    }
    return TermsOf<D, DerivativeOrder::Hessian>(e, h, logVariance);
  };
  switch (density_) {
    case InnovationDensity::Normal: break;
    case InnovationDensity::StudentT: return of.template operator()<InnovationDensity::StudentT>();
    case InnovationDensity::GED: return of.template operator()<InnovationDensity::GED>();
  }
  return of.template operator()<InnovationDensity::Normal>();
}

DensityTerms LogDensity(InnovationDensity density, double e, double h, double nu,
                        DerivativeOrder order) {
  return ShapedDensity(density, nu, order).Terms(e, h, std::log(h));
}

DensityTerms DensityConstant(InnovationDensity density, double nu, DerivativeOrder order) {
  return ShapedDensity(density, nu, order).Constant();
}

double InnovationPdf(InnovationDensity density, double z, double nu) {
  if (!ShapeInDomain(density, nu)) return kNaN;
  // With h = 1 the residual is z itself and ln h is 0, so the exponential is the plain density of
  // z.
  return std::exp(LogDensity(density, z, 1, nu, DerivativeOrder::Value).Value);
}

double InnovationCdf(InnovationDensity density, double z, double nu) {
  switch (density) {
    case InnovationDensity::Normal:
      // Using erfc of -z rather than 1 minus a value near 1 keeps the digits of the far lower
      // tail.
      return boost::math::erfc(-z / std::sqrt(2.0), Policy()) / 2;
    case InnovationDensity::StudentT: {
      // z sqrt(nu / (nu-2)) follows Student's t with nu degrees of freedom.
      if (!ShapeInDomain(density, nu)) return kNaN;
      const boost::math::students_t_distribution<double, Policy> t(nu);
      // For nu = 4 the factor is sqrt(4 / 2) = 1.414, so z = 1 is looked up at 1.414 in the
      // unscaled distribution.
      return boost::math::cdf(t, z * std::sqrt(nu / (nu - 2)));
    }
    case InnovationDensity::GED: {
      // |z / lambda|^nu / 2 follows a gamma distribution with shape 1/nu and unit scale.
      if (!ShapeInDomain(density, nu)) return kNaN;
      const double logScale = GedLogScale(nu);
      if (z == 0) return 0.5;
      const double y = std::exp(nu * (std::log(std::fabs(z)) - logScale)) / 2;
      // gamma_q is the probability of lying beyond |z| on either side; half of it belongs to each
      // side by symmetry.
      const double tail = boost::math::gamma_q(1 / nu, y, Policy()) / 2;
      return z < 0 ? tail : 1 - tail;
    }
  }
  return kNaN;
}

double InnovationQuantile(InnovationDensity density, double probability, double nu) {
  // Written as a negation so that a NaN probability is refused too.
  if (!(probability > 0 && probability < 1) || !ShapeInDomain(density, nu)) return kNaN;
  switch (density) {
    case InnovationDensity::Normal:
      // This inverts the erfc form of InnovationCdf: a probability of 0.01 asks for
      // erfc_inv(0.02), about 1.645, and returns about -2.326.
      return -std::sqrt(2.0) * boost::math::erfc_inv(2 * probability, Policy());
    case InnovationDensity::StudentT: {
      const boost::math::students_t_distribution<double, Policy> t(nu);
      // Dividing undoes the factor by which InnovationCdf multiplies z, bringing the quantile back
      // to unit variance.
      return boost::math::quantile(t, probability) / std::sqrt(nu / (nu - 2));
    }
    case InnovationDensity::GED: {
      // The tail beyond |z| holds twice the smaller of the two probabilities.
      const double logScale = GedLogScale(nu);
      // Probabilities 0.01 and 0.99 both give a tail of 0.02 and so the same magnitude; the sign
      // is chosen at the end.
      const double tail = 2 * std::min(probability, 1 - probability);
      const double y = boost::math::gamma_q_inv(1 / nu, tail, Policy());
      // Solves y = |z / lambda|^nu / 2 for |z|. At probability 0.5 the tail is 1 and y is 0, so
      // the logarithm is -infinity and the magnitude comes out as 0.
      const double magnitude = std::exp(logScale + std::log(2 * y) / nu);
      return probability < 0.5 ? -magnitude : magnitude;
    }
  }
  return kNaN;
}

}  // namespace krv
