#include "core/data_set_values.h"

#include <string>

#include "core/data_file.h"

namespace krv {

Status CheckDataSetValues(std::span<const double> values) {
  for (double value : values)
    if (const auto fault = QuoteFault(value)) return Error{std::string(*fault)};
  if (values.size() >= static_cast<std::size_t>(MaxValues))
    return Error{std::string(load_messages::kTooLong)};
  if (values.size() < static_cast<std::size_t>(MinValues))
    return Error{std::string(load_messages::kTooShort)};
  return Success();
}

}  // namespace krv
