/*
 * Holds the steps the generators share: a length check, growth of the four arrays and the
 * compounding of returns into quotes. They run in that order around a generator's own recursion,
 * because the compounding indexes the arrays up to n without growing them.
 */
#include "core/models/simulation/simulated_series.h"

#include <algorithm>
#include <cassert>
#include <new>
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
      // A quote of 0 would hold all later ones at 0, so the path restarts at 1: Z[1] = -1 gives -1
      // * 100 + 100 = 0, stored as 1.
      quote = 1.0L;
      series.Failed = true;
    }
    x[t] = quote;
  }
  series.Generated = true;
  series.Length = n;
}

Status SimulatedSeries::Reserve(int n) {
  const auto size = static_cast<std::size_t>(std::max(n, 0)) + 1;
  if (size <= Z.size()) return Success();
  // Four arrays of long double.
  const double bytes = 4.0 * static_cast<double>(size) * sizeof(long double);
  const Status refused = krv::Error{SeriesMemoryMessage(n, bytes)};
  if (bytes > static_cast<double>(SeriesMemoryLimit())) return refused;
  try {
    std::vector<long double> z(size), variance(size), error(size), x(size);
    std::copy(Z.begin(), Z.end(), z.begin());
    std::copy(Variance.begin(), Variance.end(), variance.begin());
    std::copy(Error.begin(), Error.end(), error.begin());
    std::copy(X.begin(), X.end(), x.begin());
    // Members change only after all four allocations have succeeded, so a bad_alloc leaves them
    // intact.
    Z = std::move(z);
    Variance = std::move(variance);
    Error = std::move(error);
    X = std::move(x);
  } catch (const std::bad_alloc&) {
    return refused;
  }
  return Success();
}

Status CheckSampleLength(int n, int longest) {
  if (n >= 1 && n <= longest) return Success();
  return Error{"Sample length must lie between 1 and " + std::to_string(longest) + ", not " +
               std::to_string(n)};
}

}  // namespace krv
