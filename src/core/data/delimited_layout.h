#pragma once

// The layout of a delimited file, found in its look-ahead lines: delimiter, table start, header,
// decimal mark, date column and value columns; and the column a load names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/delimited_lines.h"
#include "core/result.h"

namespace krv::delimited {

// Names a column in a message: its header name, or its position from 1.
struct Columns {
  std::vector<std::string> names;  // header fields, as UTF-8; empty without a header
  int count = 0;

  std::string Label(int column) const {
    if (column < static_cast<int>(names.size()) && !names[column].empty()) return names[column];
    return std::to_string(column + 1);
  }
  std::string Name(int column) const {
    if (column < static_cast<int>(names.size()) && !names[column].empty()) return names[column];
    return "column " + std::to_string(column + 1);
  }
};

// `what` with the line and the column it stands at: "... (line 12, column Close)".
std::string At(std::string_view what, std::int64_t line, const Columns& columns, int column);

// A field's text for a message: quoted, at most 40 bytes.
std::string Quoted(std::string_view text);

// What the first lines tell of a delimited file.
struct Layout {
  char delimiter = 0;
  char decimalMark = '.';
  bool decimalMarkDecided = true;
  Columns columns;
  bool hasHeader = false;
  int dateColumn = -1;
  bool compactDates = false;                     // the date column is named: yyyymmdd is a date
  unsigned dateFormats = 0;                      // the date formats every sampled date allows
  int defaultColumn = -1;                        // -1: no column of values
  std::string defaultReason;
  std::vector<bool> valueColumns;
  std::size_t tableStart = 0;                    // the head line the table starts with
  std::size_t dataStart = 0;                     // the head line the data rows start with
  std::vector<std::vector<std::string>> sample;  // the first data rows' field texts
};

// The layout of a file from its look-ahead lines; `decimalMark`, when given, is the user's.
Result<Layout> DetectLayout(const std::vector<HeadLine>& head, std::optional<char> decimalMark);

// The column `column` names, as ParseDelimitedFile takes it.
Result<int> ResolveColumn(const Layout& layout, std::string_view column);

}  // namespace krv::delimited
