#pragma once

// Series of quotes for the analysis tests and benchmarks: seeded random walks, patterns built
// from chosen returns, and the example data files.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/data/data_file.h"

namespace krv::testing {

// A geometric random walk of `count` quotes from `start` with daily returns of about `volatility`.
inline std::vector<double> RandomWalkQuotes(int count, std::uint64_t seed, double start = 100,
                                            double volatility = 0.01) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal(0.0, volatility);
  std::vector<double> quotes{start};
  while (static_cast<int>(quotes.size()) < count)
    quotes.push_back(quotes.back() * (1 + normal(engine)));
  return quotes;
}

// Quotes from 100 whose returns are `returns` in order (count = returns + 1).
inline std::vector<double> QuotesWithReturns(const std::vector<double>& returns) {
  std::vector<double> quotes{100};
  for (double r : returns) quotes.push_back(quotes.back() * (1 + r));
  return quotes;
}

// The first `count` quotes of an example data file (examples/dax.txt, examples/cac.txt), all of
// them when count is 0.
inline std::vector<double> ExampleQuotes(const std::string& name, int count = 0) {
  std::vector<double> values =
      LoadDataFile(std::string(KORVANE_EXAMPLES_DIR) + "/" + name).value().Values;
  if (count > 0 && count < static_cast<int>(values.size())) values.resize(count);
  return values;
}

}  // namespace krv::testing
