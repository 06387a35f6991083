#pragma once

#include <vector>

#include "core/result.h"
#include "core/models/simulation/simulated_series.h"

namespace krv {

inline constexpr int MaxTarchOrder = 15;

// TARCH: a two-regime threshold autoregression of the returns with ARCH errors. a[0..m1] are the
// constant and lag weights of the high regime (Z[t-d] >= Threshold), aPrime[0..m2] those of the
// low regime, c[0..m3] the constant and lag weights of the error variance. Every order lies in
// 1 .. MaxTarchOrder; the weights may have any sign. Delay is d, a non-negative lag.
struct TarchParams {
  std::vector<double> a = {0.001, 0.01, 0.01};
  std::vector<double> aPrime = {0.001, 0.01, 0.01};
  std::vector<double> c = {0.001, 0.01, 0.01};
  double Threshold = 0;
  int Delay = 0;
};

// Simulates n steps of TARCH from the program random stream, for t = 1 .. n:
//   S[t] = c0 + sum_{i=1..m3, t-i>=1} c_i e[t-i]^2,  e[t] = sqrt(S[t]) eps_t,
//   Z[t] = a0 + sum_{i=1..m1, t-i>=1} a_i Z[t-i] + e[t]     when t <= d or Z[t-d] >= Threshold,
//   Z[t] = a'0 + sum_{i=1..m2, t-i>=1} a'_i Z[t-i] + e[t]   otherwise,
// with one NormalInnovation eps_t per step and Z[t] itself still 0 when d = 0; then the quotes
// (BuildPricePath). A variance beyond 1e200, negative (possible with negative c weights) or not a
// number is replaced by 0, and a return beyond +-30000 by 0; either marks the series Failed and
// the recursion goes on. Orders outside 1 .. MaxTarchOrder, a negative delay, n outside
// 1 .. MaxSampleLength or a series memory cannot hold (SimulatedSeries::Reserve) are refused
// and the series is left as it was.
Status GenerateTarch(const TarchParams& params, int n, SimulatedSeries& series);

}  // namespace krv
