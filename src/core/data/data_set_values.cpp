/*
 * Both checks of an array rest on QuoteFault, which decides whether a value is acceptable.
 * FindValueFault then sorts the first rejected value into a kind that DescribeValueFault puts into
 * words, while CheckDataSetValues passes on QuoteFault's own message and goes on to the count.
 */
#include "core/data/data_set_values.h"

#include <cstdint>
#include <limits>
#include <string>

#include "core/data/data_file.h"
#include "core/data/series_memory.h"
#include "core/number_format.h"

namespace krv {

std::optional<ValueFault> FindValueFault(std::span<const double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    if (!QuoteFault(value)) continue;
    // NaN fails both comparisons below, so it keeps this initial kind.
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
      break;
  }
  return element + " = " + FormatGeneral(fault.Value) + " is too large (> 1e15)";
}

Status CheckDataSetValues(std::span<const double> values) {
  // Values come before the count, so a short array holding a bad value reports the value.
  for (double value : values)
    if (const auto fault = QuoteFault(value)) return Error{std::string(*fault)};
  if (values.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    // The byte count is multiplied as a double, so it cannot wrap around as an integer could.
    return Error{SeriesMemoryMessage(static_cast<std::int64_t>(values.size()),
                                     static_cast<double>(values.size()) * sizeof(double))};
  }
  if (values.size() < static_cast<std::size_t>(MinValues))
    return Error{std::string(load_messages::kTooShort)};
  return Success();
}

}  // namespace krv
