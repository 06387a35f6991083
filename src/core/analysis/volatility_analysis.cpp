/*
 * Turns a quote series into returns, cuts them into equal blocks, and correlates two volatility
 * measures of those blocks at lags on both sides of zero. SetupData comes first, since
 * ComputeVolatilityCorrelations works on the returns it stores and can then be run again with
 * other block sizes. Results are built in locals and reach the members only at the end, so a
 * refused or stopped run keeps the earlier ones.
 */
#include "core/analysis/volatility_analysis.h"

#include <array>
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
  // Starting at k keeps the unsigned index t - k from wrapping; both series must have the same
  // length.
  for (std::size_t t = k; t < now.size(); ++t)
    sum += static_cast<long double>(now[t]) * before[t - k];
  return static_cast<double>(sum);
}

}  // namespace

Status VolatilityAnalysis::SetupData(std::span<const double> quotes) {
  if (quotes.size() < 2) return Error{std::string(load_messages::kTooShort)};
  if (Status valid = CheckQuotes(quotes); !valid) return valid;
  returns_ = DeriveScaledSeries(quotes, Interpretation::Return);
  // The leading zero makes the length equal the number of quotes: 10 quotes at block size 5 give 2
  // blocks, where the 9 returns alone would give 1.
  returns_.insert(returns_.begin(), 0.0);
  computed_ = false;
  return Success();
}

double VolatilityAnalysis::BandHalfWidth() const {
  return fine_.empty() ? 0.0 : 1.96 / std::sqrt(static_cast<double>(fine_.size()));
}

Status VolatilityAnalysis::ComputeVolatilityCorrelations(int blockSize,
                                                          const Progress& progress) {
  if (blockSize < MinBlockSize || blockSize > MaxBlockSize)
    return Error{"The block size must be a whole number from 3 to 20."};
  const std::size_t s = static_cast<std::size_t>(blockSize);
  const std::size_t blocks = returns_.size() / s;
  constexpr std::size_t kBlocksPerReport = 65536;
  const auto total = static_cast<std::int64_t>(blocks + 2 * (MaxVolatilityLag + 1));

  std::vector<double> fineBlocks(blocks), coarseBlocks(blocks);
  for (std::size_t i = 0; i < blocks; ++i) {
    if (i % kBlocksPerReport == 0 &&
        !ReportProgress(progress, static_cast<std::int64_t>(i), total))
      return Stopped();
    long double absoluteSum = 0, sum = 0;
    for (std::size_t j = 0; j < s; ++j) {
      const double r = returns_[i * s + j];
      absoluteSum += std::fabs(r);
      sum += r;
    }
    fineBlocks[i] = static_cast<double>(absoluteSum / s);
    // Opposite signs cancel here but not in the fine value: 0.01, -0.02, 0.01 give about 0.0133
    // fine and about 0 coarse.
    coarseBlocks[i] = static_cast<double>(std::fabs(sum));
  }

  const CentredSeries fine = CentreSeries(fineBlocks);
  const CentredSeries coarse = CentreSeries(coarseBlocks);
  std::array<double, 2 * MaxVolatilityLag + 1> lagged{};
  const bool insufficient = fine.SumOfSquares == 0 || coarse.SumOfSquares == 0;
  std::int64_t done = static_cast<std::int64_t>(blocks);
  if (!insufficient) {
    const double denominator = std::sqrt(fine.SumOfSquares * coarse.SumOfSquares);
    for (std::size_t k = 0; k <= MaxVolatilityLag; ++k) {
      // k = 3 fills elements 17 and 23; at k = 0 both sums write element 20 with the same value,
      // yet each counts as a progress step.
      lagged[MaxVolatilityLag - k] =
          LaggedProductSum(fine.Deviations, coarse.Deviations, k) / denominator;
      if (!ReportProgress(progress, ++done, total)) return Stopped();
      lagged[MaxVolatilityLag + k] =
          LaggedProductSum(coarse.Deviations, fine.Deviations, k) / denominator;
      if (!ReportProgress(progress, ++done, total)) return Stopped();
    }
  } else if (!ReportProgress(progress, total, total)) {
    return Stopped();
  }
  blockSize_ = blockSize;
  fine_ = std::move(fineBlocks);
  coarse_ = std::move(coarseBlocks);
  lagged_ = lagged;
  insufficient_ = insufficient;
  computed_ = true;
  return Success();
}

}  // namespace krv
