#pragma once

#include <span>
#include <string_view>

#include "core/data/data_file.h"
#include "core/result.h"

namespace krv {

// The basic statistics of a derived series s_1 .. s_N, each converted to double for display.
struct MainStatistics {
  double Sum = 0;               // S = sum of s_i
  double SquareSum = 0;         // Q = sum of s_i^2
  double Mean = 0;              // m = S / N
  double SdUnbiased = 0;        // sqrt(SS / (N - 1)), SS = sum of (s_i - m)^2
  double SdBiased = 0;          // sqrt(SS / N)
  double VarianceUnbiased = 0;  // SS / (N - 1)
  double VarianceBiased = 0;    // SS / N
  double Minimum = 0;
  double Maximum = 0;
};

namespace statistics_messages {
inline constexpr std::string_view kTooFewElements = load_messages::kTooShort;
inline constexpr std::string_view kOutOfRange = "Data out of range...";
}  // namespace statistics_messages

// Sum, square sum, mean, unbiased and biased standard deviation and variance, minimum and maximum
// of `series` (the derived series of a data set, one element per return). The sums and the sum of
// squared deviations are accumulated in long double (80-bit extended precision on x86) and every
// result is converted to double at the end. Fewer than two elements give kTooFewElements (the
// unbiased forms divide by N - 1); an element or a result outside the finite double range (returns
// of extreme quote jumps overflow) gives kOutOfRange rather than writing INF or NAN.
Result<MainStatistics> ComputeMainStatistics(std::span<const double> series);

}  // namespace krv
