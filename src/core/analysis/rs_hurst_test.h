#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/progress.h"
#include "core/result.h"

namespace krv {

// Calibrated statistics beside the R/S analysis: a permutation p-value for every segment's
// H empirical - H theoretical, and a bias-corrected R/S estimate of the Hurst exponent with a
// 95 % interval.
//
// The R/S table is the one of RsAnalysis: (R/S)_n for every divisor n of the analysed length N
// in [10, N/2], the mean over the first min(N/n, 100) subperiods of range / standard deviation.
// Computed here in double precision on a series of N values.
//
// Randomness: every test takes a 64-bit seed; DrawTestSeed() takes one from the program's
// stream for callers that were given none. Permutation b and calibration replicate r each draw
// from their own SplitMix64 generator (Steele, Lea and Flood, "Fast splittable pseudorandom
// number generators", 2014) started from the seed and their number, so the results are the same
// bits whatever the number of threads.

inline constexpr int kDefaultPermutations = 199;
inline constexpr int kMaximumPermutations = 1000000;

// A seed drawn from the program's stream (two draws, 62 bits).
std::uint64_t DrawTestSeed();

// The permutation p-values of the R/S segments.
//
// `series` is the analysed series (N values, w_1 .. w_N of RsAnalysis); `boundaries` the
// segment boundaries of RsResults::Boundaries: c_0, then the last candidate of every segment.
// Segment s holds the candidates from boundaries[s] to boundaries[s+1]; its statistic is the
// least-squares slope of log10 (R/S)_n on log10 n over them (H empirical; H theoretical depends
// on N alone, so the difference and the slope have the same permutation distribution).
//
// Null: the values are exchangeable (no dependence of any kind, long or short). Each of the
// `permutations` shuffles (Fisher-Yates) gives the slopes of all segments from one R/S table.
// Two-sided p-value of segment s with B shuffles and observed slope h:
//   p = min(1, 2 min((1 + #{h_b <= h}) / (B + 1), (1 + #{h_b >= h}) / (B + 1))),
// which never falls below the chance of the observation under the null (Phipson and Smyth,
// "Permutation p-values should never be zero", 2010). A candidate whose shuffled (R/S)_n is not
// positive is left out of that shuffle's fit. A segment of one candidate has p = 1.
//
// Fails when `permutations` is outside 1 .. kMaximumPermutations, when the boundaries are not
// rising divisors of N in [10, N/2] with a positive (R/S)_n, or when a value is not finite.
// `progress` gets (shuffles done, permutations); stopping returns Stopped(). Splits the shuffles
// over the cores when N * permutations pays for it.
Result<std::vector<double>> ComputeRsSegmentPValues(std::span<const double> series,
                                                    std::span<const int> boundaries,
                                                    int permutations, std::uint64_t seed,
                                                    const Progress& progress);

// A bias-corrected R/S estimate of the Hurst exponent of a derived series.
//   H: the corrected estimate; Lower, Upper: its 95 % interval;
//   Statistic: H - 1/2; PValue: the permutation p-value of the whole-range R/S slope against the
//   null of no dependence (two-sided, as ComputeRsSegmentPValues with one segment).
struct CorrectedRsHurst {
  double H = 0;
  double Lower = 0;
  double Upper = 0;
  double Statistic = 0;
  double PValue = 1;
};

// `series` is the derived series (returns, squared or absolute returns); its analysed length N
// is RsAnalysis::FindOptimalLength(size + 1), the last N values (as RsAnalysis analyses the
// returns of size + 1 quotes). The raw estimate h is the least-squares slope of log10 (R/S)_n on
// log10 n over all candidates c_0 .. c_M, the whole-range H empirical of the R/S window.
//
// The raw slope is biased, by an amount that depends on H and N (about +0.08 at H = 0.3,
// +0.05 at 0.5 and -0.04 at 0.9 for N = 10 000). It is calibrated by simulation at the length
// and candidate lengths of the series: on the grid H_j = 0.05, 0.15, ..., 0.95,
// kCalibrationReplicates series of fractional Gaussian noise (Davies and Harte, "Tests for
// Hurst effect", Biometrika 1987; the same normal draws for every H_j) give the mean m(H_j) and
// the standard deviation s(H_j) of the raw slope. Between grid points m and s are linear.
//   H = m^-1(h): the value whose expected raw slope is the observed one (linear extrapolation
//   beyond the grid ends);
//   interval (test inversion, Neyman 1937): Lower solves m(L) + 1.96 s(L) = h and Upper solves
//   m(U) - 1.96 s(U) = h: the H whose central 95 % range of the raw slope holds h.
// fGn is the reference model: for a series that is not Gaussian the interval is approximate.
//
// Fails with the RsAnalysis messages for a series too short (N = 0) or without a positive
// (R/S)_n, and as ComputeRsSegmentPValues for the permutation count. `progress` gets
// (steps done, kCalibrationReplicates / 2 + permutations); stopping returns Stopped().
inline constexpr int kCalibrationReplicates = 64;
Result<CorrectedRsHurst> EstimateCorrectedRsHurst(std::span<const double> series,
                                                  int permutations, std::uint64_t seed,
                                                  const Progress& progress);

}  // namespace krv
