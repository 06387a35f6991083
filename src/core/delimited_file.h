#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/data_file.h"
#include "core/result.h"

namespace krv {

// Delimited files: quotes as data providers, central banks and spreadsheets export them. A header
// line (optional), then one row per line of fields split by a delimiter; one column holds the
// values, one may hold dates. Everything about the layout is found in the file itself:
// - the delimiter: tab, semicolon, comma or vertical bar, whichever splits the first lines into
//   the same number of fields (in that order of preference); none for a file of one column;
// - quoting: a field may be enclosed in double quotes, inside which the delimiter is text and ""
//   is one quote; a quoted field does not run past the end of its line;
// - the header: the first line is a header unless each of its fields reads as a number, a date
//   or a missing value;
// - the decimal mark: "." or ",", the other being a thousands separator ("1,234.50",
//   "1.234,50"); decided by the numbers of the first rows, "," when they leave it open and the
//   delimiter is a semicolon;
// - the date column: the first column of whose fields in the first rows most read as dates, written
//   yyyy-mm-dd, dd.mm.yyyy, dd/mm/yyyy, mm/dd/yyyy (with "-", "/" or "." between the parts), a
//   time of day (hh:mm or hh:mm:ss after a blank or "T") allowed after the day.
// A UTF-8 byte-order mark at the start is dropped; lines end in LF or CR LF; empty lines and rows
// of empty fields are passed over.

// Whether `fileName` ends in ".csv" or ".tsv", in any case.
bool HasDelimitedFileName(std::string_view fileName);

// What a delimited file shows before it is loaded, for the user to choose its value column.
struct DelimitedPreview {
  std::vector<std::string> ColumnNames;  // the header's fields, or "column 1", "column 2", ...
  bool HasHeader = false;
  std::vector<std::vector<std::string>> Rows;  // the first data rows, fields without quotes
  int DefaultColumn = 0;                       // from 0: the column loaded when none is named
  int DateColumn = -1;                         // from 0, -1 when the file has no date column
};

// The layout of the delimited file `bytes` and its first `rowCount` data rows. Fails only when no
// column could be loaded (an empty file, no column of numbers) or a line is longer than 4096
// bytes, with ParseDelimitedFile's message.
Result<DelimitedPreview> PreviewDelimitedFile(std::string_view bytes, int rowCount);

// Reads the values of one column of the delimited file `bytes`, whose name is `fileName`.
// `column` names the column: a whole number from 1 to the number of columns is its position,
// other text a header name (exact, else ignoring case); empty picks the default, the adjusted
// close when the header has one, else the close, else the last column whose fields are numbers.
// Rows whose value is missing (empty, "null", "NA", "N/A", "NaN" or ".", in any case) are left
// out and counted in SkippedRows. A value must be a number in (0, 1e15], 20 to 49 999 of them;
// each refusal gives the input format's message with the line and the column added
// ("One of data is ZERO... (line 12, column Close)"). A row with more or fewer fields than the
// header, a date that is no date, a value that is text, an unclosed quote or a line longer than
// 4096 bytes is refused the same way. Dates that descend are put in time order (Reversed);
// dates that neither ascend nor descend (equal neighbours allowed) are refused at the first line
// out of order, the direction being that of most steps. The title is
// the file's base name and the column's name ("prices.csv: Adj Close") cut to 99 characters.
// The result's FileName is empty.
Result<DataSet> ParseDelimitedFile(std::string_view bytes, std::string_view fileName,
                                   std::string_view column);

// Reads the delimited file whose bytes `source` delivers as ParseDelimitedFile reads them,
// keeping no more than about a block of them at a time. A read error ends the load with the
// source's message. `sizeHint`, the expected number of bytes, sizes the value array once.
Result<DataSet> ReadDelimitedFile(const ByteSource& source, std::size_t sizeHint,
                                  std::string_view fileName, std::string_view column);

}  // namespace krv
