#pragma once

// Delimited files for the reader's tests: the sample files and a generated table.

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/data/calendar_date.h"

namespace krv {

inline std::string DataFile(const std::string& name) {
  return std::string(KORVANE_TEST_DATA_DIR) + "/delimited/" + name;
}

inline std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of `rows` rows "2024-01-02,<value>" under the header "Date,Close", the dates rising by
// a day each row; `change(row, line)` may rewrite a row, given its index and text.
inline std::string Csv(int rows,
                       const std::function<std::string(int, std::string)>& change = nullptr,
                       const std::string& header = "Date,Close") {
  std::string text = header + "\n";
  for (int i = 0; i < rows; ++i) {
    const CalendarDate date{2000 + i / 336, 1 + i / 28 % 12, 1 + i % 28};
    std::string row =
        FormatIsoDate(date) + "," + std::to_string(100 + i % 50) + "." + std::to_string(i % 10);
    if (change) row = change(i, row);
    text += row + "\n";
  }
  return text;
}

}  // namespace krv
