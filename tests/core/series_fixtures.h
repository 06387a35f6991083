#pragma once

// Quote series for the analysis tests and benchmarks: random walks from a seeded generator, the
// example files, and adversarial series the loader accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/data_file.h"

namespace krv::testing {

// A geometric random walk of `count` quotes from 1000 with daily returns of about `volatility`.
inline std::vector<double> RandomWalkQuotes(int count, unsigned seed, double volatility = 0.01) {
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> step(0.0, volatility);
  std::vector<double> quotes{1000.0};
  while (static_cast<int>(quotes.size()) < count) quotes.push_back(quotes.back() * std::exp(step(generator)));
  return quotes;
}

// The quotes of examples/<name>; none when the file does not load.
inline std::vector<double> ExampleQuotes(const std::string& name) {
  const Result<TDataSlot> slot = LoadDataFile(std::string(KORVANE_EXAMPLES_DIR) + "/" + name);
  return slot.ok() ? slot->Values : std::vector<double>{};
}

// Quotes with enormous jumps: a random walk in which every `every`-th quote is 1e-300 and the one
// after it 1e15 (so returns of about 1e315 overflow a double, and squared returns overflow long
// before), plus runs of equal quotes.
inline std::vector<double> JumpyQuotes(int count, unsigned seed, int every = 7) {
  std::vector<double> quotes = RandomWalkQuotes(count, seed);
  for (int i = 3; i + 1 < count; i += every) {
    quotes[i] = 1e-300;
    quotes[i + 1] = 1e15;
  }
  for (int i = count / 2; i < std::min(count, count / 2 + 5); ++i) quotes[i] = quotes[count / 2];
  return quotes;
}

// `count` equal quotes.
inline std::vector<double> ConstantQuotes(int count, double value = 0.1) {
  return std::vector<double>(static_cast<std::size_t>(count), value);
}

// Every value finite.
inline bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace krv::testing
