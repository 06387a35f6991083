/*
 * Compounds a generator's returns into quotes and tells whether a requested sample length fits.
 */
#include "core/models/simulation/simulated_series.h"

#include <cassert>
#include <cmath>
#include <string>

namespace krv {

void BuildPricePath(SimulatedSeries& series, int n) {
  assert(n >= 0 && n < series.Capacity());
  std::vector<long double>& x = series.X;
  const std::vector<long double>& z = series.Z;
  x[0] = 100.0L;
  for (int t = 1; t <= n; ++t) {
    long double quote = z[t] * x[t - 1] + x[t - 1];
    // Written so that a NaN quote fails the test as well.
    if (!(quote > 0.0L && quote <= 1e15L)) {
      // A return of -1.2 on a quote of 100 gives -20, so the path goes on from 1. Failed is not
      // cleared here, which keeps a mark the generator set earlier.
      quote = 1.0L;
      series.Failed = true;
    }
    x[t] = quote;
  }
  series.Generated = true;
  series.Length = n;
}

Status CheckSampleLength(int n, int longest) {
  if (n >= 1 && n <= longest) return Success();
  return Error{"Sample length must lie between 1 and " + std::to_string(longest) + ", not " +
               std::to_string(n)};
}

}  // namespace krv
