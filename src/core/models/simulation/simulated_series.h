#pragma once

#include <vector>

#include "core/result.h"

namespace krv {

// Capacities of the arrays of a simulated series: ARCH / GARCH and TARCH keep indices 0 .. n,
// HARCH simulates 2n steps before it drops the first n as burn-in.
inline constexpr int SimulationCapacity = 50000;
inline constexpr int HarchSimulationCapacity = 100000;

// The result of one generation. Z[1..n] are the simulated returns, Variance the conditional
// variance behind each return, Error the TARCH errors (zero for the other models) and X the
// quotes, X[0] = 100 and X[1..n] the output. The arrays are allocated once, at the capacity given
// to the constructor, and every generation overwrites them in place, so generating allocates
// nothing. Failed describes the latest generation only; Generated stays true once set.
struct SimulatedSeries {
  explicit SimulatedSeries(int capacity = SimulationCapacity)
      : Z(capacity), Variance(capacity), Error(capacity), X(capacity) {}

  int Capacity() const { return static_cast<int>(Z.size()); }

  int Length = 0;
  std::vector<long double> Z;
  std::vector<long double> Variance;
  std::vector<long double> Error;
  std::vector<long double> X;
  bool Failed = false;
  bool Generated = false;
};

// Compounds the returns Z[1..n] into quotes from X[0] = 100: X[t] = Z[t] * X[t-1] + X[t-1].
// A quote that is not in (0, 1e15] (or not a number) is replaced by 1 and marks the series
// Failed; the path goes on from 1. Then Generated becomes true and Length n. The last step of
// every generator; n must be below the series' capacity.
void BuildPricePath(SimulatedSeries& series, int n);

// Success when 1 <= n <= longest, the longest sample a generator's series can hold; otherwise the
// error "Sample length must lie between 1 and <longest>, not <n>".
Status CheckSampleLength(int n, int longest);

}  // namespace krv
