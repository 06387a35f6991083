#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ascii_text.h"

namespace krv {

// Splits the lines of a delimited file into fields. A field may be enclosed in double quotes
// (blanks before the opening quote allowed), inside which the delimiter is text and "" stands for
// one quote; a quote elsewhere is an ordinary byte.
class FieldSplitter {
 public:
  // `delimiter` 0: every line is one field.
  explicit FieldSplitter(char delimiter) : delimiter_(delimiter) {}

  // Splits `line`, which must outlive the texts read from it. False when a quote opened in the
  // line is not closed in it; FieldCount() then counts the fields up to that one.
  bool Split(std::string_view line);

  int FieldCount() const { return static_cast<int>(raw_.size()); }

  // The text of field `i` (from 0): without blanks and tabs around it, without its quotes and
  // with "" inside them read as one quote. Valid until the next Split.
  std::string_view Text(int i) {
    const std::string_view field = TrimBlanks(raw_[static_cast<std::size_t>(i)]);
    return quoted_ ? QuotedText(i, field) : field;
  }

  // Every field's text.
  std::vector<std::string> Texts();

  // Whether every field's text is empty.
  bool AllEmpty();

 private:
  std::string_view QuotedText(int i, std::string_view field);
  bool SplitUnquotedFields(std::string_view line);
  bool SplitQuotedFields(std::string_view line);

  char delimiter_;
  std::vector<std::string_view> raw_;
  std::vector<std::string> unescaped_;  // texts of quoted fields with "" inside, by field
  std::vector<bool> unescapedDone_;     // whether unescaped_ holds the field's text
  bool quoted_ = false;                 // whether the line holds a quote
};

// Whether a field's text stands for a missing value: empty, "null", "NA", "N/A", "NaN" or ".",
// in any case.
bool IsMissingWord(std::string_view text);
inline bool IsMissingValue(std::string_view text) {
  // A number, the usual field, starts with a digit.
  return text.empty() || !(text.front() >= '0' && text.front() <= '9') ? IsMissingWord(text)
                                                                       : false;
}

// Reads a field's text as a number written with `decimalMark` ("." or ","), the other mark
// allowed as a thousands separator between groups of three digits ("1,234.50" with "."): an
// optional sign, digits with at most one decimal mark, an optional exponent (E or e, optional
// sign, digits); blanks and tabs around it allowed. Nothing when the text is anything else.
// Magnitudes beyond the double range read as infinity, those below it as zero.
std::optional<double> ReadValue(std::string_view text, char decimalMark);

// What a field's text tells of the decimal mark of its file: a number whose only mark has other
// than three digits after it, or whose marks are of both kinds (the last is the decimal mark),
// or one mark repeated (a thousands separator), decides; a single mark followed by three digits
// ("1,234") leaves it open, as does anything that is not a number.
enum class DecimalMarkEvidence { kNone, kPoint, kComma };
DecimalMarkEvidence DecimalMarkOf(std::string_view text);

}  // namespace krv
