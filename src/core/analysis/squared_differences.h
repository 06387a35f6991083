#pragma once

#include <cstddef>
#include <span>

namespace krv {

// Number of partial sums SumSquaredDifferences keeps.
inline constexpr std::size_t SquaredDifferenceAccumulators = 16;

// The sum over t = 0 .. n-1 of (b[t] - a[t])^2 in one fixed order: element t is added to partial
// sum t mod 16, each partial sum taking its elements in index order, and the 16 partial sums are
// then added pairwise (sum k with sum k + 8, then k with k + 4, k + 2, k + 1). The SIMD
// instruction set Highway picks at run time only decides how many partial sums share a
// register, and every operation is rounded on its own (no fused multiply-add), so the result is
// the same bits on every processor.
double SumSquaredDifferences(const double* a, const double* b, std::size_t n);

// The sums of squared differences of z with itself k steps later, for every lag k = firstLag ..
// lastLag: sums[k - firstLag] = SumSquaredDifferences(z, z + k, z.size() - k), the same bits.
// Several lags are swept together so that each z[t] is loaded once for all of them. Every lag
// must be below z.size(); sums holds lastLag - firstLag + 1 elements.
void SumSquaredDifferencesByLag(std::span<const double> z, std::size_t firstLag,
                                std::size_t lastLag, std::span<double> sums);

}  // namespace krv
