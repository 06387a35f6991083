#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace krv {

// How an analysis reads the quotes: the item index of a window's "Data interpretation" group.
enum class TInterpretation { Quote = 0, Return = 1, SquaredReturn = 2, AbsoluteReturn = 3 };

// Simple relative returns r_i = (q_i - q_{i-1}) / q_{i-1}, i = 1 .. n-1; element 0 holds r_1.
// Fewer than two quotes give an empty series.
std::vector<double> ComputeReturns(std::span<const double> quotes);

// The derived series s_1 .. s_{n-1} of n quotes (element 0 holds s_1): q_i, r_i, r_i^2 or |r_i|.
// The first quote has no return and is not an element, even under the quote interpretation.
// `returns` are the quotes' returns as ComputeReturns gives them.
std::vector<double> DeriveSeries(std::span<const double> quotes, std::span<const double> returns,
                                 TInterpretation interpretation);

// The element of one return under a return interpretation (the return itself for Quote); the
// extended-precision derivations call it with long double returns.
template <class Real>
Real InterpretReturn(Real r, TInterpretation interpretation) {
  switch (interpretation) {
    case TInterpretation::SquaredReturn: return r * r;
    case TInterpretation::AbsoluteReturn: return std::fabs(r);
    default: return r;
  }
}

// The command-line names "quote", "return", "squared", "absolute"; nothing for other text.
std::optional<TInterpretation> ParseInterpretation(std::string_view name);

}  // namespace krv
