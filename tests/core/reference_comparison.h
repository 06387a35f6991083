#pragma once

// How the fast analyses are held against their plain transcriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/number_format.h"

namespace krv::testing {

// |fast - reference| within 1e-9 relative, or 1e-12 absolute near zero.
inline bool CloseToReference(double fast, double reference) {
  return std::fabs(fast - reference) <= std::max(1e-9 * std::fabs(reference), 1e-12);
}

// Checks two arrays element by element with CloseToReference.
inline void ExpectCloseToReference(const std::vector<double>& fast,
                                   const std::vector<double>& reference) {
  ASSERT_EQ(fast.size(), reference.size());
  int failures = 0;
  for (std::size_t i = 0; i < fast.size() && failures < 5; ++i)
    if (!CloseToReference(fast[i], reference[i])) {
      ADD_FAILURE() << "at " << i << ": fast " << fast[i] << ", reference " << reference[i];
      ++failures;
    }
}

// The lines of an export's text (CR LF line ends) and the numbers of one data line.
inline std::vector<std::string> ExportLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}
inline std::vector<double> ExportFields(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> fields;
  for (std::string word; in >> word;) fields.push_back(ReadNumber(word));
  return fields;
}

}  // namespace krv::testing
