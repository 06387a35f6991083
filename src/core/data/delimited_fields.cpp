#include "core/data/delimited_fields.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/ascii_text.h"
#include "core/data/value_text.h"
#include "core/number_format.h"

namespace krv {

namespace {

bool IsBlank(char c) { return IsBlankByte(c); }
bool IsDigit(char c) { return IsDigitByte(c); }
std::string_view Trimmed(std::string_view text) { return TrimBlanks(text); }

}  // namespace

// Returns false only when a quoted part is still open at the end of the line; the fields are
// filled even then, the last one taking the rest of the line.
bool FieldSplitter::Split(std::string_view line) {
  raw_.clear();
  quoted_ = false;
  if (!SplitUnquotedFields(line)) {
    // The quick pass may have stored fields before it met the quote.
    raw_.clear();
    const bool closed = SplitQuotedFields(line);
    // This array only grows, so texts of earlier lines stay in it; the flags reset below keep them
    // from being taken for texts of this line.
    if (unescaped_.size() < raw_.size()) unescaped_.resize(raw_.size());
    unescapedDone_.assign(raw_.size(), false);
    quoted_ = true;
    return closed;
  }
  return true;
}

// Most lines hold no quote: their fields lie between delimiters, found in one pass that also
// looks out for a quote, 16 bytes at a time where the processor allows. False, with the fields
// left incomplete, at the first quote.
bool FieldSplitter::SplitUnquotedFields(std::string_view line) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* fieldStart = begin;
  const char* p = begin;
#if defined(__SSE2__)
  // A delimiter of 0 makes the whole line one field. The block search is skipped for it, as a zero
  // byte in the line would otherwise match; the loop below still looks for quotes.
  if (delimiter_ != 0) {
    const __m128i delimiters = _mm_set1_epi8(delimiter_);
    const __m128i quotes = _mm_set1_epi8('"');
    for (; end - p >= 16; p += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, quotes)) != 0) return false;
      unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, delimiters)));
      // Each set bit marks a delimiter, lowest first: a mask of binary 100100 gives offsets 2 and
      // 5. The last step clears the lowest bit. A field may run across blocks, since its start is
      // kept between them.
      while (found != 0) {
        const char* at = p + __builtin_ctz(found);
        raw_.emplace_back(fieldStart, static_cast<std::size_t>(at - fieldStart));
        fieldStart = at + 1;
        found &= found - 1;
      }
    }
  }
#endif
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '"') return false;
    if (c == delimiter_ && c != 0) {
      raw_.emplace_back(fieldStart, static_cast<std::size_t>(p - fieldStart));
      fieldStart = p + 1;
    }
  }
  // The last field has no delimiter after it, so a line ending in one gets an empty last field,
  // and an empty line gets one empty field.
  raw_.emplace_back(fieldStart, static_cast<std::size_t>(end - fieldStart));
  return true;
}

bool FieldSplitter::SplitQuotedFields(std::string_view line) {
  std::size_t start = 0;
  std::size_t i = 0;
  for (;;) {
    // A field: blanks, then a quoted part or not.
    std::size_t j = i;
    while (j < line.size() && IsBlank(line[j]) && line[j] != delimiter_) ++j;
    // A quote opens a quoted part only as the first byte after the blanks; later in a field it is
    // an ordinary character. The blank skip stops at the delimiter, which may itself be a blank
    // such as a tab.
    if (j < line.size() && line[j] == '"') {
      ++j;
      for (;;) {
        if (j >= line.size()) {
          raw_.push_back(line.substr(start));
          return false;
        }
        if (line[j] == '"') {
          // A doubled quote stands for one quote inside the part and does not close it.
          if (j + 1 < line.size() && line[j + 1] == '"') {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
    }
    while (j < line.size() && line[j] != delimiter_) ++j;
    raw_.push_back(line.substr(start, j - start));
    if (j >= line.size() || delimiter_ == 0) return true;
    i = start = j + 1;
  }
}

// The result views either the field passed in or the text stored for field i, so it must not be
// used after the next Split. Only a field with doubled quotes needs a stored text: "a ""b"""
// becomes a "b".
std::string_view FieldSplitter::QuotedText(int i, std::string_view field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  const std::size_t index = static_cast<std::size_t>(i);
  if (unescapedDone_[index]) return unescaped_[index];
  const std::string_view inner = field.substr(1, field.size() - 2);
  // A quote inside that is not doubled ends the quoted part early: the field is not one quoted
  // text, and is read as written.
  if (inner.find('"') == std::string_view::npos) return Trimmed(inner);
  std::string text;
  for (std::size_t k = 0; k < inner.size(); ++k) {
    if (inner[k] == '"') {
      if (k + 1 >= inner.size() || inner[k + 1] != '"') return field;
      ++k;
    }
    text += inner[k];
  }
  unescaped_[index] = std::string(Trimmed(text));
  unescapedDone_[index] = true;
  return unescaped_[index];
}

std::vector<std::string> FieldSplitter::Texts() {
  std::vector<std::string> texts;
  for (int i = 0; i < FieldCount(); ++i) texts.emplace_back(Text(i));
  return texts;
}

bool FieldSplitter::AllEmpty() {
  for (int i = 0; i < FieldCount(); ++i)
    if (!Text(i).empty()) return false;
  return true;
}

bool IsMissingWord(std::string_view text) {
  text = Trimmed(text);
  // The longest word below has four characters, so longer texts are turned away before a copy is
  // made.
  if (text.size() > 4) return false;
  const std::string lower = AsciiLowered(text);
  return lower.empty() || lower == "null" || lower == "na" || lower == "n/a" || lower == "nan" ||
         lower == ".";
}

std::optional<double> ReadValue(std::string_view text, char decimalMark) {
  text = Trimmed(text);
  // The common number, digits with a decimal point and nothing else, read at once: from_chars
  // reads exactly the form below when the text starts with a digit, and within the double range.
  if (decimalMark == '.' && !text.empty() && IsDigit(text.front())) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc() && end == text.data() + text.size()) return value;
  }
  // A currency sign or code, a "%" or blanks and apostrophes grouping thousands: the number
  // inside is read.
  if (text.find_first_not_of("0123456789+-.,eE") != std::string_view::npos) {
    const std::optional<std::string> plain = PlainNumberText(text);
    if (!plain || plain->find_first_not_of("0123456789+-.,eE") != std::string::npos)
      return std::nullopt;
    return ReadValue(*plain, decimalMark);
  }
  const char separator = decimalMark == '.' ? ',' : '.';
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Integer digits, in groups of three after a first group of one to three when separated.
  int digits = 0;
  int groupDigits = 0;
  bool grouped = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      ++digits;
      ++groupDigits;
    } else if (text[i] == separator) {
      if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3)) return std::nullopt;
      grouped = true;
      groupDigits = 0;
    } else {
      break;
    }
  }
  if (grouped && groupDigits != 3) return std::nullopt;
  if (i < text.size() && text[i] == decimalMark) {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  if (i != text.size()) return std::nullopt;
  if (!grouped && decimalMark == '.') return ReadNumber(text);
  std::string plain;
  plain.reserve(text.size());
  for (char c : text) {
    if (c == separator) continue;
    plain += c == decimalMark ? '.' : c;
  }
  return ReadNumber(plain);
}

DecimalMarkEvidence DecimalMarkOf(std::string_view text) {
  text = Trimmed(text);
  std::optional<std::string> plain;
  if (text.find_first_not_of("0123456789+-.,eE") != std::string_view::npos) {
    plain = PlainNumberText(text);
    if (!plain) return DecimalMarkEvidence::kNone;
    text = *plain;
  }
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  const std::size_t exponent = text.find_first_of("eE");
  if (exponent != std::string_view::npos) text = text.substr(0, exponent);
  if (text.empty() || text.find_first_not_of("0123456789.,") != std::string_view::npos ||
      text.find_first_of("0123456789") == std::string_view::npos)
    return DecimalMarkEvidence::kNone;
  const auto commas = std::count(text.begin(), text.end(), ',');
  const auto points = std::count(text.begin(), text.end(), '.');
  if (commas > 0 && points > 0) {
    return text.find_last_of(',') > text.find_last_of('.') ? DecimalMarkEvidence::kComma
                                                           : DecimalMarkEvidence::kPoint;
  }
  if (commas + points == 0) return DecimalMarkEvidence::kNone;
  const char mark = commas > 0 ? ',' : '.';
  const DecimalMarkEvidence asDecimal =
      mark == ',' ? DecimalMarkEvidence::kComma : DecimalMarkEvidence::kPoint;
  const DecimalMarkEvidence asSeparator =
      mark == ',' ? DecimalMarkEvidence::kPoint : DecimalMarkEvidence::kComma;
  if (commas + points > 1) return asSeparator;
  const std::size_t at = text.find(mark);
  // Before a thousands separator stand one to three digits, not a lone zero; after it three.
  if (at == 0 || at > 3 || text.substr(0, at) == "0") return asDecimal;
  return text.size() - at - 1 == 3 ? DecimalMarkEvidence::kNone : asDecimal;
}

}  // namespace krv
