/*
 * Names the models and their coefficients, and evaluates the Gaussian log-likelihood of ARCH and
 * GARCH on a quote series. PadSquaredReturns lays the squared returns out behind a zero presample;
 * GarchLogLikelihood runs the variance recursion over that layout and writes the variances at the
 * same offset. An invalid step ends the loop, and the result is then a default Likelihood with
 * Valid false.
 */
#include "core/models/likelihood/garch_likelihood.h"

#include <cassert>
#include <cmath>
#include <cstddef>

#include "core/analysis/interpretation.h"

namespace krv {

std::string ModelName(ModelFamily family, int p) {
  const std::string order = std::to_string(p);
  switch (family) {
    case ModelFamily::ARCH: break;
    case ModelFamily::GARCH: return "GARCH(" + order + "," + order + ")";
    case ModelFamily::GJR: return "GJR(" + order + "," + order + ")";
  }
  return "ARCH(" + order + ")";
}

// For GJR with p = 2, m = 0 to 2 gives c0 to c2, m = 3 and 4 give b1 and b2, and m = 5 and 6 give
// gamma1 and gamma2.
std::string CoefficientName(ModelFamily family, int p, int m) {
  if (m <= p || family == ModelFamily::ARCH) return "c" + std::to_string(m);
  if (m <= 2 * p) return "b" + std::to_string(m - p);
  return "gamma" + std::to_string(m - 2 * p);
}

std::vector<double> PadSquaredReturns(std::span<const double> quotes) {
  std::vector<double> padded(Presample + quotes.size(), 0.0);
  for (std::size_t t = 1; t < quotes.size(); ++t) {
    const double r = SimpleReturn<double>(quotes[t - 1], quotes[t]);
    padded[Presample + t] = r * r;
  }
  return padded;
}

Likelihood GarchLogLikelihood(std::span<const double> padded, ModelFamily family, int p,
                               std::span<const double> c, std::span<const double> b,
                               std::span<double> variances) {
  assert(p >= 1 && p <= MaxModelOrder);
  assert(c.size() >= static_cast<std::size_t>(p) + 1);
  assert(family == ModelFamily::ARCH || b.size() >= static_cast<std::size_t>(p));
  assert(variances.size() >= padded.size());
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(padded.size()) - Presample;
  const double* e = padded.data() + Presample;
  double* h = variances.data() + Presample;
  const bool garch = family == ModelFamily::GARCH;

  bool valid = true;
  double sumLog = 0;
  double sumRatio = 0;
  for (std::ptrdiff_t t = 1; t < n && valid; ++t) {
    double a = 0;
    for (int j = 1; j <= p && t - j >= 1; ++j) a += c[j] * e[t - j];
    double g = 0;
    if (garch) {
      for (int j = 1; j <= p && t - j >= 1; ++j) g += b[j - 1] * h[t - j];
    }
    // A NaN sum passes this comparison, since it compares false, and is caught by the test of h[t]
    // below.
    if (std::fabs(a) > VarianceSumBound) {
      a = 0;
      valid = false;
    }
    if (std::fabs(g) > VarianceSumBound) {
      g = 0;
      valid = false;
    }
    h[t] = garch ? c[0] + a + g : c[0] + a;
    // A variance that is not positive (c0 <= 0, negative weights, or NaN from 0 * infinity)
    // has no Gaussian density.
    if (!(h[t] > 0)) valid = false;
    sumLog += std::log(h[t]);
    sumRatio += e[t] / h[t];
  }
  if (!valid) return {};
  // The constant counts all n quotes although the loop sums only n - 1 steps, so 100 quotes give
  // 50 ln(2 pi) with 99 variance terms.
  const double count = static_cast<double>(n);
  return {true, -(count / 2) * std::log(TwoPi) - sumLog / 2 - sumRatio / 2};
}

}  // namespace krv
