/*
 * Generates a threshold autoregression with ARCH errors. Each step derives a variance from earlier
 * errors, draws the new error, picks a weight set by comparing a delayed return with the
 * threshold, and stores the return that later steps read. Orders, delay, length and memory are
 * checked before the series is touched.
 */
#include "core/models/simulation/tarch_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/random_stream.h"

namespace krv {

namespace {

bool ValidOrder(const std::vector<double>& weights) {
  // An empty vector gives order -1 and is refused, so the constant at index 0 exists wherever it
  // is read.
  const int order = static_cast<int>(weights.size()) - 1;
  return order >= 1 && order <= MaxTarchOrder;
}

// weights[0] + sum_{i=1..m, t-i>=1} weights[i] * values[t-i], in extended precision.
long double Autoregression(const std::vector<double>& weights, const long double* values, int t) {
  long double sum = weights[0];
  // Early steps use only the lags that exist: t = 1 yields the constant alone, t = 3 at most two
  // lags.
  const int order = std::min(static_cast<int>(weights.size()) - 1, t - 1);
  for (int i = 1; i <= order; ++i) sum += weights[i] * values[t - i];
  return sum;
}

}  // namespace

Status GenerateTarch(const TarchParams& params, int n, SimulatedSeries& series) {
  if (!ValidOrder(params.a) || !ValidOrder(params.aPrime) || !ValidOrder(params.c)) {
    return Error{"TARCH orders must lie between 1 and 15"};
  }
  if (params.Delay < 0) return Error{"TARCH delay must not be negative"};
  if (Status length = CheckSampleLength(n, MaxSampleLength); !length) return length;
  if (Status room = series.Reserve(n); !room) return room;
  std::vector<long double>& z = series.Z;
  std::vector<long double>& s = series.Variance;
  std::vector<long double>& e = series.Error;
  series.Failed = false;
  std::fill(z.begin(), z.begin() + n + 1, 0.0L);
  std::fill(s.begin(), s.begin() + n + 1, 0.0L);
  std::fill(e.begin(), e.begin() + n + 1, 0.0L);

  const int m3 = static_cast<int>(params.c.size()) - 1;
  for (int t = 1; t <= n; ++t) {
    long double variance = params.c[0];
    for (int i = 1; i <= m3 && t - i >= 1; ++i) variance += params.c[i] * e[t - i] * e[t - i];
    // Negative c weights can make the variance negative; it has no square root, so the step
    // fails like an overflow rather than spreading NaN through the series.
    if (!(variance >= 0.0L && variance <= 1e200L)) {
      variance = 0.0L;
      series.Failed = true;
    }
    s[t] = variance;
    // The draw happens even when the variance was replaced by 0, so each step takes one
    // innovation.
    e[t] = std::sqrt(variance) * NormalInnovation();

    // Testing t against the delay first keeps the index at 1 or above. With delay 0, z[t] is still
    // 0, so a positive threshold selects the low regime at every step.
    const bool lowRegime = t > params.Delay && params.Threshold > z[t - params.Delay];
    long double value =
        Autoregression(lowRegime ? params.aPrime : params.a, z.data(), t) + e[t];
    // The negated test also catches NaN. Only the return is reset; e[t] still feeds later
    // variances.
    if (!(std::fabs(value) <= 30000.0L)) {
      value = 0.0L;
      series.Failed = true;
    }
    z[t] = value;
  }
  BuildPricePath(series, n);
  return Success();
}

}  // namespace krv
