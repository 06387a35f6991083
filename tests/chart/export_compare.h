#pragma once

// Compares two rendered exports line by line after rounding every number to 9 significant
// digits: the check that a fast computation writes the same file as its plain transcription.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/number_format.h"

namespace krv::testing {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Equal after rounding to 9 significant digits; values within 1e-12 of zero count as zero, and
// two values astride a rounding boundary count as equal when they differ by at most 1e-9.
inline bool SameToNineDigits(const std::string& a, const std::string& b) {
  const double x = ReadNumber(a), y = ReadNumber(b);
  if (std::fabs(x) < 1e-12 && std::fabs(y) < 1e-12) return true;
  char rx[32], ry[32];
  std::snprintf(rx, sizeof rx, "%.9g", x);
  std::snprintf(ry, sizeof ry, "%.9g", y);
  return std::string(rx) == ry || std::fabs(x - y) <= 1e-9 * std::fabs(y);
}

inline void ExpectSameExport(const std::string& actual, const std::string& expected) {
  const std::vector<std::string> a = Lines(actual), e = Lines(expected);
  ASSERT_EQ(a.size(), e.size());
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a[0], e[0]);  // the header
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::vector<std::string> wa = Words(a[i]), we = Words(e[i]);
    ASSERT_EQ(wa.size(), we.size()) << "line " << i << ": " << a[i] << " | " << e[i];
    for (std::size_t k = 0; k < wa.size(); ++k)
      EXPECT_TRUE(SameToNineDigits(wa[k], we[k])) << "line " << i << ": " << a[i] << " | " << e[i];
  }
}

}  // namespace krv::testing
