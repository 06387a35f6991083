#pragma once

#include <cstddef>
#include <string_view>

namespace krv {

// The bytes at the start of a data file that tell which reader reads it.
inline constexpr std::size_t kFileKindBytes = 64 * 1024;

// Whether the data file `fileName`, whose first bytes (up to kFileKindBytes) are `start`, is a
// delimited file (delimited_file.h) rather than one of the input format: its name ends in ".csv"
// or ".tsv" in any case, it starts with a UTF-16 byte-order mark, or, under any other name, its
// first lines are not a valid start of the input format and are a table of two columns or more
// under a header, whose first data rows have as many fields as the header.
bool IsDelimitedDataFile(std::string_view fileName, std::string_view start);

}  // namespace krv
