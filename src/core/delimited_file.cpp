#include "core/delimited_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/date_text.h"
#include "core/delimited_fields.h"

namespace krv {

namespace {

constexpr int kMaxLineBytes = 4096;
constexpr int kSampleRows = 100;                       // rows that decide the layout
constexpr int kDelimiterLines = 30;                    // lines that decide the delimiter
constexpr char kDelimiters[] = {'\t', ';', ',', '|'};  // in order of preference

// The lines of the input one by one, with their numbers from 1; empty lines are passed over.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") position_ = 3;
  }

  enum class Step { kLine, kEnd, kTooLong };

  // The next line that is not empty, without its line end.
  Step Next(std::string_view& line) {
    while (position_ < bytes_.size()) {
      ++number_;
      const char* start = bytes_.data() + position_;
      const void* found = std::memchr(start, '\n', bytes_.size() - position_);
      const std::size_t length =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - start)
                : bytes_.size() - position_;
      position_ += length + (found ? 1 : 0);
      line = std::string_view(start, length);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > static_cast<std::size_t>(kMaxLineBytes)) return Step::kTooLong;
      if (!line.empty()) return Step::kLine;
    }
    reachedEnd_ = true;
    return Step::kEnd;
  }

  // Whether Next has come to the end of the bytes.
  bool reachedEnd() const { return reachedEnd_; }

  int number() const { return number_; }
  std::size_t position() const { return position_; }
  void Restart(std::size_t position, int number) {
    position_ = position;
    number_ = number;
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  int number_ = 0;
  bool reachedEnd_ = false;
};

constexpr std::size_t kBlockBytes = 1 << 16;

// The lines of a file read block by block, from where a LineCursor over its first bytes left
// off: the same lines with the same numbers, the buffer never holding much more than a block and
// a line.
class LineStream {
 public:
  // `buffer` holds the first bytes read from `source`, all of them when `ended`; the lines start
  // at `position`, after line `number`.
  LineStream(const ByteSource& source, std::string buffer, std::size_t filled, bool ended,
             std::size_t position, int number)
      : source_(source),
        buffer_(std::move(buffer)),
        filled_(filled),
        position_(position),
        number_(number),
        ended_(ended) {}

  enum class Step { kLine, kEnd, kTooLong, kReadError };

  Step Next(std::string_view& line) {
    for (;;) {
      const char* start = buffer_.data() + position_;
      const std::size_t available = filled_ - position_;
      const void* found = std::memchr(start, '\n', available);
      // A line whose end has not been read yet, and that may still turn out short enough.
      if (!found && !ended_ && available <= static_cast<std::size_t>(kMaxLineBytes) + 1) {
        if (!Refill()) return Step::kReadError;
        continue;
      }
      if (!found && available == 0) return Step::kEnd;
      ++number_;
      if (!found && !ended_) return Step::kTooLong;
      const std::size_t length =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
      position_ += length + (found ? 1 : 0);
      line = std::string_view(start, length);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > static_cast<std::size_t>(kMaxLineBytes)) return Step::kTooLong;
      if (!line.empty()) return Step::kLine;
    }
  }

  int number() const { return number_; }
  const std::string& readError() const { return readError_; }

 private:
  // Drops the lines read and appends the next block; false on a read error.
  bool Refill() {
    std::copy(buffer_.data() + position_, buffer_.data() + filled_, buffer_.data());
    filled_ -= position_;
    position_ = 0;
    if (buffer_.size() < filled_ + kBlockBytes) buffer_.resize(filled_ + kBlockBytes);
    const Result<std::size_t> n = source_(std::span<char>(buffer_.data() + filled_, kBlockBytes));
    if (!n) {
      readError_ = n.error();
      return false;
    }
    filled_ += *n;
    ended_ = *n == 0;
    return true;
  }

  const ByteSource& source_;
  std::string buffer_;
  std::size_t filled_;  // the bytes of buffer_ read
  std::size_t position_;
  int number_;
  bool ended_;
  std::string readError_;
};

std::string LineTooLong(int line) {
  return "Line longer than " + std::to_string(kMaxLineBytes) + " bytes... (line " +
         std::to_string(line) + ")";
}

// The number of `delimiter` bytes outside quotes in `line`.
int CountDelimiters(std::string_view line, char delimiter) {
  int count = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == delimiter && !quoted)
      ++count;
  }
  return count;
}

// The delimiter that splits the most of `lines` into as many fields as the first, ties going to
// the earlier in kDelimiters; 0 when none splits the first line.
char DetectDelimiter(const std::vector<std::string_view>& lines) {
  char best = 0;
  int bestAgreeing = 0;
  for (char delimiter : kDelimiters) {
    const int first = CountDelimiters(lines.front(), delimiter);
    if (first == 0) continue;
    const int agreeing = static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](auto line) {
      return CountDelimiters(line, delimiter) == first;
    }));
    if (agreeing > bestAgreeing) {
      best = delimiter;
      bestAgreeing = agreeing;
    }
  }
  return best;
}

// Names a column in a message: its header name, or its position from 1.
struct Columns {
  std::vector<std::string> names;  // header fields; empty without a header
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

std::string At(std::string_view what, int line, const Columns& columns, int column) {
  return std::string(what) + " (line " + std::to_string(line) + ", column " +
         columns.Label(column) + ")";
}

// A field's text for a message: quoted, at most 40 bytes.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text.substr(0, 40));
  quoted.append(text.size() > 40 ? "...\"" : "\"");
  return quoted;
}

// A header name folded for comparison: ASCII letters in lower case, blanks, ".", "_" and "-"
// left out.
std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == ' ' || c == '.' || c == '_' || c == '-') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

bool IsAdjustedCloseName(std::string_view name) {
  const std::string folded = Folded(name);
  return folded == "adjclose" || folded == "adjustedclose";
}

bool IsCloseName(std::string_view name) {
  const std::string folded = Folded(name);
  for (std::string_view known : {"close", "closingprice", "closeprice", "schluss", "schlusskurs",
                                 "cl\xC3\xB4ture", "cloture"})
    if (folded == known) return true;
  return false;
}

// What the first lines tell of a delimited file.
struct Layout {
  char delimiter = 0;
  char decimalMark = '.';
  Columns columns;
  bool hasHeader = false;
  int dateColumn = -1;
  unsigned dateFormats = 0;                      // the date formats every sampled date allows
  int defaultColumn = -1;                        // -1: no column of numbers
  std::size_t dataPosition = 0;                  // where the line after the header starts
  int dataLineNumber = 0;                        // the number of the line before it
  std::vector<std::vector<std::string>> sample;  // the first data rows' field texts
};

// Whether a field's text reads as something a data row holds: a number, a date or a missing
// value.
bool IsDataText(std::string_view text) {
  return text.empty() || IsMissingValue(text) || ReadValue(text, '.') || ReadValue(text, ',') ||
         ReadDate(text).formats != 0;
}

// Whether the first of `lines`, split into `first`, is a header: some of its fields are text
// (neither numbers, dates nor missing values), and either all are, or the column of one of them
// holds data in the lines below. A first row with a column of names (tickers, say) under no
// header is thus read as data.
bool IsHeader(const std::vector<std::string>& first, const std::vector<std::string_view>& lines,
              FieldSplitter& splitter) {
  std::vector<int> textColumns;
  for (int c = 0; c < static_cast<int>(first.size()); ++c)
    if (!IsDataText(first[c])) textColumns.push_back(c);
  if (textColumns.empty()) return false;
  if (textColumns.size() == first.size() || lines.size() < 2) return true;
  for (std::size_t i = 1; i < std::min<std::size_t>(lines.size(), 6); ++i) {
    if (!splitter.Split(lines[i])) continue;
    for (int c : textColumns) {
      if (c < splitter.FieldCount() && !splitter.Text(c).empty() && IsDataText(splitter.Text(c)))
        return true;
    }
  }
  return false;
}

// Which decimal mark the numbers of the sample's columns other than `dateColumn` use.
char DetectDecimalMark(const Layout& layout) {
  int commaVotes = 0;
  int pointVotes = 0;
  for (const auto& row : layout.sample) {
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      if (c == layout.dateColumn) continue;
      switch (DecimalMarkOf(row[c])) {
        case DecimalMarkEvidence::kComma:
          ++commaVotes;
          break;
        case DecimalMarkEvidence::kPoint:
          ++pointVotes;
          break;
        case DecimalMarkEvidence::kNone:
          break;
      }
    }
  }
  if (commaVotes != pointVotes) return commaVotes > pointVotes ? ',' : '.';
  return layout.delimiter == ';' ? ',' : '.';
}

// The first column of whose sampled fields more than half read as dates, and the formats the
// dates allow. A stray bad date is thus reported where it stands rather than hiding the column.
void DetectDateColumn(Layout& layout) {
  for (int c = 0; c < layout.columns.count; ++c) {
    unsigned formats = kAllDateFormats;
    int dates = 0;
    int others = 0;
    for (const auto& row : layout.sample) {
      if (c >= static_cast<int>(row.size()) || row[c].empty()) continue;
      const unsigned allowed = ReadDate(row[c]).formats;
      if (allowed == 0) {
        ++others;
        continue;
      }
      ++dates;
      if ((formats & allowed) != 0) formats &= allowed;
    }
    if (dates > others) {
      layout.dateColumn = c;
      layout.dateFormats = formats;
      return;
    }
  }
}

// The adjusted close, the close, else the last column whose sampled fields are numbers or
// missing values, one at least a number; else the last such column without any number.
int DetectDefaultColumn(const Layout& layout) {
  const auto& names = layout.columns.names;
  for (int c = 0; c < static_cast<int>(names.size()); ++c)
    if (c != layout.dateColumn && IsAdjustedCloseName(names[c])) return c;
  for (int c = 0; c < static_cast<int>(names.size()); ++c)
    if (c != layout.dateColumn && IsCloseName(names[c])) return c;
  int withoutText = -1;
  for (int c = layout.columns.count - 1; c >= 0; --c) {
    if (c == layout.dateColumn) continue;
    bool text = false;
    bool number = false;
    for (const auto& row : layout.sample) {
      if (c >= static_cast<int>(row.size()) || IsMissingValue(row[c])) continue;
      if (ReadValue(row[c], layout.decimalMark))
        number = true;
      else
        text = true;
    }
    if (text || layout.sample.empty()) continue;
    if (number) return c;
    if (withoutText < 0) withoutText = c;
  }
  return withoutText;
}

// The layout of a file from its first bytes. `reachedEnd` tells whether it read all of them, so
// that a caller with more bytes to come knows to try again with more.
Result<Layout> DetectLayout(std::string_view bytes, int sampleRows, bool& reachedEnd) {
  Layout layout;
  LineCursor cursor(bytes);
  struct Note {
    const LineCursor& cursor;
    bool& reachedEnd;
    ~Note() { reachedEnd = cursor.reachedEnd(); }
  } note{cursor, reachedEnd};
  std::string_view line;
  std::vector<std::string_view> lines;
  while (static_cast<int>(lines.size()) < kDelimiterLines) {
    const LineCursor::Step step = cursor.Next(line);
    if (step == LineCursor::Step::kTooLong) return Error{LineTooLong(cursor.number())};
    if (step == LineCursor::Step::kEnd) break;
    if (lines.empty()) {
      layout.dataPosition = cursor.position();
      layout.dataLineNumber = cursor.number();
    }
    lines.push_back(line);
  }
  if (lines.empty()) return Error{std::string(load_messages::kTooShort)};
  layout.delimiter = DetectDelimiter(lines);

  FieldSplitter splitter(layout.delimiter);
  if (!splitter.Split(lines.front())) {
    return Error{"Unclosed quote... (line " + std::to_string(layout.dataLineNumber) + ")"};
  }
  const std::vector<std::string> first = splitter.Texts();
  layout.columns.count = static_cast<int>(first.size());
  layout.hasHeader = IsHeader(first, lines, splitter);
  if (layout.hasHeader) {
    layout.columns.names = first;
  } else {
    // The first line is a data row: the rows start with it (after a byte-order mark).
    layout.dataPosition = LineCursor(bytes).position();
    layout.dataLineNumber = 0;
  }

  cursor.Restart(layout.dataPosition, layout.dataLineNumber);
  while (static_cast<int>(layout.sample.size()) < sampleRows) {
    const LineCursor::Step step = cursor.Next(line);
    if (step == LineCursor::Step::kTooLong) return Error{LineTooLong(cursor.number())};
    if (step == LineCursor::Step::kEnd) break;
    if (!splitter.Split(line) || splitter.AllEmpty()) continue;
    layout.sample.push_back(splitter.Texts());
  }
  DetectDateColumn(layout);
  layout.decimalMark = DetectDecimalMark(layout);
  layout.defaultColumn = DetectDefaultColumn(layout);
  return layout;
}

// The column `column` names, as ParseDelimitedFile takes it.
Result<int> ResolveColumn(const Layout& layout, std::string_view column) {
  if (column.empty()) {
    if (layout.defaultColumn < 0) return Error{"No column of numbers in the file..."};
    return layout.defaultColumn;
  }
  const auto& names = layout.columns.names;
  if (column.find_first_not_of("0123456789") == std::string_view::npos && column.size() <= 6) {
    const int position = std::stoi(std::string(column));
    if (position >= 1 && position <= layout.columns.count) return position - 1;
  }
  for (int c = 0; c < static_cast<int>(names.size()); ++c)
    if (names[c] == column) return c;
  for (int c = 0; c < static_cast<int>(names.size()); ++c)
    if (Folded(names[c]) == Folded(column) && !Folded(column).empty()) return c;
  std::string known;
  for (int c = 0; c < layout.columns.count; ++c) known += (c ? ", " : "") + layout.columns.Name(c);
  return Error{"No column " + Quoted(column) + " in the file; its columns are " + known};
}

// The base name of a path.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// `text` cut to MaxTitleLength bytes, not inside a UTF-8 sequence.
std::string CutTitle(std::string text) {
  if (text.size() <= static_cast<std::size_t>(MaxTitleLength)) return text;
  std::size_t end = MaxTitleLength;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// A kept row's date as read, and the line it stands on, in 12 bytes.
struct RowDate {
  std::int16_t year;
  std::uint8_t first;
  std::uint8_t second;
  std::int32_t seconds;
  std::int32_t line;

  static RowDate Of(const DateReading& reading, int line) {
    return {static_cast<std::int16_t>(reading.year), static_cast<std::uint8_t>(reading.first),
            static_cast<std::uint8_t>(reading.second), reading.seconds, line};
  }
  DateReading Reading() const {
    DateReading reading;
    reading.year = year;
    reading.first = first;
    reading.second = second;
    reading.seconds = seconds;
    return reading;
  }
};

// Which way a column of dates runs, taken one date at a time: the way of most steps between
// neighbours, and the line of the first step the other way.
class DirectionTracker {
 public:
  void Take(std::int64_t key, int line) {
    if (taken_++ > 0) {
      if (key > previous_ && up_++ == 0) firstUpLine_ = line;
      if (key < previous_ && down_++ == 0) firstDownLine_ = line;
    }
    previous_ = key;
  }
  bool Descending() const { return down_ > up_; }
  // The line of the first step against the way of most steps; 0 when none goes against it.
  int AgainstLine() const {
    if (Descending()) return up_ > 0 ? firstUpLine_ : 0;
    return down_ > 0 ? firstDownLine_ : 0;
  }

 private:
  std::int64_t previous_ = 0;
  std::size_t taken_ = 0, up_ = 0, down_ = 0;
  int firstUpLine_ = 0, firstDownLine_ = 0;
};

DirectionTracker DirectionOf(const std::vector<RowDate>& rows, unsigned format) {
  DirectionTracker direction;
  for (const RowDate& row : rows) direction.Take(SortKey(row.Reading(), format), row.line);
  return direction;
}

// Puts the values and their dates in time order: refuses dates that do not keep one direction,
// and reverses a series that runs newest first.
Status PutInTimeOrder(const Layout& layout, const DirectionTracker& direction, DataSet& slot) {
  if (direction.AgainstLine() != 0) {
    return Error{At("Dates neither ascending nor descending...", direction.AgainstLine(),
                    layout.columns, layout.dateColumn)};
  }
  if (direction.Descending()) {
    std::reverse(slot.Values.begin(), slot.Values.end());
    std::reverse(slot.Dates.begin(), slot.Dates.end());
    slot.Reversed = true;
  }
  return Success();
}

// The dates of `rows` under the one order of their parts the column allows: day or month first,
// when both fit every date, is the one under which the dates keep one direction, else day first
// in files with the continental habits of `layout` or dates written with points. Then puts the
// values in time order.
Status OrderByAmbiguousDates(const Layout& layout, const std::vector<RowDate>& rows,
                             unsigned formats, char separator, DataSet& slot) {
  const bool dayFirstPreferred =
      layout.delimiter == ';' || layout.decimalMark == ',' || separator == '.';
  const unsigned preferred = dayFirstPreferred ? kDayFirst : kMonthFirst;
  const unsigned other = dayFirstPreferred ? kMonthFirst : kDayFirst;
  unsigned format = formats & preferred ? preferred : other;
  DirectionTracker direction = DirectionOf(rows, format);
  if (direction.AgainstLine() != 0 && format != other && (formats & other)) {
    const DirectionTracker otherDirection = DirectionOf(rows, other);
    if (otherDirection.AgainstLine() == 0) {
      format = other;
      direction = otherDirection;
    }
  }
  slot.Dates.reserve(rows.size());
  for (const RowDate& row : rows) slot.Dates.push_back(DateOf(row.Reading(), format));
  return PutInTimeOrder(layout, direction, slot);
}

}  // namespace

bool HasDelimitedFileName(std::string_view fileName) {
  if (fileName.size() < 4) return false;
  std::string ending(fileName.substr(fileName.size() - 4));
  for (char& c : ending) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return ending == ".csv" || ending == ".tsv";
}

Result<DelimitedPreview> PreviewDelimitedFile(std::string_view bytes, int rowCount) {
  bool reachedEnd = false;
  const Result<Layout> detected = DetectLayout(bytes, std::max(rowCount, kSampleRows), reachedEnd);
  if (!detected) return Error{detected.error()};
  const Layout& layout = *detected;
  if (layout.defaultColumn < 0) {
    if (layout.sample.empty()) return Error{std::string(load_messages::kTooShort)};
    return Error{"No column of numbers in the file..."};
  }
  DelimitedPreview preview;
  for (int c = 0; c < layout.columns.count; ++c)
    preview.ColumnNames.push_back(layout.columns.Name(c));
  preview.HasHeader = layout.hasHeader;
  preview.Rows.assign(layout.sample.begin(),
                      layout.sample.begin() +
                          std::min<std::size_t>(layout.sample.size(),
                                                static_cast<std::size_t>(std::max(rowCount, 0))));
  preview.DefaultColumn = layout.defaultColumn;
  preview.DateColumn = layout.dateColumn;
  return preview;
}

Result<DataSet> ParseDelimitedFile(std::string_view bytes, std::string_view fileName,
                                   std::string_view column) {
  std::size_t offset = 0;
  const ByteSource source = [&](std::span<char> buffer) -> Result<std::size_t> {
    const std::size_t n = std::min(buffer.size(), bytes.size() - offset);
    std::copy_n(bytes.data() + offset, n, buffer.data());
    offset += n;
    return n;
  };
  return ReadDelimitedFile(source, bytes.size(), fileName, column);
}

Result<DataSet> ReadDelimitedFile(const ByteSource& source, std::size_t sizeHint,
                                  std::string_view fileName, std::string_view column) {
  // The first bytes, enough to find the layout in: the lines up to the last line end read, and
  // a line already too long after it. More are read while the layout needs more lines.
  std::string head;
  std::size_t filled = 0;
  bool ended = false;
  std::optional<Layout> found;
  for (std::size_t wanted = kBlockBytes;; wanted *= 2) {
    while (filled < wanted && !ended) {
      if (head.size() < filled + kBlockBytes)
        head.resize(std::max(2 * head.size(), filled + kBlockBytes));
      const Result<std::size_t> n = source(std::span<char>(head.data() + filled, kBlockBytes));
      if (!n) return Error{n.error()};
      filled += *n;
      ended = *n == 0;
    }
    std::string_view view(head.data(), filled);
    if (!ended) {
      const std::size_t lastLineEnd = view.rfind('\n');
      const std::size_t tail =
          lastLineEnd == std::string_view::npos ? filled : filled - lastLineEnd - 1;
      if (tail <= static_cast<std::size_t>(kMaxLineBytes) + 1) view.remove_suffix(tail);
    }
    bool reachedEnd = false;
    Result<Layout> detected = DetectLayout(view, kSampleRows, reachedEnd);
    if (ended || !reachedEnd) {
      if (!detected) return Error{detected.error()};
      found = std::move(detected).value();
      break;
    }
  }
  const Layout& layout = *found;
  if (layout.sample.empty()) return Error{std::string(load_messages::kTooShort)};
  const Result<int> chosen = ResolveColumn(layout, column);
  if (!chosen) return Error{chosen.error()};
  const int valueColumn = *chosen;
  const Columns& columns = layout.columns;
  const int dateColumn = layout.dateColumn == valueColumn ? -1 : layout.dateColumn;

  DataSet slot;
  slot.Title = CutTitle(std::string(BaseName(fileName)) + ": " + columns.Name(valueColumn));
  slot.Values.reserve(std::min<std::size_t>(sizeHint / 8 + 16, MaxValues));
  // The date column's parts in the one order the first rows allow, year first, or else the
  // dates as read, ordered once all are known.
  const bool yearFirst = layout.dateFormats == kYearFirst;
  DirectionTracker direction;
  std::vector<RowDate> dates;
  if (dateColumn >= 0 && yearFirst) slot.Dates.reserve(slot.Values.capacity());
  if (dateColumn >= 0 && !yearFirst) dates.reserve(slot.Values.capacity());
  unsigned formats = layout.dateFormats;
  char separator = 0;  // between the parts of the first kept date

  LineStream lines(source, std::move(head), filled, ended, layout.dataPosition,
                   layout.dataLineNumber);
  FieldSplitter splitter(layout.delimiter);
  std::string_view line;
  for (;;) {
    const LineStream::Step step = lines.Next(line);
    if (step == LineStream::Step::kEnd) break;
    if (step == LineStream::Step::kReadError) return Error{lines.readError()};
    const int lineNumber = lines.number();
    if (step == LineStream::Step::kTooLong) return Error{LineTooLong(lineNumber)};
    if (!splitter.Split(line)) {
      return Error{At("Unclosed quote...", lineNumber, columns, splitter.FieldCount() - 1)};
    }
    const int fieldCount = splitter.FieldCount();
    if (fieldCount != columns.count) {
      if (splitter.AllEmpty()) continue;
      return Error{At("Row of " + std::to_string(fieldCount) + " fields where " +
                          std::to_string(columns.count) + " are expected...",
                      lineNumber, columns, std::min(fieldCount, columns.count))};
    }
    const std::string_view valueText = splitter.Text(valueColumn);
    const bool missing = IsMissingValue(valueText);
    if (missing && splitter.AllEmpty()) continue;
    DateReading date;
    if (dateColumn >= 0) {
      const std::string_view dateText = splitter.Text(dateColumn);
      date = ReadDate(dateText);
      if ((formats & date.formats) == 0) {
        return Error{
            At("Not a date: " + Quoted(dateText) + "...", lineNumber, columns, dateColumn)};
      }
      formats &= date.formats;
    }
    if (missing) {
      ++slot.SkippedRows;
      continue;
    }
    const std::optional<double> value = ReadValue(valueText, layout.decimalMark);
    if (!value) {
      return Error{
          At("Not a number: " + Quoted(valueText) + "...", lineNumber, columns, valueColumn)};
    }
    slot.Values.push_back(*value);
    ++slot.Count;
    if (dateColumn >= 0 && yearFirst) {
      // The usual yyyy-mm-dd: dates and their direction are taken as they come.
      direction.Take(SortKey(date, kYearFirst), lineNumber);
      slot.Dates.push_back(DateOf(date, kYearFirst));
    } else if (dateColumn >= 0) {
      if (dates.empty()) separator = date.separator;
      dates.push_back(RowDate::Of(date, lineNumber));
    }
    using namespace load_messages;
    if (*value > 1e15) return Error{At(kTooLarge, lineNumber, columns, valueColumn)};
    if (*value == 0) return Error{At(kZero, lineNumber, columns, valueColumn)};
    if (*value < 0) return Error{At(kNegative, lineNumber, columns, valueColumn)};
    if (slot.Count == MaxValues) return Error{At(kTooLong, lineNumber, columns, valueColumn)};
  }
  if (slot.Count < MinValues) {
    return Error{std::string(load_messages::kTooShort) + " (column " + columns.Label(valueColumn) +
                 ": " + std::to_string(slot.Count) + " values, " +
                 std::to_string(slot.SkippedRows) + " missing)"};
  }
  if (dateColumn >= 0) {
    const Status ordered = yearFirst
                               ? PutInTimeOrder(layout, direction, slot)
                               : OrderByAmbiguousDates(layout, dates, formats, separator, slot);
    if (!ordered) return Error{ordered.error()};
  }
  return slot;
}

}  // namespace krv
