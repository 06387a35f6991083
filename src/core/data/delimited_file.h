#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/data_file.h"
#include "core/result.h"

namespace krv {

// Delimited files: quotes as data providers, central banks, statistics offices and spreadsheets
// export them. Lines before the table (titles, "#" comments, "key: value" or "key,value"
// metadata), a header line (optional), then one row per line of fields split by a delimiter; one
// column holds the values, one may hold dates. Everything about the layout is found in the file's
// first lines (at most kLookAheadLines lines or kLookAheadBytes bytes), the rest is streamed:
// - the encoding: UTF-8, with or without a byte-order mark, or UTF-16 (LE or BE) with a
//   byte-order mark, converted; header names that are not UTF-8 are shown as Latin-1;
// - line ends: LF, CR LF or a lone CR;
// - the delimiter: tab, semicolon, comma or vertical bar, whichever splits the most lines into
//   the same number of fields (in that order of preference); none for a file of one column;
// - quoting: a field may be enclosed in double quotes, inside which the delimiter is text and ""
//   is one quote; a quoted field does not run past the end of its line;
// - the table: it starts at the first line (not a "#" comment) followed by data rows of its
//   number of fields; the lines before it are passed over;
// - the header: the table's first line is a header unless each of its fields reads as a number,
//   a date or a missing value;
// - the decimal mark: "." or ",", the other being a thousands separator ("1,234.50",
//   "1.234,50"); decided by the numbers of the first rows; where they leave it open, a "." is a
//   decimal mark ("83.905"), and so is a "," in a file split by semicolons;
// - the date column: the first column named as a date (IsDateColumnName) or whose first fields
//   mostly read as dates (ReadDate).
// Empty lines and rows of empty fields are passed over.

// How far into a file its layout is looked for.
inline constexpr int kLookAheadLines = 400;
inline constexpr std::size_t kLookAheadBytes = 256 * 1024;

// Whether `fileName` ends in ".csv" or ".tsv", in any case.
bool HasDelimitedFileName(std::string_view fileName);

// What a delimited file shows before it is loaded, for the user to choose its value column.
struct DelimitedPreview {
  std::vector<std::string> ColumnNames;  // the header's fields, or "column 1", "column 2", ...
  bool HasHeader = false;
  std::vector<std::string> LeadingLines;       // the lines before the table, as text
  std::vector<std::vector<std::string>> Rows;  // the first data rows, fields without quotes
  std::vector<bool> ValueColumns;  // by column: whether it can hold the values (not the date
                                   // column, no text among its first fields)
  int DefaultColumn = 0;           // from 0: the column loaded when none is named
  std::string DefaultReason;       // why: "named as a close", "the last column of numbers", ...
  int DateColumn = -1;             // from 0, -1 when the file has no date column
  char DecimalMark = '.';          // the decimal mark the values are read with
  bool DecimalMarkDecided = true;  // false when the numbers left it open (the decimal reading)
  // The date column's reading over the rows of the look-ahead (DecideDateOrder): its writing,
  // why, the other day-month order when both fit, the first and last date ("yyyy-mm-dd", with
  // "hh:mm" when the file gives times), or the reason the order cannot be decided.
  std::string DateFormat;
  std::string DateFormatReason;
  std::string OtherDateFormat;
  std::string FirstDate, LastDate;
  int DateRows = 0;  // the rows the reading looked at
  std::string DateRefusal;
  std::vector<std::string> RowDates;  // by row of Rows: its date as read, "" for none
};

// The layout of the delimited file `bytes` (its start is enough) and its first `rowCount` data
// rows, the values read with `decimalMark` when given. Fails only when no column could be loaded
// (an empty file, no column of numbers) or a line is longer than 4096 bytes, with
// ParseDelimitedFile's message.
// `dateOrder`, when given, is the user's order of day and month (kDayFirst, kMonthFirst).
Result<DelimitedPreview> PreviewDelimitedFile(std::string_view bytes, int rowCount,
                                              std::optional<char> decimalMark = std::nullopt,
                                              std::optional<unsigned> dateOrder = std::nullopt);

// Reads the values of one column of the delimited file `bytes`, whose name is `fileName`.
// `column` names the column: a whole number from 1 to the number of columns is its position,
// other text a header name (exact, else ignoring case); empty picks the default: the first column
// named as an adjusted close, else as a close (also in other languages), else as a price or value
// ("Price", "Last", "Value", "OBS_VALUE", "Settle", "Rate", "PX_LAST", ...), else the last column
// of numbers; a column named as a volume, turnover, open interest, count or change is never the
// default. `decimalMark`, when given, overrides the file's. Rows whose value is missing (empty,
// "null", "NA", "N/A", "NaN" or ".", in any case) are left out and counted in SkippedRows; a row
// that ends before a column that is neither the date nor the value column is read as it is. A
// value must be a number in (0, 1e15], at least 20 of them and as many as memory allows (else
// the refusal of ParseDataFile, naming the length); each refusal gives the input
// format's message with the line and the column added ("One of data is ZERO... (line 12, column
// Close)"). A row with more fields than the header or without the value or date column, a date
// that is no date, a value that is text, an unclosed quote or a line longer than 4096 bytes is
// refused the same way. The order of day and month is `dateOrder` when given, else decided by
// DecideDateOrder over every kept row (its writing and reason in DateFormat and
// DateFormatReason); a time of day in any date fills TimesOfDay. Dates that descend are put in
// time order (Reversed); dates that neither ascend nor descend (equal neighbours allowed) are
// refused at the first line out of order, the direction being that of most steps. The title is
// the file's base name and the column's name ("prices.csv: Adj Close") cut to 99 characters.
// The result's FileName is empty.
Result<DataSet> ParseDelimitedFile(std::string_view bytes, std::string_view fileName,
                                   std::string_view column,
                                   std::optional<char> decimalMark = std::nullopt,
                                   std::optional<unsigned> dateOrder = std::nullopt);

// Reads the delimited file whose bytes `source` delivers as ParseDelimitedFile reads them,
// keeping no more than the look-ahead and a block of them at a time. A read error ends the load
// with the source's message. `sizeHint`, the expected number of bytes, sizes the value array once.
Result<DataSet> ReadDelimitedFile(const ByteSource& source, std::size_t sizeHint,
                                  std::string_view fileName, std::string_view column,
                                  std::optional<char> decimalMark = std::nullopt,
                                  std::optional<unsigned> dateOrder = std::nullopt);

}  // namespace krv
