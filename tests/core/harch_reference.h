#pragma once

// The HARCH recursion written out step by step with the running partial sum, in extended
// precision throughout: the yardstick for GenerateHarch in the tests and the benchmark.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/models/simulation/harch_model.h"
#include "core/random_stream.h"
#include "core/models/simulation/simulated_series.h"

namespace krv::testing {

// Fills `series` as GenerateHarch does, for a record that GenerateHarch accepts.
inline void ReferenceHarch(const HarchParams& params, int n, SimulatedSeries& series) {
  std::vector<double> q(MaxHarchLag + 1, 0.0);
  q[0] = params.c0;
  for (const HarchRange& range : params.Ranges) {
    for (int l = static_cast<int>(range.From); l <= range.To; ++l) q[l] = range.C;
  }
  const int largestLag = static_cast<int>(params.Ranges.back().To);
  // The steps are simulated in the series' own arrays: room for 2n of them.
  if (!series.Reserve(2 * n).ok()) std::abort();
  std::vector<long double>& z = series.Z;
  std::vector<long double>& s = series.Variance;
  series.Failed = false;
  for (int i = 0; i <= 2 * n; ++i) z[i] = s[i] = 0.0L;
  for (int k = 1; k <= 2 * n && !series.Failed; ++k) {
    long double r = 0.0L, v = 0.0L;
    for (int l = 1; l <= largestLag && k - l >= 1; ++l) {
      r += z[k - l];
      v += q[l] * r * r;
    }
    s[k] = v + q[0];
    if (!(s[k] >= 0.0L && s[k] <= 1e200L)) {
      s[k] = 0.0L;
      series.Failed = true;
    }
    z[k] = std::sqrt(s[k]) * NormalInnovation();
  }
  for (int m = n + 1; m <= 2 * n; ++m) {
    z[m - n] = z[m];
    s[m - n] = s[m];
  }
  BuildPricePath(series, n);
}

}  // namespace krv::testing
