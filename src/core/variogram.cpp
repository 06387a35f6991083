#include "core/variogram.h"

#include <cstring>
#include <string>

#include "core/data_file.h"
#include "core/scaled_series.h"

namespace krv {
namespace {

// Vectors of 2, 4 and 8 doubles (GCC and Clang vector extensions); a target without such
// registers splits them into narrower operations.
template <int Width>
struct VectorOf;
template <>
struct VectorOf<2> {
  typedef double Type __attribute__((vector_size(16)));
};
template <>
struct VectorOf<4> {
  typedef double Type __attribute__((vector_size(32)));
};
template <>
struct VectorOf<8> {
  typedef double Type __attribute__((vector_size(64)));
};

// Sum over t = 0 .. n-1 of (b[t] - a[t])^2, in vectors of `Width` doubles with four independent
// accumulators. The body is compiled once per instruction set below and chosen at run time.
template <int Width>
[[gnu::always_inline]] inline double SumSquaredDifferencesBody(const double* a, const double* b,
                                                             std::size_t n) {
  using Vector = typename VectorOf<Width>::Type;
  constexpr std::size_t kBlock = 4 * Width;
  Vector acc0{}, acc1{}, acc2{}, acc3{};
  std::size_t t = 0;
  for (; t + kBlock <= n; t += kBlock) {
    Vector a0, a1, a2, a3, b0, b1, b2, b3;
    std::memcpy(&a0, a + t, sizeof(Vector));
    std::memcpy(&a1, a + t + Width, sizeof(Vector));
    std::memcpy(&a2, a + t + 2 * Width, sizeof(Vector));
    std::memcpy(&a3, a + t + 3 * Width, sizeof(Vector));
    std::memcpy(&b0, b + t, sizeof(Vector));
    std::memcpy(&b1, b + t + Width, sizeof(Vector));
    std::memcpy(&b2, b + t + 2 * Width, sizeof(Vector));
    std::memcpy(&b3, b + t + 3 * Width, sizeof(Vector));
    const Vector d0 = b0 - a0, d1 = b1 - a1, d2 = b2 - a2, d3 = b3 - a3;
    acc0 += d0 * d0;
    acc1 += d1 * d1;
    acc2 += d2 * d2;
    acc3 += d3 * d3;
  }
  const Vector acc = (acc0 + acc1) + (acc2 + acc3);
  double sum = 0;
  for (int i = 0; i < Width; ++i) sum += acc[i];
  for (; t < n; ++t) {
    const double d = b[t] - a[t];
    sum += d * d;
  }
  return sum;
}

double SumSquaredDifferencesBaseline(const double* a, const double* b, std::size_t n) {
  return SumSquaredDifferencesBody<2>(a, b, n);
}

#if defined(__x86_64__) || defined(__i386__)
#define KORVANE_X86_DISPATCH 1
__attribute__((target("avx2,fma"))) double SumSquaredDifferencesAvx2(const double* a,
                                                                     const double* b,
                                                                     std::size_t n) {
  return SumSquaredDifferencesBody<4>(a, b, n);
}

__attribute__((target("avx512f"))) double SumSquaredDifferencesAvx512(const double* a,
                                                                      const double* b,
                                                                      std::size_t n) {
  return SumSquaredDifferencesBody<8>(a, b, n);
}
#endif

using SumSquaredDifferences = double (*)(const double*, const double*, std::size_t);

// The widest variant this processor runs, chosen once.
SumSquaredDifferences SelectSumSquaredDifferences() {
#ifdef KORVANE_X86_DISPATCH
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return SumSquaredDifferencesAvx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return SumSquaredDifferencesAvx2;
#endif
  return SumSquaredDifferencesBaseline;
}

}  // namespace

int VariogramMaxLag(int quoteCount) { return quoteCount > 0 ? quoteCount / 10 : 0; }

Result<TVariogram> ComputeVariogram(std::span<const double> quotes,
                                    TInterpretation interpretation, const Progress& progress) {
  if (quotes.size() < 2) return Error{std::string(load_messages::kTooShort)};
  if (Status valid = CheckQuotes(quotes); !valid) return Error{valid.error()};
  static const SumSquaredDifferences sumSquaredDifferences = SelectSumSquaredDifferences();

  TVariogram variogram;
  variogram.QuoteCount = static_cast<int>(quotes.size());
  variogram.MaxLag = VariogramMaxLag(variogram.QuoteCount);
  variogram.V.assign(static_cast<std::size_t>(variogram.MaxLag) + 1, 0.0);

  const std::vector<double> z = DeriveScaledSeries(quotes, interpretation);
  const std::size_t m = z.size();
  const std::size_t maxLag = static_cast<std::size_t>(variogram.MaxLag);
  for (std::size_t k = 1; k <= maxLag; ++k) {
    if (!ReportProgress(progress, static_cast<std::int64_t>(k - 1), variogram.MaxLag))
      return Stopped();
    // MaxLag <= M - 1 for Q >= 3, so every lag has at least one pair.
    variogram.V[k] = sumSquaredDifferences(z.data(), z.data() + k, m - k) /
                     static_cast<double>(m - k);
  }
  if (!ReportProgress(progress, variogram.MaxLag, variogram.MaxLag)) return Stopped();

  const double sumOfSquares = CentreSeries(z).SumOfSquares;
  variogram.Standardised = m >= 2 && sumOfSquares != 0;
  if (variogram.Standardised) {
    const double variance = sumOfSquares / static_cast<double>(m - 1);
    for (std::size_t k = 1; k <= maxLag; ++k) variogram.V[k] = 0.5 * variogram.V[k] / variance;
  }
  return variogram;
}

}  // namespace krv
