#include "core/data/date_text.h"

#include <array>
#include <string>

#include "core/ascii_text.h"

namespace krv {

namespace {

// Reads a run of digits at `i` into `value`; the number of digits read.
int ReadDigits(std::string_view text, std::size_t& i, int& value) {
  const std::size_t start = i;
  value = 0;
  while (i < text.size() && IsDigitByte(text[i]) && i - start < 9)
    value = value * 10 + (text[i++] - '0');
  return static_cast<int>(i - start);
}

// Reads a time of day from `i` to the end of the text: hh:mm or hh:mm:ss, a fraction of a second
// and a "Z" or an offset ("+01:00", "-0500") allowed. The seconds since midnight, or -1.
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
      if (ReadDigits(text, i, fraction) == 0) return -1;
      while (i < text.size() && IsDigitByte(text[i])) ++i;
    }
  }
  if (i < text.size() && text[i] == 'Z') {
    ++i;
  } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
    int offset = 0;
    const int digits = ReadDigits(text, i, offset);
    if (digits == 2 && i < text.size() && text[i] == ':') {
      ++i;
      if (ReadDigits(text, i, offset) != 2) return -1;
    } else if (digits != 4 && digits != 2) {
      return -1;
    }
  }
  if (i != text.size() || hours > 23 || minutes > 59 || seconds > 60) return -1;
  return (hours * 60 + minutes) * 60 + seconds;
}

// Whether the time of day that starts at `i` gives its seconds: hh:mm:ss.
bool HasSeconds(std::string_view text, std::size_t i) {
  return text.size() > i + 5 && text[i + 5] == ':';
}

// The month names of English, German and French in full, lower case, UTF-8; a name cut to three
// letters or more stands for its month when every month it could start agrees.
struct MonthName {
  std::string_view name;
  int month;
};
constexpr std::array kMonthNames = {
    MonthName{"january", 1},         MonthName{"januar", 1},     MonthName{"j\xC3\xA4nner", 1},
    MonthName{"janvier", 1},         MonthName{"february", 2},   MonthName{"februar", 2},
    MonthName{"f\xC3\xA9vrier", 2},  MonthName{"fevrier", 2},    MonthName{"march", 3},
    MonthName{"m\xC3\xA4rz", 3},     MonthName{"maerz", 3},      MonthName{"mrz", 3},
    MonthName{"mars", 3},            MonthName{"april", 4},      MonthName{"avril", 4},
    MonthName{"may", 5},             MonthName{"mai", 5},        MonthName{"june", 6},
    MonthName{"juni", 6},            MonthName{"juin", 6},       MonthName{"july", 7},
    MonthName{"juli", 7},            MonthName{"juillet", 7},    MonthName{"august", 8},
    MonthName{"ao\xC3\xBBt", 8},     MonthName{"aout", 8},       MonthName{"september", 9},
    MonthName{"septembre", 9},       MonthName{"october", 10},   MonthName{"oktober", 10},
    MonthName{"octobre", 10},        MonthName{"november", 11},  MonthName{"novembre", 11},
    MonthName{"december", 12},       MonthName{"dezember", 12},  MonthName{"d\xC3\xA9" "cembre", 12},
    MonthName{"decembre", 12},
};

// The month a word names, 0 for none.
int MonthOf(std::string_view word) {
  if (word.size() < 3) return 0;
  const std::string lowered = AsciiLowered(word);
  int month = 0;
  for (const MonthName& known : kMonthNames) {
    if (known.name.substr(0, lowered.size()) != lowered) continue;
    if (month != 0 && month != known.month) return 0;
    month = known.month;
  }
  return month;
}

bool IsWordByte(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }

// Reads a date written with a month name: "Feb 17, 1998", "17 Feb 1998", "17-Feb-98",
// "17. Februar 1998", "1998-Feb-17", a time of day allowed after a blank.
DateReading ReadNamedDate(std::string_view text) {
  DateReading reading;
  struct Part {
    int value = 0;   // the number, or the month of a word
    int digits = 0;  // 0 for a word
  };
  Part parts[3];
  int count = 0;
  std::size_t i = 0;
  std::size_t timeStart = std::string_view::npos;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '-' || c == '/' || c == '.' || c == ',') {
      ++i;
      continue;
    }
    if (count == 3) {
      // After the date only a time of day, set off by a blank.
      if (text[i - 1] != ' ') return reading;
      timeStart = i;
      break;
    }
    Part& part = parts[count++];
    if (IsDigitByte(c)) {
      part.digits = ReadDigits(text, i, part.value);
      if (i < text.size() && text[i] == ':') return reading;
    } else if (IsWordByte(c)) {
      const std::size_t start = i;
      while (i < text.size() && IsWordByte(text[i])) ++i;
      part.value = MonthOf(text.substr(start, i - start));
      if (part.value == 0) return reading;
    } else {
      return reading;
    }
  }
  if (count != 3) return reading;
  if (timeStart != std::string_view::npos) {
    const int seconds = ReadTimeOfDay(text, timeStart);
    if (seconds < 0) return reading;
    reading.seconds = seconds;
    reading.hasTime = true;
    reading.hasSeconds = HasSeconds(text, timeStart);
  }
  reading.shape = DateShape::kNamed;
  const auto year = [](const Part& part) {
    return part.digits == 4 ? part.value : part.digits == 2 ? CenturyYear(part.value) : -1;
  };
  const auto day = [](const Part& part) {
    return part.digits == 1 || part.digits == 2 ? part.value : -1;
  };
  int y = -1, m = 0, d = -1;
  if (parts[0].digits == 0 && parts[1].digits != 0 && parts[2].digits != 0) {
    m = parts[0].value, d = day(parts[1]), y = year(parts[2]);  // Feb 17, 1998
    reading.namedPlace = 0;
  } else if (parts[1].digits == 0 && parts[0].digits == 4 && parts[2].digits != 0) {
    y = parts[0].value, m = parts[1].value, d = day(parts[2]);  // 1998-Feb-17
    reading.namedPlace = 1;
  } else if (parts[1].digits == 0 && parts[0].digits != 0 && parts[2].digits != 0) {
    d = day(parts[0]), m = parts[1].value, y = year(parts[2]);  // 17 Feb 1998
    reading.namedPlace = 2;
  }
  if (y < 0 || d < 0 || !IsValidDate(y, m, d)) return reading;
  reading.year = y;
  reading.first = m;
  reading.second = d;
  reading.yearDigits = parts[0].digits == 4 || parts[2].digits == 4 ? 4 : 2;
  reading.partOrders = kYearFirst;
  return reading;
}

}  // namespace

DateReading ReadDate(std::string_view text, bool compact) {
  DateReading reading;
  // The most common writing, yyyy-mm-dd and nothing else, read at once.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(text[i] - '0'); };
    if (digit(0) < 10 && digit(1) < 10 && digit(2) < 10 && digit(3) < 10 && digit(5) < 10 &&
        digit(6) < 10 && digit(8) < 10 && digit(9) < 10) {
      reading.year = static_cast<int>(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3));
      reading.first = static_cast<int>(digit(5) * 10 + digit(6));
      reading.second = static_cast<int>(digit(8) * 10 + digit(9));
      reading.separator = '-';
      if (IsValidDate(reading.year, reading.first, reading.second)) reading.partOrders = kYearFirst;
      return reading;
    }
  }
  if (text.empty()) return reading;
  if (!IsDigitByte(text.front())) return ReadNamedDate(text);
  std::size_t i = 0;
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  char separator = 0;
  int partCount = 0;
  for (int p = 0; p < 3; ++p) {
    digits[p] = ReadDigits(text, i, parts[p]);
    if (digits[p] == 0) {
      // yyyy-Qn: a quarter, read as its first day.
      if (p == 1 && separator == '-' && digits[0] == 4 && i + 2 == text.size() &&
          (text[i] == 'Q' || text[i] == 'q') && text[i + 1] >= '1' && text[i + 1] <= '4') {
        reading.year = parts[0];
        reading.first = (text[i + 1] - '1') * 3 + 1;
        reading.second = 1;
        reading.separator = separator;
        reading.shape = DateShape::kQuarter;
        if (IsValidDate(reading.year, reading.first, 1)) reading.partOrders = kYearFirst;
        return reading;
      }
      return ReadNamedDate(text);
    }
    partCount = p + 1;
    if (p == 2) break;
    if (i >= text.size()) break;
    const char c = text[i];
    if (c != '-' && c != '/' && c != '.') {
      if (c == ' ' && p == 0) return ReadNamedDate(text);  // 17 Feb 1998
      break;
    }
    ++i;
    if (p == 1 && c != separator) return reading;
    separator = c;
  }
  if (partCount == 1) {
    // yyyymmdd, where the column is named as a date.
    if (compact && digits[0] == 8 && i == text.size()) {
      reading.year = parts[0] / 10000;
      reading.first = parts[0] / 100 % 100;
      reading.second = parts[0] % 100;
      reading.shape = DateShape::kCompact;
      if (IsValidDate(reading.year, reading.first, reading.second)) reading.partOrders = kYearFirst;
    }
    return reading;
  }
  if (partCount == 2) {
    // yyyy-mm: a month, read as its first day.
    if (separator == '-' && digits[0] == 4 && digits[1] == 2 && i == text.size() &&
        IsValidDate(parts[0], parts[1], 1)) {
      reading.year = parts[0];
      reading.first = parts[1];
      reading.second = 1;
      reading.separator = separator;
      reading.shape = DateShape::kYearMonth;
      reading.partOrders = kYearFirst;
    }
    return reading;
  }
  if (i < text.size()) {
    if (text[i] != ' ' && text[i] != 'T') return reading;
    const int seconds = ReadTimeOfDay(text, i + 1);
    if (seconds < 0) return reading;
    reading.seconds = seconds;
    reading.hasTime = true;
    reading.hasSeconds = HasSeconds(text, i + 1);
  }
  reading.separator = separator;
  if (digits[0] == 4 && digits[1] <= 2 && digits[2] <= 2) {
    reading.year = parts[0];
    reading.first = parts[1];
    reading.second = parts[2];
    if (IsValidDate(parts[0], parts[1], parts[2])) reading.partOrders = kYearFirst;
  } else if ((digits[2] == 4 || (digits[2] == 2 && separator != '-')) && digits[0] <= 2 &&
             digits[1] <= 2) {
    // A two-digit year stands last, after "/" or "." only: "24-01-02" may as well be year first.
    reading.year = digits[2] == 4 ? parts[2] : CenturyYear(parts[2]);
    reading.yearDigits = digits[2];
    reading.first = parts[0];
    reading.second = parts[1];
    if (IsValidDate(reading.year, parts[1], parts[0])) reading.partOrders |= kDayFirst;
    if (IsValidDate(reading.year, parts[0], parts[1])) reading.partOrders |= kMonthFirst;
  }
  return reading;
}

bool IsDateColumnName(std::string_view name) {
  std::string folded;
  for (char c : name)
    if (IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80) folded += AsciiLower(c);
  for (std::string_view known :
       {"date", "datum", "time", "timestamp", "day", "timeperiod", "period", "datetime", "dates",
        "tradedate", "tradingday", "jour", "fecha", "data", "observationdate", "obsdate",
        "valuedate", "asof", "asofdate", "periode", "p\xC3\xA9riode", "zeit", "tag", "stichtag"})
    if (folded == known) return true;
  return false;
}

}  // namespace krv
