/*
 * Applies the data file loader's limits to values held in an array. FindValueFault stops at the
 * first bad element and classifies it; CheckDataSetValues maps that fault to a loader message,
 * while DescribeValueFault words it with the element's name and index.
 */
#include "core/data_set_values.h"

#include <string>

#include "core/data_file.h"
#include "core/number_format.h"

namespace krv {

std::optional<ValueFault> FindValueFault(std::span<const double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    // NaN fails both comparisons here and both tests below, so it keeps the kind NotANumber;
    // positive infinity ends as TooLarge, negative infinity as NotPositive.
    if (value > 0 && value <= 1e15) continue;
    ValueFault fault{i, value, ValueFault::Kind::NotANumber};
    if (value > 1e15) {
      fault.Problem = ValueFault::Kind::TooLarge;
    } else if (value <= 0) {
      fault.Problem = ValueFault::Kind::NotPositive;
    }
    return fault;
  }
  return std::nullopt;
}

std::string DescribeValueFault(std::string_view name, const ValueFault& fault) {
  std::string element = std::string(name) + "[" + std::to_string(fault.Index) + "]";
  switch (fault.Problem) {
    case ValueFault::Kind::NotANumber:
      return element + " is not a number";
    case ValueFault::Kind::NotPositive:
      return element + " = " + FormatGeneral(fault.Value) + " is not positive";
    case ValueFault::Kind::TooLarge:
      // Leaves the switch for the return below, which gives the compiler a return on every path.
      break;
  }
  return element + " = " + FormatGeneral(fault.Value) + " is too large (> 1e15)";
}

Status CheckDataSetValues(std::span<const double> values) {
  // Values are judged before their number, so a short array holding a zero reports the zero.
  if (const std::optional<ValueFault> fault = FindValueFault(values)) {
    // The loader reads no NaN; one in an array counts as too large, as it is no number <= 1e15.
    switch (fault->Problem) {
      case ValueFault::Kind::NotANumber:
      case ValueFault::Kind::TooLarge:
        return Error{std::string(load_messages::kTooLarge)};
      case ValueFault::Kind::NotPositive:
        return Error{std::string(fault->Value == 0 ? load_messages::kZero
                                                   : load_messages::kNegative)};
    }
  }
  // MaxValues itself is refused, as the parser does on reaching that count.
  if (values.size() >= static_cast<std::size_t>(MaxValues))
    return Error{std::string(load_messages::kTooLong)};
  if (values.size() < static_cast<std::size_t>(MinValues))
    return Error{std::string(load_messages::kTooShort)};
  return Success();
}

}  // namespace krv
