/*
 * Minimises the local Whittle objective over d and attaches three standard errors to the
 * minimiser. The terms that do not depend on d are computed once into a function object, which the
 * grid scan, Brent's method and the public objective evaluate. The estimator rejects unusable
 * ordinates before taking logarithms, scans the grid, refines around the best grid point and then
 * reuses the centred log frequencies for the errors.
 */
#include "core/analysis/long_memory/local_whittle.h"

#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace krv {
namespace {

// The terms of R(d) that do not depend on d, kept for its repeated evaluation.
struct WhittleTerms {
  std::vector<double> LogFrequency;
  std::vector<double> Ordinate;
  double MeanLogFrequency = 0;

  double operator()(double d) const {
    // lambda^(2d) I summed after factoring out the largest term, which keeps exp in range.
    const std::size_t m = Ordinate.size();
    double largest = -std::numeric_limits<double>::infinity();
    std::vector<double> logs(m);
    for (std::size_t j = 0; j < m; ++j) {
      logs[j] = 2 * d * LogFrequency[j] + std::log(Ordinate[j]);
      largest = std::max(largest, logs[j]);
    }
    long double sum = 0;
    for (double value : logs) sum += std::exp(value - largest);
    // Adding `largest` back undoes the factoring: logs of 1000 and 999 give sum = 1.368 and 1000 +
    // log(0.684) = 999.62 before the last term, where exp(1000) itself would overflow.
    return largest + std::log(static_cast<double>(sum / m)) - 2 * d * MeanLogFrequency;
  }
};

WhittleTerms TermsOf(std::span<const double> periodogram, int n) {
  WhittleTerms terms;
  const std::size_t m = periodogram.size();
  long double sum = 0;
  for (std::size_t j = 1; j <= m; ++j) {
    // j starts at 1 because frequency zero has no finite logarithm, so ordinate j sits at index j
    // - 1.
    const double logLambda = std::log(2 * std::numbers::pi * static_cast<double>(j) / n);
    terms.LogFrequency.push_back(logLambda);
    terms.Ordinate.push_back(periodogram[j - 1]);
    sum += logLambda;
  }
  terms.MeanLogFrequency = static_cast<double>(sum / m);
  return terms;
}

}  // namespace

// Rebuilds the terms on each call. The ordinates must be positive and finite, a check that
// EstimateLocalWhittle makes for itself.
double LocalWhittleObjective(std::span<const double> periodogram, int n, double d) {
  return TermsOf(periodogram, n)(d);
}

Result<LocalWhittleEstimate> EstimateLocalWhittle(std::span<const double> periodogram, int n,
                                                  std::span<const double> coherence) {
  for (double ordinate : periodogram) {
    // The negated comparison also catches NaN.
    if (!(ordinate > 0) || !std::isfinite(ordinate))
      return Error{"The series has no variance at the low frequencies."};
  }
  const WhittleTerms terms = TermsOf(periodogram, n);
  constexpr double kStep = 0.05;
  double bestD = kLocalWhittleLowestD, bestValue = terms(bestD);
  // The 1e-12 keeps the upper end, k = 30, in the scan whichever way the sum rounds.
  for (int k = 1; kLocalWhittleLowestD + k * kStep <= kLocalWhittleHighestD + 1e-12; ++k) {
    const double d = kLocalWhittleLowestD + k * kStep;
    const double value = terms(d);
    if (value < bestValue) bestD = d, bestValue = value;
  }
  // The bracket is one grid step to each side, cut at the search interval: a best grid point of 1
  // gives [0.95, 1].
  const double low = std::max(kLocalWhittleLowestD, bestD - kStep);
  const double high = std::min(kLocalWhittleHighestD, bestD + kStep);
  const auto [d, value] = boost::math::tools::brent_find_minima(
      terms, low, high, std::numeric_limits<double>::digits / 2);
  LocalWhittleEstimate estimate;
  estimate.Bandwidth = static_cast<int>(periodogram.size());
  estimate.D = d;
  estimate.Objective = value;
  // Centring removes the constant log(2 pi / n), so these deviations equal log j - mean log j and
  // do not depend on n.
  long double spread = 0;
  for (double logLambda : terms.LogFrequency)
    spread += (logLambda - terms.MeanLogFrequency) * (logLambda - terms.MeanLogFrequency);
  estimate.FiniteSampleStandardError = 0.5 / std::sqrt(static_cast<double>(spread));
  estimate.StandardError = estimate.FiniteSampleStandardError;
  if (!coherence.empty()) {
    const std::size_t m = terms.LogFrequency.size();
    assert(coherence.size() + 1 >= m);
    long double quadratic = spread;
    // The correlation matrix is symmetric, so its double sum is the diagonal, already in
    // `quadratic`, plus twice the part above it. Index k - j - 1 holds rho(k - j): neighbouring
    // ordinates read coherence[0].
    for (std::size_t j = 0; j < m; ++j) {
      const long double vj = terms.LogFrequency[j] - terms.MeanLogFrequency;
      long double row = 0;
      for (std::size_t k = j + 1; k < m; ++k)
        row += (terms.LogFrequency[k] - terms.MeanLogFrequency) * coherence[k - j - 1];
      quadratic += 2 * vj * row;
    }
    // The clamp keeps a sum that comes out negative from reaching the square root. With zero
    // coherence, quadratic = spread and this reduces to the finite-sample error.
    estimate.StandardError =
        static_cast<double>(0.5 * std::sqrt(std::max(quadratic, 0.0L)) / spread);
  }
  estimate.AsymptoticStandardError = 0.5 / std::sqrt(static_cast<double>(estimate.Bandwidth));
  // The minimiser may stop just short of an end, so the test allows a margin wider than its
  // tolerance in d.
  constexpr double kEdge = 1e-6;
  estimate.AtBound =
      d < kLocalWhittleLowestD + kEdge || d > kLocalWhittleHighestD - kEdge;
  return estimate;
}

}  // namespace krv
