#pragma once

#include <optional>
#include <span>

#include "core/result.h"

namespace krv {

// Lo's modified rescaled range (Lo, "Long-term memory in stock market prices", Econometrica 1991).
// For x_1 .. x_n with mean m and partial sums S_k = sum_{t<=k} (x_t - m), k = 1 .. n:
//   Q_n = max(0, max_k S_k) - min(0, min_k S_k)
// (S_n = 0, so the range includes 0 as Lo's does), and
//   sigma^2(q) = g_0 + 2 sum_{j=1}^{q} (1 - j / (q + 1)) g_j,
//   g_j = (1/n) sum_{t=j+1}^{n} (x_t - m)(x_{t-j} - m),
// the Bartlett-weighted long-run variance; V = Q_n / (sigma(q) sqrt(n)).
// The lag q is Andrews' ("Heteroskedasticity and autocorrelation consistent covariance matrix
// estimation", Econometrica 1991) automatic bandwidth for the Bartlett kernel with an AR(1) plug-in:
//   q = floor(1.1447 (a n)^(1/3)),  a = 4 rho^2 / (1 - rho^2)^2,
// rho = g_1 / g_0, at most n - 1 (q = n - 1 when |rho| >= 1); a q given by the caller is used as it is.
// Under no long-range dependence V converges to the range of a Brownian bridge, whose
// distribution function is (Lo 1991, eq. 3.8; Kennedy 1976)
//   F(v) = 1 + 2 sum_{k>=1} (1 - 4 k^2 v^2) exp(-2 k^2 v^2);
// the test is two-sided, p = 2 min(F(V), 1 - F(V)): a large V points to long memory, a small one
// to anti-persistence (the 95 % acceptance region is about [0.809, 1.862]).
struct LoModifiedRs {
  int Lag = 0;                  // q
  double Range = 0;             // Q_n
  double LongRunVariance = 0;   // sigma^2(q)
  double V = 0;                 // the statistic
  double Distribution = 0;      // F(V)
  double PValue = 0;            // 2 min(F(V), 1 - F(V))
};

// The statistic of x (n >= 2). An error when the long-run variance is not positive (a constant
// series, or weights that cancel the variance); q must lie in 0 .. n - 1 when given.
Result<LoModifiedRs> ComputeLoModifiedRs(std::span<const double> x,
                                         std::optional<int> lag = std::nullopt);

// Andrews' automatic Bartlett lag for n values with first autocorrelation rho.
int AndrewsBartlettLag(int n, double rho);

// F(v), the distribution function of the range of a Brownian bridge; 0 for v <= 0.
double BrownianBridgeRangeDistribution(double v);

}  // namespace krv
