#include "core/analysis/distribution_tails.h"

#include <cassert>
#include <cmath>

namespace krv {
namespace {

constexpr int kMaxTerms = 1000;
constexpr double kRelativeTolerance = 1e-16;
constexpr double kTiny = 1e-300;

// ln(x^a e^-x / Gamma(a)), the common factor of both expansions below.
double LogPrefactor(double a, double x) { return a * std::log(x) - x - std::lgamma(a); }

// P(a, x) by the series e^-x x^a / Gamma(a) * sum_k x^k / (a (a+1) .. (a+k)), which converges
// quickly for x < a + 1.
double LowerBySeries(double a, double x) {
  double term = 1 / a;
  double sum = term;
  for (int k = 1; k < kMaxTerms; ++k) {
    term *= x / (a + k);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * kRelativeTolerance) break;
  }
  return sum * std::exp(LogPrefactor(a, x));
}

// Q(a, x) by Legendre's continued fraction
//   e^-x x^a / Gamma(a) * 1 / (x + 1 - a - 1 (1 - a) / (x + 3 - a - 2 (2 - a) / (x + 5 - a - ..))),
// evaluated by the modified Lentz method (W. J. Lentz, "Generating Bessel functions in Mie
// scattering calculations using continued fractions", 1976); it converges for x >= a + 1.
double UpperByContinuedFraction(double a, double x) {
  double b = x + 1 - a;
  double c = 1 / kTiny;
  double d = 1 / b;
  double fraction = d;
  for (int k = 1; k < kMaxTerms; ++k) {
    const double an = -k * (k - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double delta = d * c;
    fraction *= delta;
    if (std::fabs(delta - 1) < kRelativeTolerance) break;
  }
  return std::exp(LogPrefactor(a, x)) * fraction;
}

}  // namespace

double NormalTwoSidedP(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

double ChiSquareUpperTail(double x, double degrees) {
  assert(degrees > 0);
  if (std::isnan(x)) return x;
  if (x <= 0) return 1;
  if (std::isinf(x)) return 0;
  const double a = degrees / 2;
  const double half = x / 2;
  if (half < a + 1) return 1 - LowerBySeries(a, half);
  return UpperByContinuedFraction(a, half);
}

}  // namespace krv
