#include "core/models/simulation/garch_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/random_stream.h"

namespace krv {

Status GenerateGarch(const GarchParams& params, int n, SimulatedSeries& series) {
  const int p = params.Order;
  if (p < 1 || p > MaxGarchOrder) {
    return Error{"GARCH order must lie between 1 and 4, not " + std::to_string(p)};
  }
  if (Status length = CheckSampleLength(n, MaxSampleLength); !length) return length;
  if (Status room = series.Reserve(n); !room) return room;
  std::vector<long double>& z = series.Z;
  std::vector<long double>& s = series.Variance;
  series.Failed = false;
  std::fill(z.begin(), z.begin() + n + 1, 0.0L);
  std::fill(s.begin(), s.begin() + n + 1, 0.0L);
  std::fill(series.Error.begin(), series.Error.begin() + n + 1, 0.0L);

  for (int t = p; t <= n; ++t) {
    long double variance = params.c[0];
    for (int i = 1; i <= p; ++i) variance += params.c[i] * z[t - i] * z[t - i];
    for (int j = 1; j <= p; ++j) variance += params.b[j - 1] * s[t - j];
    // A negative variance can only come from negative weights; its square root does not exist,
    // so it fails like an overflow instead of turning the returns into NaN.
    if (!(variance >= 0.0L && variance <= 1e300L)) {
      variance = 0.0L;
      series.Failed = true;
    }
    s[t] = variance;
    const long double sigma = std::sqrt(variance);
    z[t] = sigma * NormalInnovation();
  }
  BuildPricePath(series, n);
  return Success();
}

}  // namespace krv
