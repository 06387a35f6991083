#pragma once

#include <span>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv {

// The standardised semivariogram of a series of Q quotes. The interpreted series z_1 .. z_M,
// M = Q - 1, is the derived series of the chosen interpretation (quotes from the second one on,
// returns, squared or absolute returns). For each lag k = 1 .. floor(0.1 Q):
//   V[k] = 0.5 * mean over the M - k pairs of (z_{t+k} - z_t)^2 / s^2,
// s^2 = sum (z_i - mean)^2 / (M - 1) being the sample variance of z. A series without variance
// (all elements equal) keeps the raw means, which are then all 0.
struct Variogram {
  int QuoteCount = 0;         // Q
  int MaxLag = 0;             // floor(0.1 Q), the largest lag computed
  std::vector<double> V;      // V[k] for k = 0 .. MaxLag; V[0] is 0 and not part of the chart
  bool Standardised = false;  // false when s^2 = 0 and V holds the raw means
};

// floor(0.1 * quoteCount): the largest lag of the variogram of quoteCount quotes.
int VariogramMaxLag(int quoteCount);

// Computes the variogram of `quotes` under `interpretation`. Only the lags up to floor(0.1 Q) are
// visited. Up to 49 999 quotes each is summed directly over its pairs (SumSquaredDifferencesByLag,
// vectorised, about 0.1 Q^2 differences in all, the same bits on every processor), so the means
// are as exact as a plain sum. On longer series the lags up to 128 are summed so, and the others
// come from one Fourier transform of the deviations from the mean (O(Q log Q) in all): their sums
// carry an absolute error of a small multiple of 1e-16 times the series' sum of squared
// deviations, a relative 1e-15 or so of a variogram near 1 and more where the squared
// differences lie far below the variance. The directly summed lags are cut into one run per
// processor core, summed side by side (the same bits as one thread). The series is scaled by a power of two first, which the
// standardised result does not see, so no quotes in (0, 1e15] overflow the squares. `progress` is
// called on the calling thread with (k - 1, MaxLag) for every lag k in order, ending with
// (MaxLag, MaxLag); when it returns false the computation returns Stopped() (core/progress.h).
// Fewer than two quotes, or a quote CheckQuotes refuses, give an error.
Result<Variogram> ComputeVariogram(std::span<const double> quotes,
                                    Interpretation interpretation, const Progress& progress);

}  // namespace krv
