#include "core/data/delimited_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "core/ascii_text.h"
#include "core/data/date_order.h"
#include "core/data/date_text.h"
#include "core/data/delimited_fields.h"
#include "core/data/series_memory.h"

namespace krv {

namespace {

constexpr int kMaxLineBytes = 4096;
constexpr int kSampleRows = 100;                       // rows that decide the layout
constexpr char kDelimiters[] = {'\t', ';', ',', '|'};  // in order of preference
constexpr std::size_t kBlockBytes = 1 << 16;

// The text of a file whose bytes `raw` delivers, as UTF-8: a UTF-8 byte-order mark is dropped,
// UTF-16 (LE or BE, told by its byte-order mark) converted; other bytes pass as they are.
class DecodedSource {
 public:
  explicit DecodedSource(const ByteSource& raw) : raw_(raw) {}

  Result<std::size_t> Read(std::span<char> buffer) {
    if (!started_) {
      started_ = true;
      if (const Status begun = Begin(); !begun) return Error{begun.error()};
    }
    if (encoding_ == Encoding::kUtf8) {
      if (pendingOffset_ < pending_.size()) return TakePending(buffer);
      return raw_(buffer);
    }
    while (pendingOffset_ == pending_.size() && !ended_) {
      pending_.clear();
      pendingOffset_ = 0;
      std::string block(kBlockBytes, '\0');
      const Result<std::size_t> n = raw_(std::span<char>(block.data(), block.size()));
      if (!n) return Error{n.error()};
      if (*n == 0) {
        ended_ = true;
        if (oddByte_ || highSurrogate_) Append(0xFFFD);
      }
      block.resize(*n);
      Convert(block);
    }
    return TakePending(buffer);
  }

 private:
  enum class Encoding { kUtf8, kUtf16Le, kUtf16Be };

  // Reads the first bytes and tells the encoding by the byte-order mark.
  Status Begin() {
    std::string start(3, '\0');
    const Result<std::size_t> filled = FillFromSource(raw_, start);
    if (!filled) return Error{filled.error()};
    start.resize(*filled);
    if (start.rfind("\xEF\xBB\xBF", 0) == 0) {
      start.erase(0, 3);
    } else if (start.rfind("\xFF\xFE", 0) == 0 || start.rfind("\xFE\xFF", 0) == 0) {
      encoding_ = start[0] == '\xFF' ? Encoding::kUtf16Le : Encoding::kUtf16Be;
      start.erase(0, 2);
      pending_.clear();
      Convert(start);
      return Success();
    }
    pending_ = std::move(start);
    return Success();
  }

  std::size_t TakePending(std::span<char> buffer) {
    const std::size_t n = std::min(buffer.size(), pending_.size() - pendingOffset_);
    std::copy_n(pending_.data() + pendingOffset_, n, buffer.data());
    pendingOffset_ += n;
    return n;
  }

  void Convert(std::string_view bytes) {
    std::size_t i = 0;
    if (oddByte_ && !bytes.empty()) {
      TakeUnit(*oddByte_, bytes[0]);
      oddByte_.reset();
      i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) TakeUnit(bytes[i], bytes[i + 1]);
    if (i < bytes.size()) oddByte_ = bytes[i];
  }

  void TakeUnit(char a, char b) {
    const unsigned lo = static_cast<unsigned char>(encoding_ == Encoding::kUtf16Le ? a : b);
    const unsigned hi = static_cast<unsigned char>(encoding_ == Encoding::kUtf16Le ? b : a);
    const unsigned unit = hi << 8 | lo;
    if (highSurrogate_) {
      const unsigned high = highSurrogate_;
      highSurrogate_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        Append(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        return;
      }
      Append(0xFFFD);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Append(0xFFFD);
    } else {
      Append(unit);
    }
  }

  void Append(unsigned code) {
    if (code < 0x80) {
      pending_ += static_cast<char>(code);
    } else if (code < 0x800) {
      pending_ += static_cast<char>(0xC0 | code >> 6);
      pending_ += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      pending_ += static_cast<char>(0xE0 | code >> 12);
      pending_ += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      pending_ += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      pending_ += static_cast<char>(0xF0 | code >> 18);
      pending_ += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      pending_ += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      pending_ += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  const ByteSource& raw_;
  Encoding encoding_ = Encoding::kUtf8;
  bool started_ = false;
  bool ended_ = false;
  std::string pending_;  // text converted or read ahead, not yet delivered
  std::size_t pendingOffset_ = 0;
  std::optional<char> oddByte_;
  unsigned highSurrogate_ = 0;
};

// The lines of a text, read block by block: each line without its end, empty lines included,
// numbered from 1. Lines end as the first line end of the text does: in LF or CR LF (a carriage
// return before the line feed is dropped), or in a lone CR (a line feed right after one is
// passed over). The buffer never holds much more than a block and a line; a line longer than
// kMaxLineBytes is not read further.
class LineReader {
 public:
  explicit LineReader(DecodedSource& source) : source_(source) {}

  enum class Step { kLine, kEnd, kTooLong, kReadError };

  Step Next(std::string_view& line) {
    for (;;) {
      const char* start = buffer_.data() + position_;
      std::size_t available = filled_ - position_;
      if (skipLineFeed_ && available > 0) {
        skipLineFeed_ = false;
        if (*start == '\n') {
          ++start, ++position_, --available;
        }
      }
      if (available == 0 && ended_) return Step::kEnd;
      // Only a window of the longest line and its end is looked at.
      const std::size_t window = std::min(available, static_cast<std::size_t>(kMaxLineBytes) + 2);
      if (ends_ == Ends::kUnknown && !FindLineEnds(start, window)) {
        if (!ended_ && available <= static_cast<std::size_t>(kMaxLineBytes) + 1) {
          if (!Refill()) return Step::kReadError;
          continue;
        }
      }
      const char endByte = ends_ == Ends::kCarriageReturn ? '\r' : '\n';
      const char* found = static_cast<const char*>(std::memchr(start, endByte, window));
      std::size_t length = 0;
      std::size_t next = 0;
      if (found) {
        length = static_cast<std::size_t>(found - start);
        next = length + 1;
        if (ends_ == Ends::kCarriageReturn) {
          skipLineFeed_ = true;
        } else if (length > 0 && found[-1] == '\r') {
          --length;
        }
      } else if (!ended_ && available <= static_cast<std::size_t>(kMaxLineBytes) + 1) {
        // A line whose end has not been read yet, and that may still turn out short enough.
        if (!Refill()) return Step::kReadError;
        continue;
      } else {
        length = available;
        next = available;
      }
      ++number_;
      if (length > static_cast<std::size_t>(kMaxLineBytes)) return Step::kTooLong;
      position_ += next;
      line = std::string_view(start, length);
      return Step::kLine;
    }
  }

  std::int64_t number() const { return number_; }
  const std::string& readError() const { return readError_; }

 private:
  // Drops the lines read and appends the next block; false on a read error.
  bool Refill() {
    std::copy(buffer_.data() + position_, buffer_.data() + filled_, buffer_.data());
    filled_ -= position_;
    position_ = 0;
    if (buffer_.size() < filled_ + kBlockBytes) buffer_.resize(filled_ + kBlockBytes);
    const Result<std::size_t> n =
        source_.Read(std::span<char>(buffer_.data() + filled_, kBlockBytes));
    if (!n) {
      readError_ = n.error();
      return false;
    }
    filled_ += *n;
    ended_ = *n == 0;
    return true;
  }

  // Tells the line ends by the first one in [start, start + window): false when there is none
  // (yet). A CR that is the window's last byte waits for the byte after it.
  bool FindLineEnds(const char* start, std::size_t window) {
    const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', window));
    const std::size_t searched = lineFeed ? static_cast<std::size_t>(lineFeed - start) : window;
    const char* carriageReturn = static_cast<const char*>(std::memchr(start, '\r', searched));
    if (carriageReturn && carriageReturn + 1 == start + window && !lineFeed && !ended_) return false;
    if (carriageReturn && carriageReturn + 1 != lineFeed) {
      ends_ = Ends::kCarriageReturn;
      return true;
    }
    if (lineFeed) {
      ends_ = Ends::kLineFeed;
      return true;
    }
    return false;
  }

  enum class Ends { kUnknown, kLineFeed, kCarriageReturn };

  DecodedSource& source_;
  std::string buffer_;
  std::size_t filled_ = 0;  // the bytes of buffer_ read
  std::size_t position_ = 0;
  std::int64_t number_ = 0;
  bool ended_ = false;
  Ends ends_ = Ends::kUnknown;
  bool skipLineFeed_ = false;  // a lone CR ended the last line: a line feed after it is no line
  std::string readError_;
};

// A line of the look-ahead, kept while the rest of the file streams.
struct HeadLine {
  std::string text;
  std::int64_t number = 0;
};

// The first lines of a file, at most kLookAheadLines that are not empty and about
// kLookAheadBytes; a line too long or a read error ends the file's reading with its message.
Status ReadHead(LineReader& reader, std::vector<HeadLine>& head, bool& ended);

std::string LineTooLong(std::int64_t line) {
  return "Line longer than " + std::to_string(kMaxLineBytes) + " bytes... (line " +
         std::to_string(line) + ")";
}

Status ReadHead(LineReader& reader, std::vector<HeadLine>& head, bool& ended) {
  std::size_t bytes = 0;
  int lines = 0;
  ended = false;
  std::string_view line;
  while (lines < kLookAheadLines && bytes < kLookAheadBytes) {
    const LineReader::Step step = reader.Next(line);
    if (step == LineReader::Step::kEnd) {
      ended = true;
      break;
    }
    if (step == LineReader::Step::kReadError) return Error{reader.readError()};
    if (step == LineReader::Step::kTooLong) return Error{LineTooLong(reader.number())};
    if (line.empty()) continue;
    head.push_back({std::string(line), reader.number()});
    bytes += line.size() + 1;
    ++lines;
  }
  return Success();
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

bool IsCommentLine(std::string_view line) { return TrimBlanks(line).starts_with('#'); }

// The delimiter that splits the most of the first lines into one same number of fields, two or
// more, ties going to the earlier in kDelimiters; 0 when none splits any line.
char DetectDelimiter(const std::vector<HeadLine>& lines) {
  char best = 0;
  int bestAgreeing = 0;
  constexpr std::size_t kDelimiterLines = 100;  // enough to outvote the lines before a table
  for (char delimiter : kDelimiters) {
    std::vector<int> counts;
    for (std::size_t i = 0; i < lines.size() && counts.size() < kDelimiterLines; ++i)
      if (!IsCommentLine(lines[i].text)) counts.push_back(CountDelimiters(lines[i].text, delimiter));
    std::sort(counts.begin(), counts.end());
    int agreeing = 0;
    for (std::size_t i = 0; i < counts.size();) {
      std::size_t j = i;
      while (j < counts.size() && counts[j] == counts[i]) ++j;
      if (counts[i] > 0) agreeing = std::max(agreeing, static_cast<int>(j - i));
      i = j;
    }
    if (agreeing > bestAgreeing) {
      best = delimiter;
      bestAgreeing = agreeing;
    }
  }
  return best;
}

// `text` as UTF-8: itself when it is valid UTF-8, else read as Latin-1.
std::string ShownText(std::string_view text) {
  bool valid = true;
  for (std::size_t i = 0; i < text.size() && valid;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      valid = false;
      break;
    }
    for (int k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) valid = false;
    i += static_cast<std::size_t>(length);
  }
  if (valid) return std::string(text);
  std::string shown;
  for (char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      shown += byte;
    } else {
      shown += static_cast<char>(0xC0 | c >> 6);
      shown += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return shown;
}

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

std::string At(std::string_view what, std::int64_t line, const Columns& columns, int column) {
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

// A header name folded for comparison: ASCII letters in lower case and digits, other bytes of
// UTF-8 kept, the rest (blanks, ".", "_", "-", "*", "/", "%") left out.
std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (IsAsciiLetter(c) || IsDigitByte(c) || static_cast<unsigned char>(c) >= 0x80)
      folded += AsciiLower(c);
  }
  return folded;
}

// How a header name tells what its column holds.
enum class ColumnRole { kOther, kAdjustedClose, kClose, kValue, kNotValue };

ColumnRole RoleOf(std::string_view name) {
  const std::string folded = Folded(name);
  const auto among = [&](std::initializer_list<std::string_view> known) {
    return std::find(known.begin(), known.end(), folded) != known.end();
  };
  const auto startsWithAny = [&](std::initializer_list<std::string_view> known) {
    return std::any_of(known.begin(), known.end(),
                       [&](std::string_view k) { return folded.starts_with(k); });
  };
  if (among({"adjclose", "adjustedclose", "adjclosingprice", "adjustedclosingprice",
             "adjustedcloseprice", "adjustedclosing"}))
    return ColumnRole::kAdjustedClose;
  if (among({"close", "closelast", "closingprice", "closeprice", "closing", "lastclose",
             "schluss", "schlusskurs", "schlussstand", "schlusspreis",
             "schlu\xC3\x9F", "schlu\xC3\x9F" "kurs", "cl\xC3\xB4ture", "cloture",
             "coursdecl\xC3\xB4ture", "coursdecloture", "cierre", "precierre", "preciodecierre",
             "chiusura", "prezzodichiusura", "slot", "slotkoers", "fechamento", "zamkni\xC4\x99" "cie",
             "zamkniecie"}))
    return ColumnRole::kClose;
  if (among({"price", "last", "lastprice", "value", "obsvalue", "settle", "settlement",
             "settlementprice", "rate", "pxlast", "kurs", "preis", "prix", "dernier", "precio",
             "prezzo", "wert", "ultimo", "\xC3\xBAltimo", "nav", "fixing", "quote", "mid",
             "midprice", "index", "level", "koers", "cours"}))
    return ColumnRole::kValue;
  if (name.find('%') != std::string_view::npos ||
      among({"oi", "var", "pct", "n", "qty", "nr", "anz"}) ||
      startsWithAny({"vol", "turnover", "openint", "count", "numberof", "trades", "change", "chg",
                     "umsatz", "anzahl", "ver\xC3\xA4nder", "veraender", "variation", "diff",
                     "st\xC3\xBC" "ck", "stueck", "quantity", "shares", "ums"}))
    return ColumnRole::kNotValue;
  return ColumnRole::kOther;
}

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

// Whether a field's text reads as something a data row holds: a number, a date or a missing
// value.
bool IsDataText(std::string_view text) {
  return text.empty() || IsMissingValue(text) || ReadValue(text, '.') || ReadValue(text, ',') ||
         ReadDate(text).formats != 0;
}

// Whether a row split into `splitter` holds a number or a date: a data row rather than a title,
// a header or a line of metadata.
bool IsDataRow(FieldSplitter& splitter) {
  for (int c = 0; c < splitter.FieldCount(); ++c) {
    const std::string_view text = splitter.Text(c);
    if (text.empty() || IsMissingWord(text)) continue;
    if (ReadValue(text, '.') || ReadValue(text, ',')) return true;
    if (splitter.FieldCount() > 1 && ReadDate(text).formats != 0) return true;
  }
  return false;
}

// The head line the table starts with: the first line, not a comment, followed by data rows of
// its number of fields (the next one of as many fields, up to two more of two fields or more and
// no more than it); the first line that is not a comment when none is. A line with an unclosed
// quote before any such line is where the table starts, to be refused.
std::size_t FindTableStart(const std::vector<HeadLine>& head, FieldSplitter& splitter) {
  constexpr int kComment = -1;
  constexpr int kUnclosed = -2;
  constexpr int kNotSplit = -3;
  // The lines are split as far as the search needs them: in most files the first four.
  std::vector<int> fields(head.size(), kNotSplit);
  std::vector<bool> data(head.size(), false);
  const auto split = [&](std::size_t i) {
    if (fields[i] != kNotSplit) return fields[i];
    if (IsCommentLine(head[i].text)) {
      fields[i] = kComment;
    } else if (!splitter.Split(head[i].text)) {
      fields[i] = kUnclosed;
    } else {
      fields[i] = splitter.FieldCount();
      data[i] = IsDataRow(splitter);
    }
    return fields[i];
  };
  std::size_t firstLine = head.size();
  for (std::size_t s = 0; s < head.size(); ++s) {
    const int count = split(s);
    if (count == kComment) continue;
    if (firstLine == head.size()) firstLine = s;
    if (count == kUnclosed) return s;
    std::size_t checked = 0;
    bool fits = true;
    for (std::size_t t = s + 1; t < head.size() && checked < 3 && fits; ++t) {
      const int next = split(t);
      if (next == kComment) continue;
      fits = data[t] && (checked == 0 ? next == count : next <= count && next >= std::min(2, count));
      ++checked;
    }
    if (fits && checked > 0) return s;
  }
  return firstLine == head.size() ? 0 : firstLine;
}

// Whether the table's first line, split into `first`, is a header: some of its fields are text
// (neither numbers, dates nor missing values), and either all are, or the column of one of them
// holds data in the lines below. A first row with a column of names (tickers, say) under no
// header is thus read as data.
bool IsHeader(const std::vector<std::string>& first, const std::vector<HeadLine>& head,
              std::size_t start, FieldSplitter& splitter) {
  std::vector<int> textColumns;
  for (int c = 0; c < static_cast<int>(first.size()); ++c)
    if (!IsDataText(first[c])) textColumns.push_back(c);
  if (textColumns.empty()) return false;
  if (textColumns.size() == first.size() || head.size() < start + 2) return true;
  for (std::size_t i = start + 1; i < std::min<std::size_t>(head.size(), start + 6); ++i) {
    if (!splitter.Split(head[i].text)) continue;
    for (int c : textColumns) {
      if (c < splitter.FieldCount() && !splitter.Text(c).empty() && IsDataText(splitter.Text(c)))
        return true;
    }
  }
  return false;
}

// Which decimal mark the numbers of the sample's columns other than the date column use, and
// whether they decide it.
void DetectDecimalMark(Layout& layout) {
  int commaVotes = 0, pointVotes = 0, openPoints = 0, openCommas = 0;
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
          if (row[c].find('.') != std::string::npos && ReadValue(row[c], '.')) ++openPoints;
          if (row[c].find(',') != std::string::npos && ReadValue(row[c], ',')) ++openCommas;
          break;
      }
    }
  }
  const char habit = layout.delimiter == ';' ? ',' : '.';
  layout.decimalMarkDecided = commaVotes != pointVotes || (openPoints == 0 && openCommas == 0);
  if (commaVotes != pointVotes)
    layout.decimalMark = commaVotes > pointVotes ? ',' : '.';
  else if (openPoints > 0)
    layout.decimalMark = '.';  // "83.905": the decimal reading
  else
    layout.decimalMark = habit;
}

// The date column: the first column named as a date whose sampled fields mostly read as dates,
// else the first column whose sampled fields do, else the first column named as a date that
// holds anything (whose first field that is no date then refuses the file). A stray bad date is
// thus reported where it stands rather than hiding the column.
void DetectDateColumn(Layout& layout) {
  const auto named = [&](int c) {
    return c < static_cast<int>(layout.columns.names.size()) &&
           IsDateColumnName(layout.columns.names[c]);
  };
  int chosen = -1;
  unsigned chosenFormats = kAllDateFormats;
  for (int pass = 0; pass < 3 && chosen < 0; ++pass) {
    for (int c = 0; c < layout.columns.count && chosen < 0; ++c) {
      if (pass != 1 && !named(c)) continue;
      unsigned formats = kAllDateFormats;
      int dates = 0;
      int others = 0;
      for (const auto& row : layout.sample) {
        if (c >= static_cast<int>(row.size()) || row[c].empty()) continue;
        const unsigned allowed = ReadDate(row[c], named(c)).formats;
        if (allowed == 0) {
          ++others;
          continue;
        }
        ++dates;
        if ((formats & allowed) != 0) formats &= allowed;
      }
      if (pass < 2 ? dates > others : dates + others > 0) {
        chosen = c;
        chosenFormats = formats;
      }
    }
  }
  if (chosen < 0) return;
  layout.dateColumn = chosen;
  layout.dateFormats = chosenFormats;
  layout.compactDates = named(chosen);
}

// Which columns can hold values, and the default one with its reason: the first named as an
// adjusted close, a close, a price or value; else the last column of numbers not named as
// something else than a value; else the last column without text. A column can hold values when
// most of its sampled fields that are not missing read as numbers with either mark (so that a
// stray bad field is refused where it stands, and a decimal mark the user chose reads its text).
void DetectValueColumns(Layout& layout) {
  const int count = layout.columns.count;
  std::vector<bool> numbers(static_cast<std::size_t>(count), false);
  layout.valueColumns.assign(static_cast<std::size_t>(count), false);
  for (int c = 0; c < count; ++c) {
    if (c == layout.dateColumn) continue;
    int numberFields = 0;
    int textFields = 0;
    for (const auto& row : layout.sample) {
      if (c >= static_cast<int>(row.size()) || IsMissingValue(row[c])) continue;
      if (ReadValue(row[c], '.') || ReadValue(row[c], ','))
        ++numberFields;
      else
        ++textFields;
    }
    numbers[c] = numberFields > 0;
    layout.valueColumns[c] = numberFields > textFields || (numberFields + textFields == 0 &&
                                                           !layout.sample.empty());
  }
  const auto& names = layout.columns.names;
  const auto role = [&](int c) {
    return c < static_cast<int>(names.size()) ? RoleOf(names[c]) : ColumnRole::kOther;
  };
  struct Named {
    ColumnRole role;
    const char* reason;
  };
  for (const Named named : {Named{ColumnRole::kAdjustedClose, "named as an adjusted close"},
                            Named{ColumnRole::kClose, "named as a close"},
                            Named{ColumnRole::kValue, "named as a price or value"}}) {
    for (int c = 0; c < count; ++c) {
      if (layout.valueColumns[c] && role(c) == named.role) {
        layout.defaultColumn = c;
        layout.defaultReason = named.reason;
        return;
      }
    }
  }
  for (int c = count - 1; c >= 0; --c) {
    if (layout.valueColumns[c] && numbers[c] && role(c) != ColumnRole::kNotValue) {
      layout.defaultColumn = c;
      layout.defaultReason = count == 1 ? "the only column" : "the last column of numbers";
      return;
    }
  }
  for (int c = count - 1; c >= 0; --c) {
    if (layout.valueColumns[c] && !numbers[c] && role(c) != ColumnRole::kNotValue) {
      layout.defaultColumn = c;
      layout.defaultReason = "the last column without text";
      return;
    }
  }
}

// The layout of a file from its look-ahead lines; `decimalMark`, when given, is the user's.
Result<Layout> DetectLayout(const std::vector<HeadLine>& head, std::optional<char> decimalMark) {
  Layout layout;
  if (head.empty()) return Error{std::string(load_messages::kTooShort)};
  layout.delimiter = DetectDelimiter(head);
  FieldSplitter splitter(layout.delimiter);
  layout.tableStart = FindTableStart(head, splitter);
  const HeadLine& startLine = head[layout.tableStart];
  if (!splitter.Split(startLine.text)) {
    return Error{"Unclosed quote... (line " + std::to_string(startLine.number) + ")"};
  }
  const std::vector<std::string> first = splitter.Texts();
  layout.columns.count = static_cast<int>(first.size());
  layout.hasHeader = IsHeader(first, head, layout.tableStart, splitter);
  if (layout.hasHeader)
    for (const std::string& name : first) layout.columns.names.push_back(ShownText(name));
  layout.dataStart = layout.tableStart + (layout.hasHeader ? 1 : 0);
  for (std::size_t i = layout.dataStart;
       i < head.size() && static_cast<int>(layout.sample.size()) < kSampleRows; ++i) {
    if (!splitter.Split(head[i].text) || splitter.AllEmpty()) continue;
    layout.sample.push_back(splitter.Texts());
  }
  DetectDateColumn(layout);
  DetectDecimalMark(layout);
  if (decimalMark) {
    layout.decimalMark = *decimalMark;
    layout.decimalMarkDecided = true;
  }
  DetectValueColumns(layout);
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

// A kept row's date as read, and the line it stands on.
struct RowDate {
  std::int16_t year;
  std::uint8_t first;
  std::uint8_t second;
  std::int32_t seconds;
  std::int64_t line;

  static RowDate Of(const DateReading& reading, std::int64_t line) {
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
  void Take(std::int64_t key, std::int64_t line) {
    if (taken_++ > 0) {
      if (key > previous_ && up_++ == 0) firstUpLine_ = line;
      if (key < previous_ && down_++ == 0) firstDownLine_ = line;
    }
    previous_ = key;
  }
  bool Descending() const { return down_ > up_; }
  // The line of the first step against the way of most steps; 0 when none goes against it.
  std::int64_t AgainstLine() const {
    if (Descending()) return up_ > 0 ? firstUpLine_ : 0;
    return down_ > 0 ? firstDownLine_ : 0;
  }

 private:
  std::int64_t previous_ = 0;
  std::size_t taken_ = 0, up_ = 0, down_ = 0;
  std::int64_t firstUpLine_ = 0, firstDownLine_ = 0;
};

// The dates of a column as read, row by row, with what the writing of the first tells and
// whether any gives a time of day.
struct ColumnDates {
  std::vector<RowDate> rows;
  DateReading sample;  // the first date: its shape, separator and year digits
  bool hasTime = false;
  bool hasSeconds = false;

  // False when memory refuses room for the row (AppendToSeries).
  bool Take(const DateReading& reading, std::int64_t line) {
    if (rows.empty()) sample = reading;
    hasTime = hasTime || reading.hasTime;
    hasSeconds = hasSeconds || reading.hasSeconds;
    return AppendToSeries(rows, RowDate::Of(reading, line));
  }
};

// Decides the order of day and month of `dates`, which allow `formats`, or takes `chosen`.
Result<DateOrderChoice> DecideOrder(const ColumnDates& dates, unsigned formats,
                                    std::optional<unsigned> chosen) {
  std::vector<DateReading> readings;
  std::vector<std::int64_t> lines;
  // A chosen order or a year written first leaves nothing to decide from the dates but the
  // first one's writing: only that one is handed on, not a copy of them all.
  const bool fixed = chosen || ((formats & kYearFirst) != 0 && !((formats & kDayFirst) != 0 &&
                                                                 (formats & kMonthFirst) != 0));
  const std::size_t handed =
      fixed ? std::min<std::size_t>(dates.rows.size(), 1) : dates.rows.size();
  readings.reserve(handed);
  lines.reserve(handed);
  for (const RowDate& row : std::span(dates.rows).first(handed)) {
    readings.push_back(row.Reading());
    lines.push_back(row.line);
  }
  if (!readings.empty()) {
    DateReading& first = readings.front();
    first.shape = dates.sample.shape;
    first.separator = dates.sample.separator;
    first.yearDigits = dates.sample.yearDigits;
    first.hasTime = dates.hasTime;
    first.hasSeconds = dates.hasSeconds;
  }
  return DecideDateOrder(readings, lines, formats, chosen);
}

// Puts the values and their dates (and times) in time order under the order of day and month
// decided for them: refuses dates that do not keep one direction, and reverses a series that
// runs newest first.
Status PutInTimeOrder(const Layout& layout, const ColumnDates& dates, unsigned formats,
                      std::optional<unsigned> chosen, DataSet& slot) {
  const Result<DateOrderChoice> choice = DecideOrder(dates, formats, chosen);
  if (!choice) return Error{choice.error()};
  const unsigned format = choice->Format;
  DirectionTracker direction;
  slot.Dates.reserve(dates.rows.size());
  for (const RowDate& row : dates.rows) {
    const DateReading reading = row.Reading();
    direction.Take(SortKey(reading, format), row.line);
    slot.Dates.push_back(DateOf(reading, format));
  }
  if (dates.hasTime) {
    slot.TimesOfDay.reserve(dates.rows.size());
    for (const RowDate& row : dates.rows) slot.TimesOfDay.push_back(row.seconds);
  }
  slot.DateFormat = choice->Form;
  slot.DateFormatReason = choice->Reason;
  if (direction.AgainstLine() != 0) {
    return Error{At("Dates neither ascending nor descending...", direction.AgainstLine(),
                    layout.columns, layout.dateColumn)};
  }
  if (direction.Descending()) {
    std::reverse(slot.Values.begin(), slot.Values.end());
    std::reverse(slot.Dates.begin(), slot.Dates.end());
    std::reverse(slot.TimesOfDay.begin(), slot.TimesOfDay.end());
    slot.Reversed = true;
  }
  return Success();
}

// The dates of the look-ahead's data rows in the date column, for the preview's reading; rows
// whose field is no date under `formats` are passed over.
ColumnDates HeadDates(const std::vector<HeadLine>& head, const Layout& layout, unsigned& formats) {
  ColumnDates dates;
  FieldSplitter splitter(layout.delimiter);
  for (std::size_t i = layout.dataStart; i < head.size(); ++i) {
    if (!splitter.Split(head[i].text) || splitter.AllEmpty() ||
        splitter.FieldCount() <= layout.dateColumn)
      continue;
    const DateReading reading = ReadDate(splitter.Text(layout.dateColumn), layout.compactDates);
    if ((reading.formats & formats) == 0) continue;
    formats &= reading.formats;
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
    if (dateOrder && (formats & *dateOrder)) formats = *dateOrder;
    const ColumnDates dates = HeadDates(head, layout, formats);
    preview.DateRows = static_cast<int>(dates.rows.size());
    const Result<DateOrderChoice> choice =
        DecideOrder(dates, formats, dateOrder && formats == *dateOrder ? dateOrder : std::nullopt);
    if (!choice) {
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
      const auto shown = [&](const RowDate& row) {
        const CalendarDate date = DateOf(row.Reading(), choice->Format);
        return dates.hasTime ? FormatIsoDateTime(date, row.seconds) : FormatIsoDate(date);
      };
      preview.FirstDate = shown(dates.rows.front());
      preview.LastDate = shown(dates.rows.back());
      for (const std::vector<std::string>& row : preview.Rows) {
        const DateReading reading =
            layout.dateColumn < static_cast<int>(row.size())
                ? ReadDate(row[static_cast<std::size_t>(layout.dateColumn)], layout.compactDates)
                : DateReading{};
        preview.RowDates.push_back(
            (reading.formats & choice->Format) == 0 ? std::string()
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
  const int dateColumn = layout.dateColumn == valueColumn ? -1 : layout.dateColumn;

  DataSet slot;
  slot.Title = CutTitle(std::string(BaseName(fileName)) + ": " + columns.Name(valueColumn));
  slot.DecimalMark = layout.decimalMark;
  // Room for the rows the whole input holds at the density of the lines read ahead, and a
  // sixteenth more, so that the values of a file of even lines fill one array, allocated once.
  // Too large a guess is dropped; the arrays then grow as they fill (AppendToSeries).
  std::size_t headBytes = 0;
  for (const HeadLine& headLine : head) headBytes += headLine.text.size() + 1;
  const double expectedRows =
      static_cast<double>(head.size()) * static_cast<double>(sizeHint) /
      static_cast<double>(std::max<std::size_t>(headBytes, 1));
  const auto room = static_cast<std::size_t>(
      std::min(expectedRows * 17 / 16 + 1024, static_cast<double>(sizeHint) / 2 + 16));
  (void)ReserveSeries(slot.Values, room);
  // The dates as read, ordered once all are known.
  ColumnDates dates;
  if (dateColumn >= 0) (void)ReserveSeries(dates.rows, slot.Values.capacity());
  // When memory cannot hold the values (or their dates), the rest of the input is only counted
  // and checked, so that the refusal names the whole length.
  bool outOfMemory = false;
  std::int64_t count = 0;
  unsigned formats = layout.dateFormats == 0 ? kAllDateFormats : layout.dateFormats;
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
      if (ended) break;
      const LineReader::Step step = reader.Next(line);
      if (step == LineReader::Step::kEnd) break;
      if (step == LineReader::Step::kReadError) return Error{reader.readError()};
      lineNumber = reader.number();
      if (step == LineReader::Step::kTooLong) return Error{LineTooLong(lineNumber)};
      if (line.empty()) continue;
    }
    if (!splitter.Split(line)) {
      return Error{At("Unclosed quote...", lineNumber, columns, splitter.FieldCount() - 1)};
    }
    const int fieldCount = splitter.FieldCount();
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
    if (missing && splitter.AllEmpty()) continue;
    DateReading date;
    if (dateColumn >= 0) {
      const std::string_view dateText = splitter.Text(dateColumn);
      date = ReadDate(dateText, layout.compactDates);
      if ((formats & date.formats) == 0) {
        const std::string under =
            dateOrder && date.formats != 0 ? " under " + DateFormName(date, *dateOrder) : "";
        return Error{At("Not a date" + under + ": " + Quoted(dateText) + "...", lineNumber,
                        columns, dateColumn)};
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
    ++count;
    if (count > std::numeric_limits<int>::max()) outOfMemory = true;
    if (!outOfMemory) {
      outOfMemory = !AppendToSeries(slot.Values, *value) ||
                    (dateColumn >= 0 && !dates.Take(date, lineNumber));
      if (outOfMemory) {
        slot.Values = std::vector<double>();
        dates.rows = std::vector<RowDate>();
      }
    }
    if (const auto fault = QuoteFault(*value))
      return Error{At(*fault, lineNumber, columns, valueColumn)};
  }
  if (count < MinValues) {
    return Error{std::string(load_messages::kTooShort) + " (column " + columns.Label(valueColumn) +
                 ": " + std::to_string(count) + " values, " +
                 std::to_string(slot.SkippedRows) + " missing)"};
  }
  if (outOfMemory)
    return Error{SeriesMemoryMessage(count, static_cast<double>(count) * sizeof(double))};
  slot.Count = static_cast<int>(count);
  if (dateColumn >= 0) {
    if (const Status ordered = PutInTimeOrder(layout, dates, formats, dateOrder, slot); !ordered)
      return Error{ordered.error()};
  }
  return slot;
}

}  // namespace krv
