#pragma once

#include "core/result.h"
#include "core/models/simulation/simulated_series.h"

namespace krv {

inline constexpr int MaxGarchOrder = 4;

// ARCH(p) or GARCH(p,p): order p from 1 to MaxGarchOrder; c[0] is the constant c0, c[i] and
// b[i - 1] the weights of lag i. Only c0..cp and b1..bp take part in a generation; ARCH(p) is
// GARCH(p,p) with every b zero.
struct GarchParams {
  int Order = 1;
  double c[MaxGarchOrder + 1] = {0.0001, 0.4, 0.1, 0.1, 0.1};
  double b[MaxGarchOrder] = {0.4, 0.1, 0.1, 0.1};
};

// Simulates n steps of GARCH(p,p) into `series` from the program random stream:
//   S[t] = c0 + sum_{i=1..p} c_i Z[t-i]^2 + sum_{j=1..p} b_j S[t-j],  Z[t] = sqrt(S[t]) e_t
// for t = p .. n, with Z and S zero below p and one NormalInnovation e_t per step, then the quotes
// (BuildPricePath). A variance beyond 1e300, negative or not a number is replaced by 0 and marks
// the series Failed; the recursion goes on. The order must lie in 1..MaxGarchOrder and n in
// 1 .. MaxSampleLength, and memory must hold the series (SimulatedSeries::Reserve); otherwise
// the call is refused and the series is left as it was.
Status GenerateGarch(const GarchParams& params, int n, SimulatedSeries& series);

}  // namespace krv
