#pragma once

#include <span>
#include <vector>

namespace krv {

// The heteroskedasticity-robust 95 % band of sample correlations, one half-width per lag.
//
// The i.i.d. band 1.96 / sqrt(n) assumes independent values; under volatility clustering (a GARCH
// return is uncorrelated but not independent) the sampling variance of rho_k is larger, and that
// band is left far more often than 5 % of the time. Under the null of no correlation of a
// martingale difference series, the variance of the numerator sum_t d_t e_{t-k} is
// sum_t d_t^2 e_{t-k}^2, which gives (Taylor, "Estimating the variances of autocorrelations
// calculated from financial time series", Applied Statistics 1984; Lo and MacKinlay, "Stock
// market prices do not follow random walks", Review of Financial Studies 1988; Francq and
// Zakoian, "GARCH Models", 2010, for its validity under GARCH errors):
//   h_k = 1.96 sqrt(sum_{t=k}^{L-1} d_t^2 e_{t-k}^2) / sqrt(S_d S_e),
// where d and e are the deviations from their means of `now` and `earlier` (the series now and
// the series k steps earlier; the same series for an autocorrelation), both of length L, and S_d,
// S_e their sums of squares. For an i.i.d. series h_k approaches 1.96 / sqrt(L). At lag 0 the
// formula is kept as it is (rho_0 = 1 of an autocorrelation is no estimate). A series without
// variance gives 0 at every lag. Lags beyond L - 1 have no products and get 0.
//
// Returns h_k for k = 0 .. lags - 1 through Fourier transforms, O(L log L).
std::vector<double> ComputeRobustCorrelationBand(std::span<const double> now,
                                                 std::span<const double> earlier, int lags);

}  // namespace krv
