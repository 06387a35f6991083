#pragma once

#include <span>
#include <vector>

#include "core/analysis/correlation_analysis.h"
#include "core/analysis/interpretation.h"
#include "core/result.h"

namespace krv {

// The heteroskedasticity-robust 95 % band of the sample correlations that CorrelationAnalysis
// computes, one half-width per lag.
//
// The i.i.d. band 1.96 / sqrt(n) assumes independent values; under volatility clustering (a GARCH
// return is uncorrelated but not independent) the sampling variance of rho_k is larger, and that
// band is left far more often than 5 % of the time. Under the null of no correlation of a
// martingale difference series, the variance of the numerator sum_t d_t e_{t-k} is
// sum_t d_t^2 e_{t-k}^2, which gives (Taylor, "Estimating the variances of autocorrelations
// calculated from financial time series", Applied Statistics 1984; Lo and MacKinlay, "Stock
// market prices do not follow random walks", Review of Financial Studies 1988; Francq and
// Zakoian, "GARCH Models", 2010, for its validity under GARCH errors):
//   h_k = 1.96 sqrt(sum_{t=k+1}^{L-1} d_t^2 e_{t-k}^2) / sqrt(S_d S_e),
// where d and e are the deviations from the mean of the two series of the choice as
// CorrelationAnalysis forms them (x[1 .. N1-1] for "1 -> 1", the first m - 1 elements of both for
// the lagged choices, d the series "now" and e the series k steps earlier), and S_d, S_e their
// sums of squares. For an i.i.d. series h_k approaches 1.96 / sqrt(L). At lag 0 the formula is
// kept as it is (rho_0 = 1 is no estimate). A series without variance gives 0 at every lag.
//
// `quotes2` is empty without data set 2; `choice` must then be "1 -> 1". Returns
// LagCount(choice) half-widths (k = 0 .. LagCount - 1) through Fourier transforms, O(L log L).
// Fails with CheckQuotes' message for a quote it refuses.
Result<std::vector<double>> ComputeRobustCorrelationBand(std::span<const double> quotes1,
                                                         std::span<const double> quotes2,
                                                         Interpretation interpretation,
                                                         CorrelationChoice choice);

}  // namespace krv
