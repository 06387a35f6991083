#pragma once

// Quote series for the analysis tests and benchmarks: random walks from a seeded generator, the
// example files, and adversarial series the loader accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "analysis_series.h"

namespace krv::testing {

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

struct NamedQuotes {
  std::string name;
  std::vector<double> quotes;
};

// Series the loader accepts (20 to 49 999 values in (0, 1e15]) that push the arithmetic to its
// limits: returns beyond the double range, the smallest positive double, a level so high that
// moves are single units in the last place, series without variance under some interpretation.
inline std::vector<NamedQuotes> ExtremeQuotes() {
  std::vector<NamedQuotes> series;
  series.push_back({"jumps from 1e-300 to 1e15", JumpyQuotes(300, 5)});
  std::vector<double> alternating, logUniform, ulps, geometric, spike;
  for (int i = 0; i < 60; ++i)
    alternating.push_back(i % 2 == 0 ? std::numeric_limits<double>::denorm_min() : 1e15);
  std::mt19937_64 generator(9);
  std::uniform_real_distribution<double> exponent(-300, 15);
  for (int i = 0; i < 500; ++i) logUniform.push_back(std::pow(10.0, exponent(generator)));
  double level = 1e15;
  for (int i = 0; i < 200; ++i) ulps.push_back(level -= 0.125 * (generator() % 3));
  for (int i = 0; i < 30; ++i) geometric.push_back(std::ldexp(std::pow(3.0, i), -i));  // 1.5^i
  spike.assign(99, 1e-300);
  spike[50] = 1e15;
  series.push_back({"smallest double next to 1e15", alternating});
  series.push_back({"log-uniform over the whole range", logUniform});
  series.push_back({"moves of one unit in the last place at 1e15", ulps});
  series.push_back({"constant returns of 50 %", geometric});
  series.push_back({"one spike in tiny quotes", spike});
  series.push_back({"twenty equal quotes at 1e15", ConstantQuotes(20, 1e15)});
  series.push_back({"twenty quotes", RandomWalkQuotes(20, 10)});
  return series;
}

// Alternately `low` and `high`, starting low.
inline std::vector<double> AlternatingQuotes(int count, double low, double high) {
  std::vector<double> quotes;
  for (int i = 0; i < count; ++i) quotes.push_back(i % 2 == 0 ? low : high);
  return quotes;
}

// `count` quotes rising by one from `first`, or falling by one to it when `rising` is false.
inline std::vector<double> MonotoneQuotes(int count, double first, bool rising) {
  std::vector<double> quotes;
  for (int i = 0; i < count; ++i) quotes.push_back(first + (rising ? i : count - 1 - i));
  return quotes;
}

// Quotes that agree in their first 13 significant digits (1234.567890123) and differ only in the
// 14th and 15th, the last ones a data file keeps.
inline std::vector<double> ThirteenDigitQuotes(int count, unsigned seed) {
  std::mt19937_64 generator(seed);
  std::vector<double> quotes;
  for (int i = 0; i < count; ++i)
    quotes.push_back(1234.567890123 + static_cast<double>(generator() % 100) * 1e-11);
  return quotes;
}

// A random walk in which 1e-300 and 1e15 stand side by side every 50 quotes, in both orders.
inline std::vector<double> TinyBesideHugeQuotes(int count, unsigned seed) {
  std::vector<double> quotes = RandomWalkQuotes(count, seed);
  for (int i = 10; i + 1 < count; i += 50) {
    const bool tinyFirst = (i / 50) % 2 == 0;
    quotes[i] = tinyFirst ? 1e-300 : 1e15;
    quotes[i + 1] = tinyFirst ? 1e15 : 1e-300;
  }
  return quotes;
}

// The accepted data sets every analysis, chart and window must survive with finite numbers or a
// message: each holds 20 to 49 999 values (the longest the analyses are checked at here), every
// one in (0, 1e15].
inline std::vector<NamedQuotes> ExtremeDataSets() {
  return {{"constant", ConstantQuotes(500, 1234.5)},
          {"20 values", RandomWalkQuotes(MinValues, 20)},
          {"49 999 values", RandomWalkQuotes(49999, 49999)},
          {"1e-300 beside 1e15", TinyBesideHugeQuotes(300, 7)},
          {"alternating by a factor of 1e6", AlternatingQuotes(300, 1, 1e6)},
          {"monotone up", MonotoneQuotes(1000, 1, true)},
          {"monotone down", MonotoneQuotes(1000, 1, false)},
          {"equal to the 13th digit", ThirteenDigitQuotes(500, 13)}};
}

// Whether `text` holds a not-a-number or an infinity as FormatGeneral or a C++ or Qt stream
// writes it ("NAN", "nan", "INF", "-inf", "Infinity"), standing as a word of its own.
inline bool HasNonFiniteText(const std::string& text) {
  static const std::regex kNonFinite("(^|[^a-z])(nan|inf|infinity)([^a-z]|$)", std::regex::icase);
  return std::regex_search(text, kNonFinite);
}

// Every value finite.
inline bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace krv::testing
