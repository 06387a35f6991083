#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace krv {

// The fitted model families: ARCH(p); GARCH(p,p) with p lags of both kinds; GJR(p,p), GARCH with
// a further weight gamma_j on the squared residuals that follow a fall (L. R. Glosten,
// R. Jagannathan and D. E. Runkle, "On the relation between the expected value and the volatility
// of the nominal excess return on stocks", 1993). The grid search and GarchLogLikelihood know
// ARCH and GARCH; every model's likelihood is ModelLogLikelihood (model_likelihood.h).
enum class ModelFamily { ARCH, GARCH, GJR };

inline constexpr int MaxModelOrder = 4;

// "ARCH(p)", "GARCH(p,p)" or "GJR(p,p)": the name of a model wherever it is shown, and the title of a saved
// simulated series.
std::string ModelName(ModelFamily family, int p);

// The name of coefficient m of the variance's line: "c0" .. "cp", then "b1" .. "bp" for GARCH
// and GJR, then "gamma1" .. "gammap" for GJR.
std::string CoefficientName(ModelFamily family, int p, int m);

// The number of the variance's coefficients: p + 1 for ARCH(p), 2p + 1 for GARCH(p,p), 3p + 1
// for GJR(p,p).
inline int CoefficientCount(ModelFamily family, int p) {
  switch (family) {
    case ModelFamily::ARCH: return p + 1;
    case ModelFamily::GARCH: return 2 * p + 1;
    case ModelFamily::GJR: return 3 * p + 1;
  }
  return p + 1;
}

// A lagged sum of the variance recursion above this magnitude rejects the coefficient set.
inline constexpr double VarianceSumBound = 1e50;

// The log-likelihood constant uses this value of 2 pi.
inline constexpr double TwoPi = 6.283185307179586;

// Number of zero entries in front of a padded squared-return series (see PadSquaredReturns).
inline constexpr int Presample = MaxModelOrder;

// What a computation from fitted coefficients reports when they give no valid likelihood.
inline constexpr std::string_view kNoValidLikelihood =
    "The coefficients give no valid likelihood on this series.";

// The outcome of one likelihood evaluation; LnL is meaningful only when Valid.
struct Likelihood {
  bool Valid = false;
  double LnL = 0;
};

// The squared simple returns of n quotes laid out for the variance recursion: Presample zeros,
// then e[0] = 0 and e[t] = r[t]^2 for t = 1 .. n-1 with r[t] = (q[t] - q[t-1]) / q[t-1] (0 when
// q[t-1] is 0). Element Presample + t holds e[t], so a lag reaching before t = 1 reads 0.
std::vector<double> PadSquaredReturns(std::span<const double> quotes);

// The grid search's scalar likelihood, with which it evaluates its best candidates again exactly
// and against which its kernel is tested: where both are valid, ModelLogLikelihood of the
// default options to the last bit, over squared returns laid out for the grid. The Gaussian
// log-likelihood of zero-mean
// returns with conditional variance
//   h[t] = c0 + sum_j c_j e[t-j]  (+ sum_j b_j h[t-j] for GARCH),   t = 1 .. n-1,
// where lags before t = 1 are absent (h[1] = c0):
//   ln L = -(N/2) ln(2 pi) - (sum_t ln h[t]) / 2 - (sum_t e[t] / h[t]) / 2,  N = n.
// Every lagged sum is accumulated in order of j and rounded to double after each addition.
// `padded` comes from PadSquaredReturns (its size is Presample + n); c holds c0 .. cp and b holds
// b1 .. bp (empty for ARCH); `variances` (at least Presample + n entries) receives h[t] at
// Presample + t. The evaluation stops invalid at the first step whose lagged sum of squared
// returns, or of variances, exceeds VarianceSumBound in magnitude, or whose variance h[t] is not
// a positive number (c0 <= 0, negative weights, a NaN from a zero weight on an infinite squared
// return).
Likelihood GarchLogLikelihood(std::span<const double> padded, ModelFamily family, int p,
                               std::span<const double> c, std::span<const double> b,
                               std::span<double> variances);

}  // namespace krv
