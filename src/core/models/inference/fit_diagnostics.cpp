#include "core/models/inference/fit_diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/analysis/distribution_tails.h"

namespace krv {
namespace {

// A series whose sum of squared deviations from its mean is below this share of its sum of
// squares is constant up to the rounding of the mean.
constexpr double kConstantShare = 1e-24;

double SumOfSquares(std::span<const double> x) {
  double sum = 0;
  for (double v : x) sum += v * v;
  return sum;
}

double Mean(std::span<const double> x) {
  double sum = 0;
  for (double v : x) sum += v;
  return sum / static_cast<double>(x.size());
}

TestOutcome JarqueBeraTest(std::span<const double> z) {
  const double mean = Mean(z);
  double m2 = 0, m3 = 0, m4 = 0;
  for (double v : z) {
    const double d = v - mean;
    const double d2 = d * d;
    m2 += d2;
    m3 += d2 * d;
    m4 += d2 * d2;
  }
  const auto m = static_cast<double>(z.size());
  if (!(m2 > kConstantShare * SumOfSquares(z))) return {};
  m2 /= m;
  m3 /= m;
  m4 /= m;
  const double skewness = m3 / std::pow(m2, 1.5);
  const double excess = m4 / (m2 * m2) - 3;
  const double statistic = m / 6 * (skewness * skewness + excess * excess / 4);
  return {true, statistic, ChiSquareUpperTail(statistic, 2)};
}

// Q(1) .. Q(lags) of the mean-centred series, from one pass over it; empty when m <= lags or
// the series is constant.
std::vector<double> LjungBoxStatistics(std::span<const double> x, int lags) {
  const auto m = static_cast<std::ptrdiff_t>(x.size());
  if (lags < 1 || m <= lags) return {};
  const double mean = Mean(x);
  std::vector<double> centred(x.size());
  double denominator = 0;
  for (std::ptrdiff_t t = 0; t < m; ++t) {
    centred[t] = x[t] - mean;
    denominator += centred[t] * centred[t];
  }
  if (!(denominator > kConstantShare * SumOfSquares(x))) return {};
  // The lagged products of all lags side by side, so that one pass over t serves them all.
  std::vector<double> covariance(lags + 1, 0.0);
  for (std::ptrdiff_t t = 1; t < m; ++t) {
    const int reach = static_cast<int>(std::min<std::ptrdiff_t>(t, lags));
    const double current = centred[t];
    for (int k = 1; k <= reach; ++k) covariance[k] += current * centred[t - k];
  }
  std::vector<double> statistics(lags);
  double sum = 0;
  for (int k = 1; k <= lags; ++k) {
    const double rho = covariance[k] / denominator;
    sum += rho * rho / static_cast<double>(m - k);
    statistics[k - 1] = static_cast<double>(m) * static_cast<double>(m + 2) * sum;
  }
  return statistics;
}

TestOutcome Outcome(const std::vector<double>& statistics, int lags) {
  if (statistics.size() < static_cast<std::size_t>(lags)) return {};
  const double q = statistics[lags - 1];
  return {true, q, ChiSquareUpperTail(q, lags)};
}

}  // namespace

TestOutcome LjungBoxTest(std::span<const double> x, int lags) {
  return Outcome(LjungBoxStatistics(x, lags), lags);
}

Result<ResidualDiagnostics> DiagnoseResiduals(std::span<const double> returns,
                                              std::span<const double> standardDeviations) {
  if (returns.empty() || returns.size() != standardDeviations.size()) {
    return Error{"Residual tests need the returns and their fitted standard deviations."};
  }
  std::vector<double> z(returns.size()), squared(returns.size());
  for (std::size_t t = 0; t < returns.size(); ++t) {
    if (!(standardDeviations[t] > 0)) {
      return Error{"Residual tests need positive fitted standard deviations."};
    }
    z[t] = returns[t] / standardDeviations[t];
    squared[t] = z[t] * z[t];
  }
  ResidualDiagnostics diagnostics;
  diagnostics.Count = static_cast<int>(z.size());
  // Q(10) from the partial sums of Q(20), or alone when the sample is too short for 20 lags.
  for (const bool ofSquares : {false, true}) {
    const std::span<const double> x = ofSquares ? squared : z;
    std::vector<double> q = LjungBoxStatistics(x, 20);
    if (q.empty()) q = LjungBoxStatistics(x, 10);
    (ofSquares ? diagnostics.SquaredLjungBox10 : diagnostics.LjungBox10) = Outcome(q, 10);
    (ofSquares ? diagnostics.SquaredLjungBox20 : diagnostics.LjungBox20) = Outcome(q, 20);
  }
  diagnostics.JarqueBera = JarqueBeraTest(z);
  return diagnostics;
}

}  // namespace krv
