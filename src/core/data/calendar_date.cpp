/*
 * Pads each date field with zeros, so 5 March 987 becomes 0987-03-05.
 */
#include "core/data/calendar_date.h"

#include <cstdio>

namespace krv {

std::string FormatIsoDate(const CalendarDate& date) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

}  // namespace krv
