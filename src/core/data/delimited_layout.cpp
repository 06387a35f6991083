#include "core/data/delimited_layout.h"

#include <algorithm>
#include <initializer_list>

#include "core/ascii_text.h"
#include "core/data/data_file.h"
#include "core/data/date_text.h"
#include "core/data/delimited_fields.h"

namespace krv::delimited {

namespace {

constexpr int kSampleRows = 100;                       // rows that decide the layout
constexpr char kDelimiters[] = {'\t', ';', ',', '|'};  // in order of preference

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

// Whether a field's text reads as something a data row holds: a number, a date or a missing
// value.
bool IsDataText(std::string_view text) {
  return text.empty() || IsMissingValue(text) || ReadValue(text, '.') || ReadValue(text, ',') ||
         ReadDate(text).partOrders != 0;
}

// Whether a row split into `splitter` holds a number or a date: a data row rather than a title,
// a header or a line of metadata.
bool IsDataRow(FieldSplitter& splitter) {
  for (int c = 0; c < splitter.FieldCount(); ++c) {
    const std::string_view text = splitter.Text(c);
    if (text.empty() || IsMissingWord(text)) continue;
    if (ReadValue(text, '.') || ReadValue(text, ',')) return true;
    if (splitter.FieldCount() > 1 && ReadDate(text).partOrders != 0) return true;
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
        const unsigned allowed = ReadDate(row[c], named(c)).partOrders;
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

}  // namespace

std::string At(std::string_view what, std::int64_t line, const Columns& columns, int column) {
  return std::string(what) + " (line " + std::to_string(line) + ", column " +
         columns.Label(column) + ")";
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text.substr(0, 40));
  quoted.append(text.size() > 40 ? "...\"" : "\"");
  return quoted;
}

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

}  // namespace krv::delimited
