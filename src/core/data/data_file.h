#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/calendar_date.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv {

// The fewest values a data set holds; the most are what memory allows (series_memory.h).
inline constexpr int MinValues = 20;
inline constexpr int MaxTitleLength = 99;
// The longest first line, in bytes before its line end, that a data file may have; only its
// first MaxTitleLength characters are kept.
inline constexpr int MaxTitleLineBytes = 4096;

// One loaded series of quotes. After a successful load Count >= MinValues (and within int),
// Values holds Count entries and every value v satisfies 0 < v <= 1e15.
// The last four fields come only from a delimited file (delimited_file.h); a file in the input
// format leaves them empty, zero, false and 0.
struct DataSet {
  std::string Title;            // the file's first line, cut to 99 characters
  std::vector<double> Values;   // the quotes in time order (file order for the input format)
  int Count = 0;
  std::string FileName;         // the file the data came from
  std::vector<CalendarDate> Dates;  // the date of each value when the file has a date column
  // The time of day of each value, in seconds after midnight, when the date column gives times
  // of day; empty otherwise. Dates and times together order the rows and pair two series.
  std::vector<std::int32_t> TimesOfDay;
  std::int64_t SkippedRows = 0;     // rows left out because their value was missing
  bool Reversed = false;            // the file listed the newest row first
  char DecimalMark = 0;             // the decimal mark the values were read with ("." or ",")
  std::string DateFormat;           // how the dates were read ("dd/mm/yyyy"), empty without dates
  std::string DateFormatReason;     // why day and month were taken in that order
};

// How LoadDataFile reads a file.
struct LoadOptions {
  // The value column of a delimited file as the user names it: a position from 1 or a header
  // name (delimited_file.h). Given, even empty, it makes any file a delimited one; an empty text
  // picks the default column.
  std::optional<std::string> Column;
  // The decimal mark of a delimited file's numbers, "." or ","; nothing lets the file decide.
  std::optional<char> DecimalMark;
  // The order of day and month in a delimited file's dates, as ParseDateFormat reads it
  // ("dd/mm/yyyy", "mm/dd/yyyy"); nothing lets the dates decide (DecideDateOrder).
  std::optional<std::string> DateFormat;
};

// The messages of a refused input file, character for character as the user reads them.
namespace load_messages {
inline constexpr std::string_view kTooShort = "Unsufficient lenght of data...";
inline constexpr std::string_view kBadSymbol = "Non mathematical symbol...";
inline constexpr std::string_view kLineTooLong = "Some lines longer than 100...";
inline constexpr std::string_view kTooLarge = "One of data is too large (>1e+15)...";
inline constexpr std::string_view kZero = "One of data is ZERO...";
inline constexpr std::string_view kNegative = "One of data is negative...";
inline constexpr std::string_view kTitleTooLong = "The title line is longer than 4096 bytes...";
}  // namespace load_messages

// Why a quote read from a data file cannot be one: too large (a NaN counts as too large), zero or
// negative, checked in that order; nothing for a value with 0 < v <= 1e15. Every reader of
// values checks them with it.
inline std::optional<std::string_view> QuoteFault(double value) {
  if (!(value <= 1e15)) return load_messages::kTooLarge;
  if (value == 0) return load_messages::kZero;
  if (value < 0) return load_messages::kNegative;
  return std::nullopt;
}

// Parses the bytes of an input data file: a title line, then one positive number per line.
// A line ends at a line feed (LF), at a carriage return (CR) or at the pair CR LF, which is one
// line end, as in a delimited file: "1\r2\n" holds the lines 1 and 2. Byte 26 ends the input;
// empty value lines are skipped; value lines may hold only digits, ".", "-", "E", "e", blank and
// tab, must be shorter than 100 bytes counting their line end (one byte, CR LF included), and
// are read by their leading number (ReadNumber). The title line may not exceed
// MaxTitleLineBytes (kTitleTooLong), so no line is read without a bound. Bytes after the last
// line end are ignored. The first fault ends the parse with its message; a refusal of a line
// adds the line's number, the title being line 1: "Non mathematical symbol... (line 17)". A file
// holds as many values as memory allows: one whose values memory cannot hold is read to its end
// and refused with SeriesMemoryMessage (series_memory.h), which names its length. The result's
// FileName is empty.
Result<DataSet> ParseDataFile(std::string_view bytes);

// The bytes of a data file, delivered block by block: fills the start of `buffer` and returns
// how many bytes it wrote, 0 at the end of the input, or an Error when reading failed.
using ByteSource = std::function<Result<std::size_t>(std::span<char> buffer)>;

// Fills `buffer` from `source` until it is full or the input ends; returns how many bytes it
// wrote, or the source's error.
Result<std::size_t> FillFromSource(const ByteSource& source, std::span<char> buffer);

// A source that delivers `bytes`, which must outlive it, from their start.
ByteSource SourceOfBytes(std::string_view bytes);

// Parses the bytes `source` delivers as ParseDataFile parses them, reading only as far as the
// parse needs. A read error ends the load with the source's message, however much was read
// before it. `sizeHint`, the expected number of bytes, sizes the value array once.
Result<DataSet> ReadDataFile(const ByteSource& source, std::size_t sizeHint);

// Reads the data file `fileName`: a delimited file (ParseDelimitedFile) when `options` names a
// column, a decimal mark or a date format, or when IsDelimitedDataFile tells so by its name or
// first bytes; otherwise the input format (ParseDataFile). An unknown date format is refused
// (ParseDateFormat). A file that cannot be
// opened fails with the system's reason ("Cannot open missing.csv: No such file or directory");
// an empty file is empty input. Only a regular file is read: a directory, device, FIFO or socket is refused before
// any byte is read, with a message naming the file and what it is. A read error part-way is a
// failure naming the file and the system's reason, never the end of the data. The result's
// FileName is `fileName`, the file's name as the system's bytes (any bytes but NUL, UTF-8 or not).
// `progress` hears the bytes read so far against the file's size, once the file is open and then
// after every further MiB read (done may pass total for a file that grows); false stops the
// load with Stopped().
Result<DataSet> LoadDataFile(const std::string& fileName, const LoadOptions& options = {},
                             const Progress& progress = {});

// The whole content of the data file `fileName`, under the rules of LoadDataFile: a file that
// cannot be opened fails with the system's reason, anything but a regular file is refused, a
// read error is a failure.
Result<std::string> ReadDataFileBytes(const std::string& fileName);

// The first bytes of the data file `fileName`, at most `limit` of them, under the rules of
// ReadDataFileBytes: what a preview of a large file reads.
Result<std::string> ReadDataFileStart(const std::string& fileName, std::size_t limit);

// The input format for `values` under `title`: the title line, then one value per line in the
// general number format, every line ended by CR LF. The title is cut before its first line feed,
// carriage return or byte 26 and to MaxTitleLength characters, so that the file loads back with the
// same title.
std::string FormatDataFile(std::string_view title, std::span<const double> values);

// Writes FormatDataFile(title, values) to `fileName` atomically.
Status SaveDataFile(const std::string& fileName, std::string_view title,
                    std::span<const double> values);

}  // namespace krv
