#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace krv {

// Whether `values` could be the quotes of a loaded data set: at least MinValues of them, as many
// as a count (an int) can index, each with 0 < v <= 1e15. Values that come from elsewhere than a
// data file (a caller's array) are checked with it before an analysis reads them. The first
// fault in value order gives the loader's message for it (a value that is not a number counts as
// too large), then too many values (SeriesMemoryMessage), then too few.
Status CheckDataSetValues(std::span<const double> values);

// The first value no data set could hold, in value order: one that is not a number, one not
// above 0 (zero, negative, -infinity) or one above 1e15 (+infinity too).
struct ValueFault {
  enum class Kind { NotANumber, NotPositive, TooLarge };
  std::size_t Index = 0;
  double Value = 0;
  Kind Problem = Kind::NotANumber;
};
std::optional<ValueFault> FindValueFault(std::span<const double> values);

// The fault as a caller's array is told of it, naming the element by the array's name:
// "values[17] is not a number", "values[3] = -2 is not positive",
// "values[5] = 2E15 is too large (> 1e15)".
std::string DescribeValueFault(std::string_view name, const ValueFault& fault);

}  // namespace krv
