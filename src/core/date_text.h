#pragma once

#include <cstdint>
#include <string_view>

#include "core/calendar_date.h"

namespace krv {

// The orders in which a date text may give its parts, as bits of a set.
inline constexpr unsigned kYearFirst = 1;   // yyyy-mm-dd
inline constexpr unsigned kDayFirst = 2;    // dd.mm.yyyy
inline constexpr unsigned kMonthFirst = 4;  // mm/dd/yyyy
inline constexpr unsigned kAllDateFormats = kYearFirst | kDayFirst | kMonthFirst;

// A date text read without yet knowing the order of its parts.
struct DateReading {
  unsigned formats = 0;  // the orders under which the text is a real day; 0: no date
  int year = 0;
  int first = 0;       // the part after the year (year first) or the first part (year last)
  int second = 0;      // the part after that
  int seconds = 0;     // the time of day in seconds, 0 when none is given
  char separator = 0;  // "-", "/" or "."
};

// Reads a date: three parts of digits split twice by the same "-", "/" or ".", the year of four
// digits first or last, the other parts of one or two; then, after a blank or "T", a time of day
// may follow as hh:mm or hh:mm:ss (with a fraction of a second and a "Z" allowed, and ignored).
// Anything else reads as no date.
DateReading ReadDate(std::string_view text);

// The day `reading` names under `format`, one of the orders it allows.
inline CalendarDate DateOf(const DateReading& reading, unsigned format) {
  if (format == kDayFirst) return {reading.year, reading.second, reading.first};
  return {reading.year, reading.first, reading.second};
}

// A number that orders readings under `format` as their days and times fall.
inline std::int64_t SortKey(const DateReading& reading, unsigned format) {
  const CalendarDate date = DateOf(reading, format);
  return ((std::int64_t{date.Year} * 16 + date.Month) * 32 + date.Day) * 86400 + reading.seconds;
}

}  // namespace krv
