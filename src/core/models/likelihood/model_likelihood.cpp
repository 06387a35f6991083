#include "core/models/likelihood/model_likelihood.h"

#include "core/analysis/interpretation.h"

namespace krv {

std::vector<double> SimpleReturns(std::span<const double> quotes) {
  std::vector<double> returns;
  if (quotes.size() < 2) return returns;
  returns.reserve(quotes.size() - 1);
  for (std::size_t t = 1; t < quotes.size(); ++t) {
    returns.push_back(SimpleReturn<double>(quotes[t - 1], quotes[t]));
  }
  return returns;
}

}  // namespace krv
