#pragma once

#include <cstddef>
#include <string_view>

namespace krv::fuzz {

// The length of the longest prefix of `text` written as a decimal number, by a plain reading of
// the form: an optional sign, digits with an optional point and fraction (at least one digit in
// all), then an exponent only when a digit follows its letter and its sign. 0 when there is none.
inline std::size_t DecimalNumberLength(std::string_view text) {
  const auto isDigit = [&](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  const auto isSign = [&](std::size_t i) {
    return i < text.size() && (text[i] == '+' || text[i] == '-');
  };
  std::size_t i = isSign(0) ? 1 : 0;
  std::size_t digits = 0;
  while (isDigit(i)) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (isDigit(i)) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = isSign(i + 1) ? i + 2 : i + 1;
    if (isDigit(j)) {
      while (isDigit(j)) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace krv::fuzz
