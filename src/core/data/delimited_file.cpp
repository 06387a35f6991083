/*
 * Turns delimited text into either a preview or a full data set. Both paths read the first lines
 * through a DecodedSource and a LineReader, and DetectLayout judges delimiter, columns and decimal
 * mark from that head alone. The preview stops there, while the full read replays the head's data
 * lines and then goes on with the same reader. Along the way a set of possible date orders, kept
 * as bits, is narrowed by each date accepted, and one order is settled only after the last row.
 * The full read refuses the whole file at the first bad row and names its line and column.
 */
#include "core/data/delimited_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "core/ascii_text.h"
#include "core/data/date_order.h"
#include "core/data/date_text.h"
#include "core/data/delimited_fields.h"
#include "core/data/delimited_layout.h"
#include "core/data/delimited_lines.h"
#include "core/data/delimited_row_order.h"
#include "core/data/series_memory.h"

namespace krv {

namespace {

using delimited::At;
using delimited::ColumnDates;
using delimited::Columns;
using delimited::DecideOrder;
using delimited::DecodedSource;
using delimited::DetectLayout;
using delimited::HeadLine;
using delimited::Layout;
using delimited::LineReader;
using delimited::LineTooLong;
using delimited::PutInTimeOrder;
using delimited::Quoted;
using delimited::ReadHead;
using delimited::ResolveColumn;
using delimited::RowDate;
using delimited::ShownText;

// The base name of a path.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// `text` cut to MaxTitleLength bytes, not inside a UTF-8 sequence.
std::string CutTitle(std::string text) {
  if (text.size() <= static_cast<std::size_t>(MaxTitleLength)) return text;
  // The byte at `end` is the first one dropped. While it is a continuation byte the cut would
  // split a character, so `end` moves back to that character's lead byte and the whole character
  // goes. A three-byte character starting one byte before the limit moves the cut back by one.
  std::size_t end = MaxTitleLength;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// The dates of the look-ahead's data rows in the date column, for the preview's reading; rows
// whose field is no date under `formats` are passed over.
ColumnDates HeadDates(const std::vector<HeadLine>& head, const Layout& layout, unsigned& formats) {
  // `formats` goes in as the orders allowed and comes out narrowed to those that fit every row
  // taken. From 7 (all orders), 03.04.1998 leaves 6 (day or month first) and 17.04.1998 then
  // leaves 2 (day first).
  ColumnDates dates;
  FieldSplitter splitter(layout.delimiter);
  for (std::size_t i = layout.dataStart; i < head.size(); ++i) {
    // Split must run first, since AllEmpty and FieldCount speak of the line split last.
    if (!splitter.Split(head[i].text) || splitter.AllEmpty() ||
        splitter.FieldCount() <= layout.dateColumn)
      continue;
    const DateReading reading = ReadDate(splitter.Text(layout.dateColumn), layout.compactDates);
    // Testing before narrowing keeps `formats` from ever becoming 0: a row that contradicts the
    // earlier ones is left out instead of emptying the set.
    if ((reading.partOrders & formats) == 0) continue;
    formats &= reading.partOrders;
    dates.Take(reading, head[i].number);
  }
  return dates;
}

}  // namespace

bool HasDelimitedFileName(std::string_view fileName) {
  if (fileName.size() < 4) return false;
  const std::string ending = AsciiLowered(fileName.substr(fileName.size() - 4));
  return ending == ".csv" || ending == ".tsv";
}

Result<DelimitedPreview> PreviewDelimitedFile(std::string_view bytes, int rowCount,
                                              std::optional<char> decimalMark,
                                              std::optional<unsigned> dateOrder) {
  const ByteSource raw = SourceOfBytes(bytes);
  DecodedSource source(raw);
  LineReader reader(source);
  std::vector<HeadLine> head;
  bool ended = false;
  if (const Status read = ReadHead(reader, head, ended); !read) return Error{read.error()};
  const Result<Layout> detected = DetectLayout(head, decimalMark);
  if (!detected) return Error{detected.error()};
  const Layout& layout = *detected;
  // No usable value column has two causes, told apart by the sample: no data rows at all, or rows
  // without a column of numbers.
  if (layout.defaultColumn < 0) {
    if (layout.sample.empty()) return Error{std::string(load_messages::kTooShort)};
    return Error{"No column of numbers in the file..."};
  }
  DelimitedPreview preview;
  for (int c = 0; c < layout.columns.count; ++c)
    preview.ColumnNames.push_back(layout.columns.Name(c));
  preview.HasHeader = layout.hasHeader;
  for (std::size_t i = 0; i < layout.tableStart; ++i)
    preview.LeadingLines.push_back(ShownText(head[i].text));
  // A negative `rowCount` is raised to 0 before the cast, which would otherwise turn it into a
  // huge unsigned number.
  const std::size_t rows = std::min<std::size_t>(layout.sample.size(),
                                                 static_cast<std::size_t>(std::max(rowCount, 0)));
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::string> fields;
    for (const std::string& field : layout.sample[r]) fields.push_back(ShownText(field));
    preview.Rows.push_back(std::move(fields));
  }
  preview.ValueColumns = layout.valueColumns;
  preview.DefaultColumn = layout.defaultColumn;
  preview.DefaultReason = layout.defaultReason;
  preview.DateColumn = layout.dateColumn;
  preview.DecimalMark = layout.decimalMark;
  preview.DecimalMarkDecided = layout.decimalMarkDecided;
  if (layout.dateColumn >= 0) {
    unsigned formats = layout.dateFormats == 0 ? kAllDateFormats : layout.dateFormats;
    // A requested order counts only if the layout allows it. Otherwise it is ignored here, and
    // DecideOrder below is given no request.
    if (dateOrder && (formats & *dateOrder)) formats = *dateOrder;
    const ColumnDates dates = HeadDates(head, layout, formats);
    preview.DateRows = static_cast<int>(dates.rows.size());
    const Result<DateOrderChoice> choice =
        DecideOrder(dates, formats, dateOrder && formats == *dateOrder ? dateOrder : std::nullopt);
    if (!choice) {
      // An undecided order does not fail the preview: the refusal is handed back with the names of
      // both readings, and the first, last and row dates stay unset.
      preview.DateRefusal = choice.error();
      preview.DateFormat = DateFormName(dates.sample, kDayFirst);
      preview.OtherDateFormat = DateFormName(dates.sample, kMonthFirst);
    } else if (!dates.rows.empty()) {
      preview.DateFormat = choice->Form;
      preview.DateFormatReason = choice->Reason;
      preview.OtherDateFormat = choice->OtherForm;
      if (preview.OtherDateFormat.empty() && dateOrder && (layout.dateFormats & kDayFirst) &&
          (layout.dateFormats & kMonthFirst))
        preview.OtherDateFormat =
            DateFormName(dates.sample, *dateOrder == kDayFirst ? kMonthFirst : kDayFirst);
      // Whether times are shown is settled for the column as a whole, so a date without a time
      // among timed ones appears as midnight.
      const auto shown = [&](const RowDate& row) {
        const CalendarDate date = DateOf(row.Reading(), choice->Format);
        return dates.hasTime ? FormatIsoDateTime(date, row.seconds) : FormatIsoDate(date);
      };
      // These are the ends of the look-ahead in file order, not the earliest and latest dates of
      // the whole file.
      preview.FirstDate = shown(dates.rows.front());
      preview.LastDate = shown(dates.rows.back());
      for (const std::vector<std::string>& row : preview.Rows) {
        const DateReading reading =
            layout.dateColumn < static_cast<int>(row.size())
                ? ReadDate(row[static_cast<std::size_t>(layout.dateColumn)], layout.compactDates)
                : DateReading{};
        // A row without a date under the chosen order still adds an empty string, which keeps
        // RowDates in step with Rows.
        preview.RowDates.push_back(
            (reading.partOrders & choice->Format) == 0 ? std::string()
            : dates.hasTime ? FormatIsoDateTime(DateOf(reading, choice->Format), reading.seconds)
                            : FormatIsoDate(DateOf(reading, choice->Format)));
      }
    }
  }
  return preview;
}

Result<DataSet> ParseDelimitedFile(std::string_view bytes, std::string_view fileName,
                                   std::string_view column, std::optional<char> decimalMark,
                                   std::optional<unsigned> dateOrder) {
  return ReadDelimitedFile(SourceOfBytes(bytes), bytes.size(), fileName, column, decimalMark,
                           dateOrder);
}

Result<DataSet> ReadDelimitedFile(const ByteSource& raw, std::size_t sizeHint,
                                  std::string_view fileName, std::string_view column,
                                  std::optional<char> decimalMark,
                                  std::optional<unsigned> dateOrder) {
  DecodedSource source(raw);
  LineReader reader(source);
  std::vector<HeadLine> head;
  bool ended = false;
  if (const Status read = ReadHead(reader, head, ended); !read) return Error{read.error()};
  const Result<Layout> detected = DetectLayout(head, decimalMark);
  if (!detected) return Error{detected.error()};
  const Layout& layout = *detected;
  if (layout.sample.empty()) return Error{std::string(load_messages::kTooShort)};
  const Result<int> chosen = ResolveColumn(layout, column);
  if (!chosen) return Error{chosen.error()};
  const int valueColumn = *chosen;
  const Columns& columns = layout.columns;
  // A date column chosen as the value column is not read as dates too; the values then stay in
  // file order.
  const int dateColumn = layout.dateColumn == valueColumn ? -1 : layout.dateColumn;

  DataSet dataSet;
  dataSet.Title = CutTitle(std::string(BaseName(fileName)) + ": " + columns.Name(valueColumn));
  dataSet.DecimalMark = layout.decimalMark;
  // Room for the rows the whole input holds at the density of the lines read ahead, and a
  // sixteenth more, so that the values of a file of even lines fill one array, allocated once.
  // Too large a guess is dropped; the arrays then grow as they fill (AppendToSeries).
  std::size_t headBytes = 0;
  for (const HeadLine& headLine : head) headBytes += headLine.text.size() + 1;
  // With 100 head lines of 2,000 bytes in all and a hint of 200,000, this expects 10,000 rows, and
  // the room below becomes 10,000 * 17 / 16 + 1024 = 11,649.
  const double expectedRows =
      static_cast<double>(head.size()) * static_cast<double>(sizeHint) /
      static_cast<double>(std::max<std::size_t>(headBytes, 1));
  // The second bound caps the guess at about one row per two bytes, as a row with a value needs at
  // least a digit and a line break.
  const auto room = static_cast<std::size_t>(
      std::min(expectedRows * 17 / 16 + 1024, static_cast<double>(sizeHint) / 2 + 16));
  (void)ReserveSeries(dataSet.Values, room);
  // The dates as read, ordered once all are known.
  ColumnDates dates;
  if (dateColumn >= 0) (void)ReserveSeries(dates.rows, dataSet.Values.capacity());
  // When memory cannot hold the values (or their dates), the rest of the input is only counted
  // and checked, so that the refusal names the whole length.
  bool outOfMemory = false;
  // Counted in 64 bits because counting goes on after storing has stopped, possibly past what the
  // int in DataSet can hold.
  std::int64_t count = 0;
  unsigned formats = layout.dateFormats == 0 ? kAllDateFormats : layout.dateFormats;
  // Unlike in the preview, a requested order replaces the detected set, so every row must be a
  // date under it or the file is refused.
  if (dateOrder) formats = *dateOrder;
  // The last column a row must reach.
  const int neededFields = std::max(valueColumn, dateColumn) + 1;

  FieldSplitter splitter(layout.delimiter);
  std::size_t headIndex = layout.dataStart;
  std::string_view line;
  for (;;) {
    std::int64_t lineNumber = 0;
    if (headIndex < head.size()) {
      line = head[headIndex].text;
      lineNumber = head[headIndex].number;
      ++headIndex;
    } else {
      // `ended` means that the look-ahead already reached the end of the input, so the reader is
      // not asked again.
      if (ended) break;
      const LineReader::Step step = reader.Next(line);
      if (step == LineReader::Step::kEnd) break;
      if (step == LineReader::Step::kReadError) return Error{reader.readError()};
      lineNumber = reader.number();
      if (step == LineReader::Step::kTooLong) return Error{LineTooLong(lineNumber)};
      if (line.empty()) continue;
    }
    // On failure the unclosed field is the last one split off, hence the column index FieldCount()
    // - 1.
    if (!splitter.Split(line)) {
      return Error{At("Unclosed quote...", lineNumber, columns, splitter.FieldCount() - 1)};
    }
    const int fieldCount = splitter.FieldCount();
    // With five columns, dates in column 0 and values in column 1, rows of two to four fields
    // pass, while rows of one or six are refused unless all their fields are empty.
    if (fieldCount != columns.count) {
      // A row may end early, before the columns that are read; it may not run long.
      if (fieldCount > columns.count || fieldCount < neededFields) {
        if (splitter.AllEmpty()) continue;
        return Error{At("Row of " + std::to_string(fieldCount) + " fields where " +
                            std::to_string(columns.count) + " are expected...",
                        lineNumber, columns, std::min(fieldCount, columns.count))};
      }
    }
    const std::string_view valueText = splitter.Text(valueColumn);
    const bool missing = IsMissingValue(valueText);
    // A row of nothing but delimiters is passed over before the date check and is not counted in
    // SkippedRows.
    if (missing && splitter.AllEmpty()) continue;
    DateReading date;
    // The date is checked before a missing value is skipped, so such a row must still hold a valid
    // date and still helps to settle the order: "17.02.1998" beside "NA" rules out month first.
    if (dateColumn >= 0) {
      const std::string_view dateText = splitter.Text(dateColumn);
      date = ReadDate(dateText, layout.compactDates);
      if ((formats & date.partOrders) == 0) {
        // The order is named only when the text is a date that the requested order does not fit,
        // not when it is no date at all.
        const std::string under =
            dateOrder && date.partOrders != 0 ? " under " + DateFormName(date, *dateOrder) : "";
        return Error{At("Not a date" + under + ": " + Quoted(dateText) + "...", lineNumber,
                        columns, dateColumn)};
      }
      formats &= date.partOrders;
    }
    if (missing) {
      ++dataSet.SkippedRows;
      continue;
    }
    const std::optional<double> value = ReadValue(valueText, layout.decimalMark);
    if (!value) {
      return Error{
          At("Not a number: " + Quoted(valueText) + "...", lineNumber, columns, valueColumn)};
    }
    ++count;
    if (count > std::numeric_limits<int>::max()) outOfMemory = true;
    if (!outOfMemory) {
      // A value and its date are stored together. If either fails, both arrays are dropped, so
      // they never differ in length.
      outOfMemory = !AppendToSeries(dataSet.Values, *value) ||
                    (dateColumn >= 0 && !dates.Take(date, lineNumber));
      if (outOfMemory) {
        // Assigning a new vector gives the memory back, which clear() would not do.
        dataSet.Values = std::vector<double>();
        dates.rows = std::vector<RowDate>();
      }
    }
    if (const auto fault = QuoteFault(*value))
      return Error{At(*fault, lineNumber, columns, valueColumn)};
  }
  if (count < MinValues) {
    return Error{std::string(load_messages::kTooShort) + " (column " + columns.Label(valueColumn) +
                 ": " + std::to_string(count) + " values, " +
                 std::to_string(dataSet.SkippedRows) + " missing)"};
  }
  if (outOfMemory)
    return Error{SeriesMemoryMessage(count, static_cast<double>(count) * sizeof(double))};
  // The cast cannot overflow: a count beyond the int range has set `outOfMemory` and returned
  // above.
  dataSet.Count = static_cast<int>(count);
  if (dateColumn >= 0) {
    // This has to wait for the end of the loop, because any row, even the last, may still narrow
    // `formats`.
    if (const Status ordered = PutInTimeOrder(layout, dates, formats, dateOrder, dataSet); !ordered)
      return Error{ordered.error()};
  }
  return dataSet;
}

}  // namespace krv
