/*
 * Divides returns by their fitted standard deviations and tests what remains for structure the
 * model did not capture: autocorrelation in the residuals and in their squares, and departure from
 * a normal shape. DiagnoseResiduals checks the input, builds both series and hands them to the
 * tests, which give a statistic with its chi-square upper tail. A test that cannot be computed
 * returns a default TestOutcome and does not fail the call, so a series too short for 20 lags can
 * still get its 10-lag result.
 */
#include "core/fit_diagnostics.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/distribution_tails.h"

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
  // Written as a negation so that a NaN fails too. Zeros also leave here, since 0 > 0 is false,
  // before m2 becomes a divisor.
  if (!(m2 > kConstantShare * SumOfSquares(z))) return {};
  m2 /= m;
  m3 /= m;
  m4 /= m;
  const double skewness = m3 / std::pow(m2, 1.5);
  const double excess = m4 / (m2 * m2) - 3;
  // With m = 600, skewness 0.5 and excess 1 this is 100 * (0.25 + 0.25) = 50.
  const double statistic = m / 6 * (skewness * skewness + excess * excess / 4);
  return {true, statistic, ChiSquareUpperTail(statistic, 2)};
}

}  // namespace

TestOutcome LjungBoxTest(std::span<const double> x, int lags) {
  const auto m = static_cast<std::ptrdiff_t>(x.size());
  // The largest lag needs at least one pair: 21 values allow 20 lags, while 20 values would make m
  // - k zero below.
  if (lags < 1 || m <= lags) return {};
  const double mean = Mean(x);
  std::vector<double> centred(x.size());
  double denominator = 0;
  for (std::ptrdiff_t t = 0; t < m; ++t) {
    centred[t] = x[t] - mean;
    denominator += centred[t] * centred[t];
  }
  if (!(denominator > kConstantShare * SumOfSquares(x))) return {};
  double sum = 0;
  for (int k = 1; k <= lags; ++k) {
    double covariance = 0;
    for (std::ptrdiff_t t = k; t < m; ++t) covariance += centred[t] * centred[t - k];
    // Both sums lack the division by m, which cancels in the ratio.
    const double rho = covariance / denominator;
    sum += rho * rho / static_cast<double>(m - k);
  }
  const double statistic = static_cast<double>(m) * static_cast<double>(m + 2) * sum;
  return {true, statistic, ChiSquareUpperTail(statistic, lags)};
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
  diagnostics.LjungBox10 = LjungBoxTest(z, 10);
  diagnostics.LjungBox20 = LjungBoxTest(z, 20);
  diagnostics.SquaredLjungBox10 = LjungBoxTest(squared, 10);
  diagnostics.SquaredLjungBox20 = LjungBoxTest(squared, 20);
  diagnostics.JarqueBera = JarqueBeraTest(z);
  return diagnostics;
}

}  // namespace krv
