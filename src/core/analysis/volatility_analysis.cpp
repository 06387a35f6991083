/*
 * Correlates fine and coarse block volatility of one quote series at lags in both directions.
 * SetupData stores the scaled returns, and ComputeVolatilityCorrelations cuts them into blocks, so
 * another block size needs no new setup. After a successful SetupData the block and lag results
 * are still those of the previous run until the correlations are computed again.
 */
#include "core/analysis/volatility_analysis.h"

#include <cmath>
#include <string>

#include "core/data/data_file.h"
#include "core/analysis/scaled_series.h"

namespace krv {
namespace {

// sum_{t=k}^{K-1} now[t] * before[t-k] in extended precision (0 when k >= K).
double LaggedProductSum(const std::vector<double>& now, const std::vector<double>& before,
                        std::size_t k) {
  long double sum = 0;
  // Starting at k keeps the unsigned t - k from wrapping below zero.
  for (std::size_t t = k; t < now.size(); ++t)
    sum += static_cast<long double>(now[t]) * before[t - k];
  return static_cast<double>(sum);
}

}  // namespace

Status VolatilityAnalysis::SetupData(std::span<const double> quotes) {
  if (quotes.size() < 2) return Error{std::string(load_messages::kTooShort)};
  if (Status valid = CheckQuotes(quotes); !valid) return valid;
  returns_ = DeriveScaledSeries(quotes, Interpretation::Return);
  // The leading zero brings the count up to the number of quotes: 11 quotes in blocks of 5 give 2
  // blocks, with one return left over.
  returns_.insert(returns_.begin(), 0.0);
  computed_ = false;
  return Success();
}

double VolatilityAnalysis::BandHalfWidth() const {
  return fine_.empty() ? 0.0 : 1.96 / std::sqrt(static_cast<double>(fine_.size()));
}

Status VolatilityAnalysis::ComputeVolatilityCorrelations(int blockSize) {
  if (blockSize < MinBlockSize || blockSize > MaxBlockSize)
    return Error{"The block size must be a whole number from 3 to 20."};
  blockSize_ = blockSize;
  const std::size_t s = static_cast<std::size_t>(blockSize);
  const std::size_t blocks = returns_.size() / s;

  fine_.assign(blocks, 0.0);
  coarse_.assign(blocks, 0.0);
  for (std::size_t i = 0; i < blocks; ++i) {
    long double absoluteSum = 0, sum = 0;
    for (std::size_t j = 0; j < s; ++j) {
      const double r = returns_[i * s + j];
      absoluteSum += std::fabs(r);
      sum += r;
    }
    // Signs cancel only in the coarse value: scaled returns 1, -3, 2 give fine 6 / 3 = 2 but
    // coarse |0| = 0.
    fine_[i] = static_cast<double>(absoluteSum / s);
    coarse_[i] = static_cast<double>(std::fabs(sum));
  }

  const CentredSeries fine = CentreSeries(fine_);
  const CentredSeries coarse = CentreSeries(coarse_);
  lagged_.fill(0.0);
  insufficient_ = fine.SumOfSquares == 0 || coarse.SumOfSquares == 0;
  if (!insufficient_) {
    const double denominator = std::sqrt(fine.SumOfSquares * coarse.SumOfSquares);
    // k = 0 writes the middle element twice from the same products; k = 3 fills elements 17 and
    // 23.
    for (std::size_t k = 0; k <= MaxVolatilityLag; ++k) {
      lagged_[MaxVolatilityLag - k] =
          LaggedProductSum(fine.Deviations, coarse.Deviations, k) / denominator;
      lagged_[MaxVolatilityLag + k] =
          LaggedProductSum(coarse.Deviations, fine.Deviations, k) / denominator;
    }
  }
  computed_ = true;
  return Success();
}

}  // namespace krv
