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
inline bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The date as "yyyy-mm-dd".
std::string FormatIsoDate(const CalendarDate& date);

// The date and a time of day (seconds after midnight, 0 to 86400) as "yyyy-mm-dd hh:mm", or
// "yyyy-mm-dd hh:mm:ss" when the seconds are not whole minutes.
std::string FormatIsoDateTime(const CalendarDate& date, int secondsOfDay);

}  // namespace krv
