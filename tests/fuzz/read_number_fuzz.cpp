// Feeds arbitrary text to the number reader. Besides crashes and out-of-bounds reads (caught by
// the sanitizers) it checks the reader against the C library's strtod, which reads the same
// decimal numbers: the longest prefix of the documented form is cut out by a plain reading of the
// rules and given to strtod (this process keeps the "C" locale), and the two values must be the
// same double, sign of zero included (so whatever follows the prefix changes nothing). A number
// written by FormatGeneral must read back to the same text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/number_format.h"
#include "decimal_number.h"

namespace {

void Check(bool condition, const char* what, std::string_view text) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s for \"%.*s\"\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
  }
}

// The number's text in `text`: after blanks and tabs, the longest decimal number; empty when the
// text has no number.
std::string_view NumberPrefix(std::string_view text) {
  std::size_t blanks = 0;
  while (blanks < text.size() && (text[blanks] == ' ' || text[blanks] == '\t')) ++blanks;
  const std::size_t length = krv::fuzz::DecimalNumberLength(text.substr(blanks));
  return length == 0 ? std::string_view() : text.substr(0, blanks + length);
}

bool SameDouble(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double number = krv::ReadNumber(text);
  Check(!std::isnan(number), "no NaN", text);

  const std::string_view prefix = NumberPrefix(text);
  const std::string prefixText(prefix);
  const double expected = prefix.empty() ? 0.0 : std::strtod(prefixText.c_str(), nullptr);
  Check(SameDouble(number, expected), "reads as strtod", text);

  if (std::isfinite(number)) {
    const std::string formatted = krv::FormatGeneral(number);
    Check(krv::FormatGeneral(krv::ReadNumber(formatted)) == formatted, "formatted reads back",
          text);
  }
  return 0;
}
