#pragma once

#include <vector>

#include "core/data/series_memory.h"

#include "core/result.h"

namespace krv {

// The longest sample a generator simulates ("Length of sample" of the windows, korvane-batch's
// and Python's length): ten million steps, whose four arrays take 640 MB.
inline constexpr int MaxSampleLength = 10'000'000;

// The result of one generation. Z[1..n] are the simulated returns, Variance the conditional
// variance behind each return, Error the TARCH errors (zero for the other models) and X the
// quotes, X[0] = 100 and X[1..n] the output. The arrays grow to the length a generation needs
// (Reserve) and every generation overwrites them in place, so generating again at a length no
// longer than before allocates nothing. Failed describes the latest generation only; Generated
// stays true once set.
struct SimulatedSeries {
  // Room for samples of up to `length` steps from the start.
  explicit SimulatedSeries(int length = 0) { (void)Reserve(length); }

  int Capacity() const { return static_cast<int>(Z.size()); }

  // Makes the arrays hold indices 0 .. n (they never shrink). An error naming n and the memory
  // it needs (SeriesMemoryMessage) when memory refuses; the series is then unchanged.
  Status Reserve(int n);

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
// every generator; n must be below the series' capacity (Reserve(n) done).
void BuildPricePath(SimulatedSeries& series, int n);

// Success when 1 <= n <= longest, the longest sample a generator's series can hold; otherwise the
// error "Sample length must lie between 1 and <longest>, not <n>".
Status CheckSampleLength(int n, int longest);

}  // namespace krv
