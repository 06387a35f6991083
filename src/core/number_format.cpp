#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace krv {

namespace {

constexpr int kSignificantDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatGeneral(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  // Round to 15 significant digits once; the digits and the decimal exponent of the rounded value
  // decide everything else (so 999999999999999.9 becomes 1E15, 0.00009999999999999999 becomes 0.0001).
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, kSignificantDigits - 1);
  (void)ec;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (char c : text.substr(0, ePos))
    if (IsDigit(c)) digits += c;
  const int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = value < 0 ? "-" : "";
  if (exponent >= -4 && exponent < kSignificantDigits) {
    if (exponent >= 0) {
      const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
      } else {
        out += digits.substr(0, integerDigits);
        out += '.';
        out += digits.substr(integerDigits);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'E';
  out += std::to_string(exponent);
  return out;
}

double ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;

  // Most text starts with a digit, or a minus and a digit: from_chars reads exactly the longest
  // decimal prefix then, and only its failures (no digits, a value beyond the double range) need
  // the careful path below. Text starting with a point or a plus also takes that path; "inf" and
  // "nan", which from_chars would read, never get here.
  const std::size_t digitAt = (i < text.size() && text[i] == '-') ? i + 1 : i;
  if (digitAt < text.size() && IsDigit(text[digitAt])) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                           std::chars_format::general);
    (void)end;
    if (ec == std::errc()) return value;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissaStart = i;
  std::size_t integerDigits = 0;
  std::size_t fractionDigits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++integerDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++fractionDigits;
  }
  if (integerDigits + fractionDigits == 0) return 0.0;
  const std::size_t mantissaEnd = i;

  // An exponent counts only when at least one digit follows the letter and its sign.
  long long exponent = 0;
  std::size_t j = i;
  if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
    ++j;
    bool exponentNegative = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) {
      exponentNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) {
        if (exponent < 1'000'000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (exponentNegative) exponent = -exponent;
      i = j;
    }
  }

  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data() + mantissaStart, text.data() + i, value,
                                         std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal order of magnitude.
    long long order = 0;
    bool nonzero = false;
    std::size_t leadingIntegerZeros = 0;
    for (std::size_t k = mantissaStart; k < mantissaStart + integerDigits && text[k] == '0'; ++k)
      ++leadingIntegerZeros;
    if (integerDigits > leadingIntegerZeros) {
      nonzero = true;
      order = static_cast<long long>(integerDigits - leadingIntegerZeros) - 1;
    } else {
      const std::size_t fractionStart = mantissaStart + integerDigits + 1;
      for (std::size_t k = fractionStart; k < mantissaEnd; ++k) {
        if (text[k] != '0') {
          nonzero = true;
          order = -static_cast<long long>(k - fractionStart) - 1;
          break;
        }
      }
    }
    value = (nonzero && order + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace krv
