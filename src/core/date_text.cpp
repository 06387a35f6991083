/*
 * Reads a numeric date, with an optional time of day, and reports every field order it fits
 * instead of choosing one. ReadDate takes a short path for the commonest form, otherwise it splits
 * the text into three digit runs and lets the position of the four-digit year decide which orders
 * to test. A result can carry date parts and still have no format set, when the shape fits but the
 * date does not exist.
 */
#include "core/date_text.h"

namespace krv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at `i` into `value`; the number of digits read.
int ReadDigits(std::string_view text, std::size_t& i, int& value) {
  const std::size_t start = i;
  value = 0;
  // Stopping at five digits keeps the value far from overflow and still tells a five-digit run
  // from a four-digit year.
  while (i < text.size() && IsDigit(text[i]) && i - start < 5)
    value = value * 10 + (text[i++] - '0');
  return static_cast<int>(i - start);
}

// Reads a time of day from `i` to the end of the text: hh:mm or hh:mm:ss, a fraction of a second
// and a "Z" allowed. The seconds since midnight, or -1.
int ReadTimeOfDay(std::string_view text, std::size_t i) {
  int hours = 0, minutes = 0, seconds = 0;
  if (ReadDigits(text, i, hours) != 2 || i >= text.size() || text[i++] != ':') return -1;
  if (ReadDigits(text, i, minutes) != 2) return -1;
  if (i < text.size() && text[i] == ':') {
    ++i;
    if (ReadDigits(text, i, seconds) != 2) return -1;
    if (i < text.size() && text[i] == '.') {
      ++i;
      int fraction = 0;
      // At least one digit must follow the point; the fraction is then dropped, and digits past
      // the fifth are skipped by the loop below.
      if (ReadDigits(text, i, fraction) == 0) return -1;
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
  }
  if (i < text.size() && text[i] == 'Z') ++i;
  // Second 60 is let through for leap seconds, so 23:59:60 gives 86400; 24:00 is refused.
  if (i != text.size() || hours > 23 || minutes > 59 || seconds > 60) return -1;
  // 09:30:15 gives (9 * 60 + 30) * 60 + 15 = 34215.
  return (hours * 60 + minutes) * 60 + seconds;
}

}  // namespace

DateReading ReadDate(std::string_view text) {
  DateReading reading;
  // The most common writing, yyyy-mm-dd and nothing else, read at once.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    // Characters below '0' wrap to large unsigned numbers, so the single test against 10 rejects
    // them too.
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(text[i] - '0'); };
    if (digit(0) < 10 && digit(1) < 10 && digit(2) < 10 && digit(3) < 10 && digit(5) < 10 &&
        digit(6) < 10 && digit(8) < 10 && digit(9) < 10) {
      reading.year = static_cast<int>(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3));
      reading.first = static_cast<int>(digit(5) * 10 + digit(6));
      reading.second = static_cast<int>(digit(8) * 10 + digit(9));
      reading.separator = '-';
      if (IsValidDate(reading.year, reading.first, reading.second)) reading.formats = kYearFirst;
      return reading;
    }
  }
  std::size_t i = 0;
  int parts[3];
  int digits[3];
  char separator = 0;
  for (int p = 0; p < 3; ++p) {
    digits[p] = ReadDigits(text, i, parts[p]);
    if (digits[p] == 0) return reading;
    if (p == 2) break;
    if (i >= text.size()) return reading;
    const char c = text[i++];
    if (c != '-' && c != '/' && c != '.') return reading;
    // Both separators must match: "2024-01/05" is no date.
    if (p == 1 && c != separator) return reading;
    separator = c;
  }
  if (i < text.size()) {
    // After the date only a blank or "T" may follow, and then a complete time; anything else
    // returns the reading as it was created.
    if (text[i] != ' ' && text[i] != 'T') return reading;
    const int seconds = ReadTimeOfDay(text, i + 1);
    if (seconds < 0) return reading;
    reading.seconds = seconds;
  }
  reading.separator = separator;
  // The year needs four digits: "24-01-05" matches neither branch and gets no format.
  if (digits[0] == 4 && digits[1] <= 2 && digits[2] <= 2) {
    reading.year = parts[0];
    reading.first = parts[1];
    reading.second = parts[2];
    if (IsValidDate(parts[0], parts[1], parts[2])) reading.formats = kYearFirst;
  } else if (digits[2] == 4 && digits[0] <= 2 && digits[1] <= 2) {
    reading.year = parts[2];
    reading.first = parts[0];
    reading.second = parts[1];
    // Both orders are tested: "25/04/2024" fits only day first, while "05/04/2024" fits both and
    // sets both flags.
    if (IsValidDate(parts[2], parts[1], parts[0])) reading.formats |= kDayFirst;
    if (IsValidDate(parts[2], parts[0], parts[1])) reading.formats |= kMonthFirst;
  }
  return reading;
}

}  // namespace krv
