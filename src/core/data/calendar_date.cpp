/*
 * Formats calendar dates, with or without a time of day, as zero-padded text running from year to
 * second.
 */
#include "core/data/calendar_date.h"

#include <cstdio>

namespace krv {

std::string FormatIsoDate(const CalendarDate& date) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

std::string FormatIsoDateTime(const CalendarDate& date, int secondsOfDay) {
  char text[64];
  // 34230 splits into 9, 30 and 30 and prints as 09:30:30; 86400 gives hour 24 and prints as
  // 24:00.
  const int hours = secondsOfDay / 3600, minutes = secondsOfDay / 60 % 60, seconds = secondsOfDay % 60;
  if (seconds == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.Year, date.Month, date.Day,
                  hours, minutes);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.Year, date.Month,
                  date.Day, hours, minutes, seconds);
  return text;
}

}  // namespace krv
