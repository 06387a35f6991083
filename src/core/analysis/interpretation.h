#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace krv {

// How an analysis reads the quotes: the item index of a window's "Data interpretation" group.
enum class Interpretation { Quote = 0, Return = 1, SquaredReturn = 2, AbsoluteReturn = 3 };

// The simple relative return (to - from) / from of one step, formed in the precision Real
// (double, or long double where a return may leave the double range: a jump from 1e-300 to 1e15);
// 0 when `from` is 0, where no return exists (a loaded data set never holds a zero quote). Every
// analysis forms its returns through this function.
template <class Real>
Real SimpleReturn(double from, double to) {
  if (from == 0) return Real(0);
  return (static_cast<Real>(to) - static_cast<Real>(from)) / static_cast<Real>(from);
}

// Simple relative returns r_i = SimpleReturn(q_{i-1}, q_i), i = 1 .. n-1, in the precision Real;
// element 0 holds r_1. Fewer than two quotes give an empty series.
template <class Real = double>
std::vector<Real> ComputeReturns(std::span<const double> quotes) {
  std::vector<Real> returns;
  if (quotes.size() < 2) return returns;
  returns.reserve(quotes.size() - 1);
  for (std::size_t i = 1; i < quotes.size(); ++i)
    returns.push_back(SimpleReturn<Real>(quotes[i - 1], quotes[i]));
  return returns;
}

// The series the returns graph of a data set draws: 0 for the first quote, then the logarithmic
// return ln(q_i / q_{i-1}) for i = 1 .. n-1 (n points), finite for every pair of quotes in
// (0, 1e15].
std::vector<double> LogReturnSeries(std::span<const double> quotes);

// The derived series s_1 .. s_{n-1} of n quotes (element 0 holds s_1): q_i, r_i, r_i^2 or |r_i|.
// The first quote has no return and is not an element, even under the quote interpretation.
// `returns` are the quotes' returns as ComputeReturns gives them.
std::vector<double> DeriveSeries(std::span<const double> quotes, std::span<const double> returns,
                                 Interpretation interpretation);

// DeriveSeries(quotes, ComputeReturns(quotes), interpretation), built in one array of n - 1
// values (the returns are interpreted where they are computed), so a series of ten million quotes
// needs no second array of returns.
std::vector<double> DeriveSeries(std::span<const double> quotes, Interpretation interpretation);

// The element of one return under a return interpretation (the return itself for Quote); the
// extended-precision derivations call it with long double returns.
template <class Real>
Real InterpretReturn(Real r, Interpretation interpretation) {
  switch (interpretation) {
    case Interpretation::SquaredReturn: return r * r;
    case Interpretation::AbsoluteReturn: return std::fabs(r);
    default: return r;
  }
}

// The command-line names "quote", "return", "squared", "absolute"; nothing for other text.
std::optional<Interpretation> ParseInterpretation(std::string_view name);

}  // namespace krv
