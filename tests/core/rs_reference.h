#pragma once

// Plain transcriptions of the R/S formulas, term by term and without shortcuts: the reference the
// fast RsAnalysis is checked against (tests) and timed against (benchmarks). They cost O(N^2).

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/rs_analysis.h"

namespace krv::reference {

// Scans i = Q-1 down to the lower bound 0.98 Q - 20, counting every divisor j in [10, i/2].
inline int PlainFindOptimalLength(int quoteCount) {
  const double lowerBound = 0.98 * quoteCount - 20;
  int best = 0, bestLength = 0;
  for (int i = quoteCount - 1; i >= 1 && i >= lowerBound; --i) {
    int count = 0;
    for (int j = 10; j <= i / 2; ++j)
      if (i % j == 0) ++count;
    // A shorter length must win by at least three divisors, so near ties keep more data. For 100
    // quotes the scan runs from 99 to 78: 99 and 98 have two divisors each, 96 has five (12, 16,
    // 24, 32, 48) and nothing below reaches eight, so 96 is returned. The result is 0 when no
    // length has three.
    if (count > best + 2) {
      best = count;
      bestLength = i;
    }
  }
  return bestLength;
}

inline double PlainRescaledRange(std::span<const long double> w, int n) {
  const int length = static_cast<int>(w.size());
  if (length % n != 0 || length / n < 2) return -1;
  int m = length / n;
  // Later blocks are ignored: 1200 returns with n = 10 give 120 blocks, of which the first 100 are
  // averaged.
  if (m > 100) m = 100;
  long double total = 0;
  for (int k = 0; k < m; ++k) {
    long double mean = 0;
    for (int t = 1; t <= n; ++t) mean += w[k * n + t - 1];
    mean /= n;
    long double squares = 0;
    for (int t = 1; t <= n; ++t) squares += (w[k * n + t - 1] - mean) * (w[k * n + t - 1] - mean);
    long double s = std::sqrt(squares / (n - 1));
    // A flat block has zero deviation, which would otherwise divide by zero below.
    if (s == 0) s = 0.0001L;
    std::vector<long double> y(n + 1, 0.0L);
    for (int t = 1; t <= n; ++t) y[t] = y[t - 1] + (w[k * n + t - 1] - mean);
    const long double range =
        *std::max_element(y.begin() + 1, y.end()) - *std::min_element(y.begin() + 1, y.end());
    total += range / s;
  }
  return static_cast<double>(total / m);
}

inline double PlainExpectedRescaledRange(int n) {
  const long double pi = 3.141592653589793L;
  long double sum = 0;
  for (int i = 1; i <= n - 1; ++i) sum += std::sqrt(static_cast<long double>(n - i) / i);
  return static_cast<double>(((n - 0.5L) / n) *
                             std::sqrt(2.0L * n / (pi * (n - 1.0L) * (n - 1.0L))) * sum);
}

// E(R/S)_n with the sum of square roots accumulated by Kahan's compensated summation in extended
// precision: relative error near 1e-19, a thousandth of a double's rounding step, so its double
// is the correctly rounded value but for the rarest near-ties.
inline long double CompensatedExpectedRescaledRange(int n) {
  const long double pi = 3.141592653589793L;
  long double sum = 0, carry = 0;
  for (int i = 1; i <= n - 1; ++i) {
    const long double term = std::sqrt(static_cast<long double>(n - i) / i) - carry;
    const long double next = sum + term;
    carry = (next - sum) - term;
    sum = next;
  }
  return ((n - 0.5L) / n) * std::sqrt(2.0L * n / (pi * (n - 1.0L) * (n - 1.0L))) * sum;
}

// The whole analysis, transcribed: set-up, every table for n = 10 .. N-1, and the segment fit for
// the given points (10, the breakpoints, then c_M is appended when `breakpoints` holds no end).
inline RsResults PlainRsAnalysis(std::span<const double> quotes,
                                  std::vector<int> breakpoints = {}) {
  RsResults r;
  const int q = static_cast<int>(quotes.size());
  const int length = PlainFindOptimalLength(q);
  r.QuoteCount = q;
  r.AnalysedLength = length;
  std::vector<long double> w(length);
  for (int j = 1; j <= length; ++j) {
    const int i = q - 1 - length + j;  // return index r_i = (x_{i+1} - x_i) / x_i, one-based
    w[j - 1] = (static_cast<long double>(quotes[i]) - quotes[i - 1]) / quotes[i - 1];
  }
  r.RescaledRanges.assign(length, 0);
  r.ExpectedRescaledRanges.assign(length, 0);
  r.V.assign(length, 0);
  for (int n = 10; n < length; ++n) {
    r.RescaledRanges[n] = PlainRescaledRange(w, n);
    r.ExpectedRescaledRanges[n] = PlainExpectedRescaledRange(n);
    r.V[n] =
        r.RescaledRanges[n] != -1 ? r.RescaledRanges[n] / std::sqrt(static_cast<double>(n)) : 0;
  }

  std::vector<int> index(length, -1);
  std::vector<double> x, y;
  for (int n = 10; n < length; ++n) {
    if (r.RescaledRanges[n] > 0) {
      index[n] = static_cast<int>(r.Candidates.size());
      r.Candidates.push_back(n);
      x.push_back(std::log10(static_cast<double>(n)));
      y.push_back(std::log10(r.RescaledRanges[n]));
    }
  }
  std::vector<int> points{10};
  points.insert(points.end(), breakpoints.begin(), breakpoints.end());
  points.push_back(r.Candidates.back());
  r.HE.assign(length, 0);
  r.HT.assign(length, 0);
  r.HDifferences.assign(length, 0);
  r.RatiosToExpected.assign(length, 0);
  r.Boundaries.push_back(r.Candidates[0]);
  int s = 0;
  for (std::size_t p = 1; p < points.size(); ++p) {
    const int e = index[points[p]];
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const int count = e - s + 1;
    for (int j = s; j <= e; ++j) {
      sx += x[j];
      sy += y[j];
      sxx += static_cast<long double>(x[j]) * x[j];
      sxy += static_cast<long double>(x[j]) * y[j];
    }
    const double he = static_cast<double>((sxy - sx * sy / count) / (sxx - sx * sx / count));
    const double ht = (std::log10(r.ExpectedRescaledRanges[r.Candidates[e]]) -
                       std::log10(r.ExpectedRescaledRanges[r.Candidates[s]])) /
                      (std::log10(static_cast<double>(r.Candidates[e])) -
                       std::log10(static_cast<double>(r.Candidates[s])));
    for (int n = r.Candidates[s]; n <= r.Candidates[e]; ++n) {
      r.HE[n] = he;
      r.HT[n] = ht;
    }
    r.Segments.push_back({std::fabs(he - ht) > std::sqrt(1.0 / length) ? "!" : "",
                          std::to_string(r.Candidates[s]) + ".." + std::to_string(r.Candidates[e]),
                          he, ht, he - ht});
    r.Boundaries.push_back(r.Candidates[e]);
    s = e;
  }
  for (int n = 10; n <= r.Candidates[0]; ++n) r.HE[n] = r.Segments[0].HEmpirical;
  for (int n = 10; n < length; ++n) {
    r.HDifferences[n] = r.HE[n] - r.HT[n];
    r.RatiosToExpected[n] =
        r.RescaledRanges[n] != -1 ? r.RescaledRanges[n] / r.ExpectedRescaledRanges[n] : 0;
  }
  r.Calculated = true;
  return r;
}

}  // namespace krv::reference
