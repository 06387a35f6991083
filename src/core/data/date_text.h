#pragma once

#include <cstdint>
#include <string_view>

#include "core/data/calendar_date.h"

namespace krv {

// The orders in which a date text may give its parts, as bits of a set.
inline constexpr unsigned kYearFirst = 1;   // yyyy-mm-dd, and every writing whose order is fixed
inline constexpr unsigned kDayFirst = 2;    // dd.mm.yyyy
inline constexpr unsigned kMonthFirst = 4;  // mm/dd/yyyy
inline constexpr unsigned kAllDateFormats = kYearFirst | kDayFirst | kMonthFirst;

// How a date is written, beyond the order of its numeric parts.
enum class DateShape : unsigned char {
  kNumeric,    // three numbers split by "-", "/" or "."
  kYearMonth,  // yyyy-mm
  kQuarter,    // yyyy-Qn
  kCompact,    // yyyymmdd
  kNamed,      // with a month name
};

// A date text read without yet knowing the order of its parts.
struct DateReading {
  unsigned partOrders = 0;  // the part orders under which the text is a real day; 0: no date
  int year = 0;
  int first = 0;       // the month (year first) or the first part (year last)
  int second = 0;      // the part after that
  int seconds = 0;     // the time of day in seconds, 0 when none is given
  char separator = 0;  // "-", "/" or "." between numeric parts; 0 for a month name
  bool hasTime = false;   // a time of day follows the date
  bool hasSeconds = false;  // the time of day gives its seconds (hh:mm:ss)
  DateShape shape = DateShape::kNumeric;
  int yearDigits = 4;  // 4, or 2 for a two-digit year
  // With a month name, where it stands: 0 first ("Feb 17, 1998"), 1 after the year
  // ("1998-Feb-17"), 2 after the day ("17 Feb 1998").
  int namedPlace = 0;
};

// The year a two-digit year names: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
inline int CenturyYear(int twoDigitYear) {
  return twoDigitYear >= 69 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

// Reads a date in one of the writings of data files:
// - numbers: three parts split twice by the same "-", "/" or ".", the year of four digits first
//   (yyyy-mm-dd) or of four digits last, or of two after "/" or "." (dd.mm.yyyy, mm/dd/yy:
//   the order of day and month is left open);
//   a month of the year as yyyy-mm and a quarter as yyyy-Qn read as their first day;
// - month names in English, German or French, in full or cut to three letters or more ("Feb",
//   "Februar", "févr."): "Feb 17, 1998", "17 Feb 1998", "17-Feb-98", "17. Februar 1998";
// - with `compact`, also yyyymmdd in eight digits (only where the column is named as a date);
// then, after a blank or "T", a time of day may follow as hh:mm or hh:mm:ss (with a fraction of
// a second and a "Z" or an offset "+hh:mm" allowed, and ignored). Two-digit years follow
// CenturyYear. Anything else reads as no date.
DateReading ReadDate(std::string_view text, bool compact = false);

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

// Whether a column's header name says that it holds dates: "Date", "Datum", "Time", "Timestamp",
// "Day", "TIME_PERIOD" and the like, in any case.
bool IsDateColumnName(std::string_view name);

}  // namespace krv
