#include "core/data_set_values.h"

#include <string>

#include "core/data_file.h"

namespace krv {

Status CheckDataSetValues(std::span<const double> values) {
  for (double value : values) {
    // Written so that a NaN, which fails every comparison, counts as too large.
    if (!(value <= 1e15)) return Error{std::string(load_messages::kTooLarge)};
    if (value == 0) return Error{std::string(load_messages::kZero)};
    if (value < 0) return Error{std::string(load_messages::kNegative)};
  }
  if (values.size() >= static_cast<std::size_t>(MaxValues))
    return Error{std::string(load_messages::kTooLong)};
  if (values.size() < static_cast<std::size_t>(MinValues))
    return Error{std::string(load_messages::kTooShort)};
  return Success();
}

}  // namespace krv
