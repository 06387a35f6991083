#pragma once

#include <span>

#include "core/models/likelihood/garch_likelihood.h"

namespace krv {

// Number of coefficient sets one call of EvaluateGridBlock evaluates together.
inline constexpr int GridBlockSize = 16;

// Coefficient sets in columns: set i has c0 = C[0][i], c_j = C[j][i] and b_j = B[j][i]. Unused
// columns (B for ARCH, lags above p) are ignored.
struct GridBlock {
  alignas(64) double C[MaxModelOrder + 1][GridBlockSize];
  alignas(64) double B[MaxModelOrder + 1][GridBlockSize];
};

// The log-likelihood of GarchLogLikelihood for each of the GridBlockSize coefficient sets of
// `block`, evaluated side by side in SIMD lanes (the widest instruction set the processor offers,
// chosen at run time by Highway; every instruction set gives the same bits). The variance
// recursion and its bound and sign checks take the scalar operations in the scalar order, so a
// set is valid exactly when GarchLogLikelihood finds it valid; the
// sums of ln h and of e/h are formed faster (exponent sums and batched mantissa products, two
// ratios per division) and differ from the scalar sums by rounding, a relative 1e-14 or so of
// ln L. lnL[i] is NaN where set i is invalid.
void EvaluateGridBlock(std::span<const double> padded, ModelFamily family, int p,
                       const GridBlock& block, double* lnL);

}  // namespace krv
