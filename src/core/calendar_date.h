#pragma once

#include <compare>
#include <string>

namespace krv {

// A day of the proleptic Gregorian calendar, as a data file's date column names it.
struct CalendarDate {
  int Year = 0;   // 1 to 9999
  int Month = 0;  // 1 to 12
  int Day = 0;    // 1 to the length of the month
  auto operator<=>(const CalendarDate&) const = default;
};

// Whether year, month and day name a real day (29 February only in leap years), years 1 to 9999.
bool IsValidDate(int year, int month, int day);

// The date as "yyyy-mm-dd".
std::string FormatIsoDate(const CalendarDate& date);

}  // namespace krv
