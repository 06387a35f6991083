#pragma once

#include <string_view>

namespace krv {

// Reads the number a user typed into a window's field. A single decimal comma in text without a
// decimal point is the decimal mark, as a user with a comma locale types it: "0,2" reads as 0.2
// and "2,5E-5" as 2.5E-5. Any other text reads as ReadNumber reads it: its longest leading
// decimal number with "." as the mark ("1.5,3" gives 1.5, "1,2,3" gives 1), and text without a
// number gives 0.
double ReadFieldNumber(std::string_view text);

}  // namespace krv
