#pragma once

// The four correlation passes computed the plain way, lag by lag: the reference the fast
// computation is checked against (tests) and timed against (benchmarks). Sums are accumulated in
// extended precision. A series whose sum of squared deviations is 0 gives correlations of 0.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "core/analysis/interpretation.h"

namespace krv::reference {

struct PlainCorrelations {
  std::vector<double> rho11, rho21, rho12, rho22;
};

// x[1 .. n-1] of n quotes under an interpretation, as x[0 .. n-1] with x[0] unused.
inline std::vector<double> InterpretPlainly(std::span<const double> q,
                                            Interpretation interpretation) {
  std::vector<double> x(q.size(), 0.0);
  for (std::size_t t = 1; t < q.size(); ++t) {
    const double r = (q[t] - q[t - 1]) / q[t - 1];
    switch (interpretation) {
      case Interpretation::Quote: x[t] = q[t]; break;
      case Interpretation::Return: x[t] = r; break;
      case Interpretation::SquaredReturn: x[t] = r * r; break;
      case Interpretation::AbsoluteReturn: x[t] = std::fabs(r); break;
    }
  }
  return x;
}

inline double PlainMean(const std::vector<double>& x, int length) {
  long double sum = 0;
  for (int t = 1; t <= length - 1; ++t) sum += x[t];
  return static_cast<double>(sum / (length - 1));
}

inline double PlainSquares(const std::vector<double>& x, double mean, int length) {
  long double sum = 0;
  for (int t = 1; t <= length - 1; ++t) sum += (long double)(x[t] - mean) * (x[t] - mean);
  return static_cast<double>(sum);
}

// sum_{t=k+1}^{length-1} (now[t] - muNow)(before[t-k] - muBefore) / sqrt(sNow sBefore),
// k = 0 .. lags - 1.
inline std::vector<double> PlainPass(const std::vector<double>& now, double muNow, double sNow,
                                     const std::vector<double>& before, double muBefore,
                                     double sBefore, int length, int lags) {
  std::vector<double> rho(static_cast<std::size_t>(lags), 0.0);
  const double denominator = std::sqrt(sNow * sBefore);
  for (int k = 0; k < lags; ++k) {
    long double sum = 0;
    for (int t = k + 1; t <= length - 1; ++t)
      sum += (long double)(now[t] - muNow) * (before[t - k] - muBefore);
    rho[k] = denominator == 0 ? 0.0 : static_cast<double>(sum / denominator);
  }
  return rho;
}

// All four arrays for quotes q1 and q2 (q2 empty without data set 2).
inline PlainCorrelations PlainCorrelationPasses(std::span<const double> q1,
                                                std::span<const double> q2,
                                                Interpretation interpretation) {
  PlainCorrelations out;
  const int n1 = static_cast<int>(q1.size()), n2 = static_cast<int>(q2.size());
  const int m = n2 > 0 ? std::min(n1, n2) : n1;
  const std::vector<double> x = InterpretPlainly(q1, interpretation);
  const double mu1 = PlainMean(x, n1), s1 = PlainSquares(x, mu1, n1);
  out.rho11 = PlainPass(x, mu1, s1, x, mu1, s1, n1, n1 / 2);
  if (n2 == 0) return out;
  const std::vector<double> y = InterpretPlainly(q2, interpretation);
  const double mux = PlainMean(x, m), muy = PlainMean(y, m);
  const double sx = PlainSquares(x, mux, m), sy = PlainSquares(y, muy, m);
  out.rho21 = PlainPass(x, mux, sx, y, muy, sy, m, m / 2);
  out.rho12 = PlainPass(y, muy, sy, x, mux, sx, m, m / 2);
  const double mu2 = PlainMean(y, n2), s2 = PlainSquares(y, mu2, n2);
  out.rho22 = PlainPass(y, mu2, s2, y, mu2, s2, n2, n2 / 2);
  return out;
}

}  // namespace krv::reference
