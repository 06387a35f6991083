#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace krv {

// The number inside a value as data providers write it, as plain digits, signs and marks:
// without a currency sign or code before or after it ("$202.33", "202,33 €", "£5", "USD 12.5",
// "12.5 CHF"), without a trailing "%" ("3.5%"), and without the blanks, no-break spaces or
// apostrophes that group its thousands ("1 234,5", "1'234.50": a first group of one to three
// digits, then groups of three). A sign may stand before or after a leading currency sign
// ("-$5", "$-5"). Nothing when a grouping does not fit that rule ("1 23"); the text itself when
// it has none of these.
std::optional<std::string> PlainNumberText(std::string_view text);

}  // namespace krv
