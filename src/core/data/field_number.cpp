/*
 * Rewrites a lone comma as a point in a copy of the text, then leaves the reading to ReadNumber.
 */
#include "core/data/field_number.h"

#include <algorithm>
#include <string>

#include "core/number_format.h"

namespace krv {

double ReadFieldNumber(std::string_view text) {
  const auto commas = std::count(text.begin(), text.end(), ',');
  if (commas != 1 || text.find('.') != std::string_view::npos) return ReadNumber(text);
  std::string withPoint(text);
  withPoint[withPoint.find(',')] = '.';
  return ReadNumber(withPoint);
}

}  // namespace krv
