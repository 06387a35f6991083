#include "core/models/simulation/harch_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/random_stream.h"

namespace krv {

namespace {

// A stretch of consecutive lags First .. Last that share the weight Weight.
struct LagRun {
  int First;
  int Last;
  double Weight;
};

// The nonzero stretches of the lag table q[1..L] built from the ranges in order (a later range
// overrides an earlier one on shared lags), and L itself.
struct LagRuns {
  std::vector<LagRun> Runs;
  int LargestLag = 0;
};

LagRuns BuildLagRuns(const HarchParams& params) {
  std::vector<double> q(MaxHarchLag + 1, 0.0);
  for (const HarchRange& range : params.Ranges) {
    for (int lag = static_cast<int>(range.From); lag <= range.To; ++lag) q[lag] = range.C;
  }
  LagRuns result;
  result.LargestLag = std::max(0, static_cast<int>(params.Ranges.back().To));
  for (int lag = 1; lag <= result.LargestLag;) {
    int last = lag;
    while (last < result.LargestLag && q[last + 1] == q[lag]) ++last;
    if (q[lag] != 0.0) result.Runs.push_back({lag, last, q[lag]});
    lag = last + 1;
  }
  return result;
}

// Sum of (top - sums[m])^2 over m = begin .. end - 1. Eight independent accumulators in a fixed
// order, so the compiler can keep them in vector registers and the result does not depend on the
// machine.
double SumOfSquaredDifferences(const double* sums, int begin, int end, double top) {
  double acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int m = begin;
  for (; m + 8 <= end; m += 8) {
    for (int j = 0; j < 8; ++j) {
      const double d = top - sums[m + j];
      acc[j] += d * d;
    }
  }
  for (int j = 0; m < end; ++m, ++j) {
    const double d = top - sums[m];
    acc[j] += d * d;
  }
  return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

Status CheckHarchParams(const HarchParams& params, int n) {
  if (params.Ranges.empty()) return Error{"HARCH needs at least one range"};
  for (const HarchRange& range : params.Ranges) {
    if (!(range.From <= MaxHarchLag && range.To <= MaxHarchLag)) {
      return Error{kHarchLagLimitMessage};
    }
    if (!(range.From >= 1)) return Error{"HARCH ranges start at lag 1 or later"};
  }
  return CheckSampleLength(n, MaxSampleLength);
}

}  // namespace

Status GenerateHarch(const HarchParams& params, int n, const Progress& progress,
                     SimulatedSeries& series) {
  if (Status valid = CheckHarchParams(params, n); !valid) return valid;
  if (Status room = series.Reserve(n); !room) return room;
  const LagRuns lags = BuildLagRuns(params);
  const int steps = 2 * n;

  // The steps are simulated apart from the series, which takes them only once the generation
  // has not been stopped.
  std::vector<long double> z, s;
  bool failed = false;

  // cumulative[m] = Z[1] + ... + Z[m], kept in extended precision and read in double precision by
  // the inner sums: Z[k-1] + ... + Z[k-l] = cumulative[k-1] - cumulative[k-1-l].
  std::vector<double> cumulative;
  for (const Status room : {ResizeSeries(z, steps + 1), ResizeSeries(s, steps + 1),
                            ResizeSeries(cumulative, steps + 1)})
    if (!room) return room;
  long double runningTotal = 0.0L;

  for (int k = 1; k <= steps; ++k) {
    const int top = k - 1;
    const double topSum = cumulative[top];
    long double variance = 0.0L;
    for (const LagRun& run : lags.Runs) {
      if (run.First > top) break;
      const int last = std::min(run.Last, top);
      variance += run.Weight * static_cast<long double>(SumOfSquaredDifferences(
                                   cumulative.data(), top - last, top - run.First + 1, topSum));
    }
    if (!ReportProgress(progress, k, steps)) return Stopped();
    variance += params.c0;
    const bool admissible = variance >= 0.0L && variance <= 1e200L;
    if (!admissible) variance = 0.0L;
    s[k] = variance;
    z[k] = std::sqrt(variance) * NormalInnovation();
    runningTotal += z[k];
    cumulative[k] = static_cast<double>(runningTotal);
    if (!admissible) {
      failed = true;
      break;
    }
  }
  // The first n steps are the burn-in: step n + t becomes return t, with the variance behind it.
  std::copy(z.begin() + n + 1, z.end(), series.Z.begin() + 1);
  std::copy(s.begin() + n + 1, s.end(), series.Variance.begin() + 1);
  series.Z[0] = series.Variance[0] = 0.0L;
  std::fill(series.Error.begin(), series.Error.begin() + n + 1, 0.0L);
  series.Failed = failed;
  BuildPricePath(series, n);
  return Success();
}

}  // namespace krv
