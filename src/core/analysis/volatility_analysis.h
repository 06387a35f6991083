#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/progress.h"
#include "core/result.h"

namespace krv {

inline constexpr int MinBlockSize = 3;
inline constexpr int MaxBlockSize = 20;
inline constexpr int DefaultBlockSize = 5;
inline constexpr int MaxVolatilityLag = 20;  // lags -20 .. 20 blocks

// The lagged correlation of fine and coarse block volatilities of one series of n quotes. The
// simple returns r[t] = (q[t] - q[t-1]) / q[t-1], with r[0] = 0 standing first, are cut into
// K = trunc(n / s) consecutive blocks of s returns (the returns after the last full block are not
// used). Block i has the fine volatility F[i] = sum |r| / s, the mean absolute return, and the
// coarse volatility C[i] = |sum r|, the absolute summed return. With mF, mC the means and SF, SC
// the sums of squared deviations over all K blocks, for k = 0 .. 20:
//   L[20 - k] = sum_{t=k+1}^{K} (F[t] - mF)(C[t-k] - mC) / sqrt(SF SC)  (fine now, coarse before),
//   L[20 + k] = sum_{t=k+1}^{K} (C[t] - mC)(F[t-k] - mF) / sqrt(SC SF)  (coarse now, fine before),
// an empty sum (k >= K) being 0; and the difference D[k] = L[20 + k] - L[20 - k], so D[0] = 0.
// When either volatility series has no variance (all its blocks equal, always so for K = 1)
// every L and D is 0 and Insufficient is set.
class VolatilityAnalysis {
 public:
  // Forms the returns of the quotes; the correlations are then not computed. Fewer than
  // two quotes, or a quote CheckQuotes refuses, give an error and leave the analysis as it was.
  Status SetupData(std::span<const double> quotes);

  // Computes F, C, L and D for the block size s and sets Computed. A block size outside
  // MinBlockSize .. MaxBlockSize gives an error and changes nothing. With fewer quotes than s
  // (K = 0) there are no blocks: Insufficient, and a band half-width of 0. `progress` is called
  // with (done, K + 42): every 65 536 blocks formed and after each of the 42 lagged sums; when
  // it returns false the computation returns Stopped() (core/progress.h) and changes nothing.
  Status ComputeVolatilityCorrelations(int blockSize, const Progress& progress = {});

  bool Computed() const { return computed_; }
  bool Insufficient() const { return insufficient_; }
  int BlockSize() const { return blockSize_; }
  int BlockCount() const { return static_cast<int>(fine_.size()); }  // K
  // F[1 .. K] and C[1 .. K] as elements 0 .. K-1, computed from returns scaled by one power of
  // two (which the correlations do not see) so that a return that overflows a double, such as a
  // jump from 1e-300 to 1e15, still gives finite volatilities.
  std::span<const double> Fine() const { return fine_; }
  std::span<const double> Coarse() const { return coarse_; }
  // L[20 + k] for lag k = -20 .. 20.
  const std::array<double, 2 * MaxVolatilityLag + 1>& Correlations() const { return lagged_; }
  double CorrelationAtLag(int lag) const { return lagged_[MaxVolatilityLag + lag]; }
  // D[k] for k = 0 .. 20.
  double Difference(int lag) const {
    return lagged_[MaxVolatilityLag + lag] - lagged_[MaxVolatilityLag - lag];
  }
  // 1.96 / sqrt(K), the half-width of the 95 % band; 0 without blocks.
  double BandHalfWidth() const;

 private:
  std::vector<double> returns_;  // r[0] = 0, r[1 .. n-1], scaled
  int blockSize_ = DefaultBlockSize;
  bool computed_ = false;
  bool insufficient_ = false;
  std::vector<double> fine_, coarse_;
  std::array<double, 2 * MaxVolatilityLag + 1> lagged_{};
};

}  // namespace krv
