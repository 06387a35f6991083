#pragma once

#include <string>
#include <string_view>

namespace krv {

// The general number format used by edit boxes, grid cells, tick labels, exports and data files:
// at most 15 significant digits, trailing zeros removed, "." as decimal separator, fixed notation
// when the rounded value satisfies 0.0001 <= |v| < 1e15, otherwise one digit before the point, the
// letter E, a minus only for negative exponents and no leading exponent zeros (2.5E-5, 1E15).
// Zero is "0". Not-a-number and infinities come out as "NAN", "INF" and "-INF".
// Independent of the process locale.
std::string FormatGeneral(double value);

// Reads the longest leading decimal number of `text`: blanks and tabs skipped, an optional sign,
// digits with an optional "." and fraction, an optional exponent (E or e, optional sign, digits).
// The rest of the text is ignored; text without such a prefix reads as 0. Magnitudes beyond
// the double range read as infinity, those below it as zero. Independent of the process locale.
double ReadNumber(std::string_view text);

}  // namespace krv
