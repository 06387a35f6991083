#pragma once

#include <vector>

#include "core/progress.h"
#include "core/result.h"
#include "core/models/simulation/simulated_series.h"

namespace krv {

// Lags of the HARCH lag table: 0 (the constant) to MaxHarchLag.
inline constexpr int MaxHarchLag = 20000;

// One aggregation range: the partial sums over the last From .. To returns get the weight C.
struct HarchRange {
  double From = 1;
  double To = 1;
  double C = 0;
};

// HARCH: the constant c0 and the ranges in order. The lag table is q[0] = c0 and, range by range,
// q[l] = C for every integer l from the integer part of From up to To; the largest lag L is the
// integer part of the last range's To.
struct HarchParams {
  double c0 = 0.0001;
  std::vector<HarchRange> Ranges;
};

// The message of a parameter record whose ranges do not fit the lag table.
inline constexpr const char* kHarchLagLimitMessage =
    "HARCH range ends may not exceed 20000 (the largest lag of the model)";

// Simulates HARCH from the program random stream: for k = 1 .. 2n
//   S[k] = c0 + sum_{l=1..min(L, k-1)} q[l] (Z[k-1] + ... + Z[k-l])^2,  Z[k] = sqrt(S[k]) e_k
// with one NormalInnovation e_k per step. A variance beyond 1e200, negative or not a number is
// replaced by 0, marks the series Failed and ends the recursion after that step (the returns not
// simulated stay 0). The first n steps are burn-in: steps n+1 .. 2n become returns 1 .. n in
// Z[1 .. n], with the variance behind each in Variance[1 .. n]; then the quotes follow
// (BuildPricePath). Entries above n are not part of the result.
// `progress` (core/progress.h) is called once per step with (k, 2n); stopped, the generation
// returns Stopped() and leaves the series as it was (the random stream has moved on).
// Refused before anything is simulated, with the series left as it was: no range, a range that
// starts below lag 1, a range end above MaxHarchLag (kHarchLagLimitMessage), n outside
// 1 .. MaxSampleLength, or a series of 2n steps that memory cannot hold (SeriesMemoryMessage).
// The partial sums are differences of a running cumulative sum of the returns, so the L terms of
// a step are independent of each other; they agree with the step-by-step running sum to about
// 1e-13 relative.
Status GenerateHarch(const HarchParams& params, int n, const Progress& progress,
                     SimulatedSeries& series);

}  // namespace krv
