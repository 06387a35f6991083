/*
 * Tests dates against the month lengths and prints them as text; the printing does not run the
 * test.
 */
#include "core/calendar_date.h"

#include <cstdio>

namespace krv {

bool IsValidDate(int year, int month, int day) {
  // The month must be in range before it indexes the table below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // So February has 28 days in 1900 but 29 in 2000.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int length = kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= length;
}

std::string FormatIsoDate(const CalendarDate& date) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

}  // namespace krv
