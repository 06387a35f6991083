#include "core/data/value_text.h"

#include "core/ascii_text.h"

namespace krv {

namespace {

// The currency signs written before or after a value, UTF-8.
constexpr std::string_view kCurrencySigns[] = {"US$", "$", "\xE2\x82\xAC", "\xC2\xA3",
                                               "\xC2\xA5", "\xE2\x82\xA3", "\xE2\x82\xB9"};

// The bytes that group thousands: blank, apostrophe, right single quote, no-break space, narrow
// no-break space and thin space, UTF-8; the length of the one at `i`, 0 for none.
std::size_t GroupingLength(std::string_view text, std::size_t i) {
  for (std::string_view grouping :
       {std::string_view(" "), std::string_view("'"), std::string_view("\xE2\x80\x99"),
        std::string_view("\xC2\xA0"), std::string_view("\xE2\x80\xAF"),
        std::string_view("\xE2\x80\x89")}) {
    if (text.substr(i, grouping.size()) == grouping) return grouping.size();
  }
  return 0;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Drops blanks and no-break spaces from both ends.
std::string_view TrimSpaces(std::string_view text) {
  for (;;) {
    text = TrimBlanks(text);
    if (text.starts_with("\xC2\xA0")) {
      text.remove_prefix(2);
    } else if (text.ends_with("\xC2\xA0")) {
      text.remove_suffix(2);
    } else {
      return text;
    }
  }
}

// Drops a currency sign or a three-letter code (followed by a blank or the number) from the
// start of `text`; whether one was there.
bool DropLeadingCurrency(std::string_view& text) {
  for (std::string_view sign : kCurrencySigns) {
    if (text.starts_with(sign)) {
      text = TrimSpaces(text.substr(sign.size()));
      return true;
    }
  }
  if (text.size() > 3 && IsUpper(text[0]) && IsUpper(text[1]) && IsUpper(text[2]) &&
      !IsAsciiLetter(text[3])) {
    text = TrimSpaces(text.substr(3));
    return true;
  }
  return false;
}

bool DropTrailingCurrency(std::string_view& text) {
  if (text.ends_with('%')) {
    text = TrimSpaces(text.substr(0, text.size() - 1));
    return true;
  }
  for (std::string_view sign : kCurrencySigns) {
    if (text.ends_with(sign)) {
      text = TrimSpaces(text.substr(0, text.size() - sign.size()));
      return true;
    }
  }
  const std::size_t n = text.size();
  if (n > 3 && IsUpper(text[n - 1]) && IsUpper(text[n - 2]) && IsUpper(text[n - 3]) &&
      !IsAsciiLetter(text[n - 4])) {
    text = TrimSpaces(text.substr(0, n - 3));
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> PlainNumberText(std::string_view text) {
  text = TrimSpaces(text);
  std::string sign;
  const auto takeSign = [&] {
    if (sign.empty() && !text.empty() && (text.front() == '-' || text.front() == '+')) {
      sign = text.front();
      text = TrimSpaces(text.substr(1));
    }
  };
  takeSign();
  if (DropLeadingCurrency(text)) takeSign();
  DropTrailingCurrency(text);
  // The integer digits, with the groupings between them checked and dropped.
  std::string plain = sign;
  std::size_t i = 0;
  int groupDigits = 0;
  bool grouped = false;
  while (i < text.size()) {
    if (IsDigitByte(text[i])) {
      plain += text[i++];
      ++groupDigits;
      continue;
    }
    const std::size_t grouping = GroupingLength(text, i);
    if (grouping == 0) break;
    if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3)) return std::nullopt;
    grouped = true;
    groupDigits = 0;
    i += grouping;
  }
  if (grouped && groupDigits != 3) return std::nullopt;
  plain.append(text.substr(i));
  return plain;
}

}  // namespace krv
