#pragma once

// The variogram computed the plain way, pair by pair: the reference the fast computation is
// checked against (tests) and timed against (benchmarks). Quotes, returns and the interpreted
// series are held in extended precision; for every pair (a, b) of the series with b - a = k up
// to 0.1 Q, V[k] becomes the running mean of (z_b - z_a)^2; the sample variance is
// (sum z^2 - (sum z)^2 / M) / (M - 1), and a non-zero variance standardises 0.5 V[k].
// That one-pass variance cancels when the series' level is large next to its spread (quotes of
// 1000 moving by 1e-6): even in extended precision it then loses digits. `twoPassVariance` asks for
// sum (z - mean)^2 / (M - 1) instead, the same quantity without the cancellation.
#include <span>
#include <vector>

#include "core/analysis/interpretation.h"

namespace krv::reference {

// V[k] for k = 0 .. floor(0.1 Q) (V[0] = 0).
inline std::vector<double> PlainVariogram(std::span<const double> quotes,
                                          Interpretation interpretation,
                                          bool twoPassVariance = false) {
  const int q = static_cast<int>(quotes.size());
  const int m = q - 1;
  std::vector<long double> x(quotes.begin(), quotes.end());
  std::vector<long double> z(static_cast<std::size_t>(q) + 1, 0);  // z[1 .. M]
  for (int i = 1; i <= m; ++i) {
    const long double r = (x[i] - x[i - 1]) / x[i - 1];
    switch (interpretation) {
      case Interpretation::Quote: z[i] = x[i]; break;
      case Interpretation::Return: z[i] = r; break;
      case Interpretation::SquaredReturn: z[i] = r * r; break;
      case Interpretation::AbsoluteReturn: z[i] = r < 0 ? -r : r; break;
    }
  }
  std::vector<long double> v(static_cast<std::size_t>(q) + 1, 0), c(static_cast<std::size_t>(q) + 1, 0);
  const double limit = 0.1 * q;
  for (int a = 1; a <= m; ++a)
    for (int b = a + 1; b <= m; ++b) {
      const int k = b - a;
      if (k <= limit) {
        const long double d = (z[b] - z[a]) * (z[b] - z[a]);
        v[k] = v[k] * c[k] / (c[k] + 1) + d / (c[k] + 1);
        c[k] = c[k] + 1;
      }
    }
  long double sum = 0, squares = 0;
  for (int i = 1; i <= m; ++i) {
    sum += z[i];
    squares += z[i] * z[i];
  }
  long double variance = (squares - sum * sum / m) / (m - 1);
  if (twoPassVariance) {
    long double deviations = 0;
    for (int i = 1; i <= m; ++i) deviations += (z[i] - sum / m) * (z[i] - sum / m);
    variance = deviations / (m - 1);
  }
  if (variance != 0)
    for (int k = 1; k < q; ++k) v[k] = 0.5 * v[k] / variance;
  return std::vector<double>(v.begin(), v.begin() + q / 10 + 1);
}

}  // namespace krv::reference
