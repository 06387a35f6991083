/*
 * Averages the interpreted series over consecutive blocks of m values and stores the sample
 * variance of those block means, with its base-10 logarithm, at index m; indices 0 and 1 stay 0.
 */
#pragma once

// A plain transcription of the aggregated-variance formulas, block by block and without prefix
// sums: the reference ComputeVariancePlot is checked against (tests) and timed against
// (benchmarks). It costs O(Q^2).

#include <cmath>
#include <span>
#include <vector>

#include "core/analysis/variance_plot.h"

namespace krv::reference {

inline VariancePlot PlainVariancePlot(std::span<const double> quotes,
                                       Interpretation interpretation) {
  const int q = static_cast<int>(quotes.size());
  // For the return interpretations z[0] stays 0, having no earlier quote, yet it still counts in
  // the first block.
  std::vector<long double> z(q, 0.0L);
  for (int i = 0; i < q; ++i) {
    if (interpretation == Interpretation::Quote) {
      z[i] = quotes[i];
    } else if (i > 0) {
      const long double r = (static_cast<long double>(quotes[i]) - quotes[i - 1]) / quotes[i - 1];
      z[i] = interpretation == Interpretation::Return          ? r
             : interpretation == Interpretation::SquaredReturn ? r * r
                                                                : std::fabs(r);
    }
  }
  VariancePlot plot;
  plot.QuoteCount = q;
  plot.DataInterpretation = interpretation;
  plot.Variance.assign(q / 2 + 1, 0.0L);
  plot.LogVariance.assign(q / 2 + 1, 0.0);
  // Stopping at half the series guarantees at least two blocks, so b - 1 is never zero. With 11
  // quotes m ends at 5, giving two blocks over z[0]..z[9] and leaving z[10] out.
  for (int m = 2; m <= q * 0.5; ++m) {
    const int b = q / m;
    std::vector<long double> mu(b);
    long double mean = 0;
    for (int j = 0; j < b; ++j) {
      long double sum = 0;
      for (int t = 0; t < m; ++t) sum += z[j * m + t];
      mu[j] = sum / m;
      mean += mu[j];
    }
    mean /= b;
    long double squares = 0;
    for (int j = 0; j < b; ++j) squares += (mu[j] - mean) * (mu[j] - mean);
    plot.Variance[m] = squares / (b - 1);
    // A zero variance is given logarithm 0 instead of minus infinity.
    plot.LogVariance[m] =
        plot.Variance[m] != 0 ? static_cast<double>(std::log10(std::fabs(plot.Variance[m]))) : 0;
  }
  return plot;
}

}  // namespace krv::reference
