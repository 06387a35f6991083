#include "core/data/date_order.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/ascii_text.h"
#include "core/number_format.h"

namespace krv {

namespace {

constexpr double kSecondsPerDay = 86400;
// Irregularities closer than this count as equal.
constexpr double kTieTolerance = 1e-9;

int DaysInMonth(int year, int month) {
  int days = 28;
  while (days < 31 && IsValidDate(year, month, days + 1)) ++days;
  return days;
}

// Days since 1970-01-01.
std::int64_t DayNumber(const CalendarDate& date) {
  const std::chrono::sys_days day{std::chrono::year(date.Year) /
                                  static_cast<unsigned>(date.Month) /
                                  static_cast<unsigned>(date.Day)};
  return day.time_since_epoch().count();
}

// The units the steps between dates are measured in.
enum class StepUnit { kDays, kBusinessDays, kMonths };
constexpr StepUnit kUnits[] = {StepUnit::kDays, StepUnit::kBusinessDays, StepUnit::kMonths};

// Where a date and time of day stands on the scale of `unit`: days since 1970; business days
// since then (a weekend day stands where the Friday before it ends); months since year 0, a
// month's last day standing where the next month starts.
double Position(const CalendarDate& date, int seconds, StepUnit unit) {
  const double dayFraction = seconds / kSecondsPerDay;
  switch (unit) {
    case StepUnit::kDays:
      return static_cast<double>(DayNumber(date)) + dayFraction;
    case StepUnit::kBusinessDays: {
      const std::int64_t fromMonday = DayNumber(date) + 3;  // 1970-01-01 was a Thursday
      const std::int64_t weeks = fromMonday >= 0 ? fromMonday / 7 : (fromMonday - 6) / 7;
      const std::int64_t weekday = fromMonday - weeks * 7;  // 0 Monday .. 6 Sunday
      return static_cast<double>(weeks * 5 + std::min<std::int64_t>(weekday, 5)) +
             (weekday < 5 ? dayFraction : 0.0);
    }
    case StepUnit::kMonths: {
      // The same day of the month stands at the same place in every month, so that the 3rd of
      // one month to the 3rd of the next is one month whatever their lengths.
      const int days = DaysInMonth(date.Year, date.Month);
      const double inMonth =
          date.Day == days && seconds == 0 ? 1.0 : (date.Day - 1 + dayFraction) / 31.0;
      return date.Year * 12.0 + (date.Month - 1) + inMonth;
    }
  }
  return 0;
}

double Median(std::vector<double> values) {
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  return (*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle)) +
          upper) / 2;
}

// How irregular the steps of one reading are in its most regular unit.
struct Spacing {
  double Deviation = INFINITY;  // median absolute deviation of the steps over their median
  double Largest = INFINITY;    // largest absolute deviation over the median
  StepUnit Unit = StepUnit::kDays;
  double MedianStep = 0;  // in Unit
  double ShortestDays = 0, LongestDays = 0;  // the steps in calendar days

  bool MoreRegularThan(const Spacing& other) const {
    if (Deviation < other.Deviation - kTieTolerance) return true;
    if (Deviation > other.Deviation + kTieTolerance) return false;
    return Largest < other.Largest - kTieTolerance;
  }
};

// A reading of the dates under one order of day and month.
struct Reading {
  unsigned Format = 0;
  std::vector<CalendarDate> Dates;
  std::int64_t AgainstLine = 0;  // the line of the first step that breaks strict monotony; 0: none
  Spacing Steps;
};

Reading ReadAs(std::span<const DateReading> dates, std::span<const std::int64_t> lines,
               unsigned format) {
  Reading reading;
  reading.Format = format;
  reading.Dates.reserve(dates.size());
  for (const DateReading& date : dates) reading.Dates.push_back(DateOf(date, format));
  // Neighbours written alike are equal under either order, so they tell nothing and are passed
  // over; every other step must go the one way.
  std::vector<std::size_t> stepEnds;  // i for each step from a date to a later-written one
  int direction = 0;
  for (std::size_t i = 1; i < dates.size() && reading.AgainstLine == 0; ++i) {
    const std::int64_t before = SortKey(dates[i - 1], format);
    const std::int64_t after = SortKey(dates[i], format);
    if (after == before) continue;
    const int step = after > before ? 1 : -1;
    if (direction != 0 && step != direction) reading.AgainstLine = lines[i];
    direction = step;
    stepEnds.push_back(i);
  }
  if (reading.AgainstLine != 0 || stepEnds.empty()) return reading;
  for (StepUnit unit : kUnits) {
    std::vector<double> steps;
    steps.reserve(stepEnds.size());
    for (std::size_t i : stepEnds) {
      steps.push_back(std::abs(Position(reading.Dates[i], dates[i].seconds, unit) -
                               Position(reading.Dates[i - 1], dates[i - 1].seconds, unit)));
    }
    const double median = Median(steps);
    if (!(median > 0)) continue;
    std::vector<double> deviations;
    deviations.reserve(steps.size());
    for (double step : steps) deviations.push_back(std::abs(step - median));
    Spacing spacing;
    spacing.Deviation = Median(deviations) / median;
    spacing.Largest = *std::max_element(deviations.begin(), deviations.end()) / median;
    spacing.Unit = unit;
    spacing.MedianStep = median;
    if (spacing.MoreRegularThan(reading.Steps)) reading.Steps = spacing;
  }
  double shortest = INFINITY, longest = 0;
  for (std::size_t i : stepEnds) {
    const double step = std::abs(Position(reading.Dates[i], dates[i].seconds, StepUnit::kDays) -
                                 Position(reading.Dates[i - 1], dates[i - 1].seconds, StepUnit::kDays));
    shortest = std::min(shortest, step);
    longest = std::max(longest, step);
  }
  reading.Steps.ShortestDays = shortest;
  reading.Steps.LongestDays = longest;
  return reading;
}

std::string Counted(double count, const char* unit) {
  const std::string number = FormatGeneral(std::round(count * 100) / 100);
  return number + " " + unit + (number == "1" ? "" : "s");
}

// "every month", "every 7 days".
std::string Every(const std::string& counted) {
  return counted.starts_with("1 ") ? "every " + counted.substr(2) : "every " + counted;
}

// A step of `days` calendar days in words: minutes, hours or days.
std::string DaysInWords(double days) {
  const double seconds = days * kSecondsPerDay;
  if (seconds < 3600) return Counted(seconds / 60, "minute");
  if (seconds < kSecondsPerDay) return Counted(seconds / 3600, "hour");
  return Counted(days, "day");
}

// The usual step of a regular reading: "1 month", "7 days", "1 business day", "5 minutes".
std::string UsualStep(const Spacing& spacing) {
  switch (spacing.Unit) {
    case StepUnit::kMonths: return Counted(spacing.MedianStep, "month");
    case StepUnit::kBusinessDays:
      if (spacing.MedianStep >= 1) return Counted(spacing.MedianStep, "business day");
      return DaysInWords(spacing.MedianStep);
    case StepUnit::kDays: return DaysInWords(spacing.MedianStep);
  }
  return {};
}

std::string StepRange(const Spacing& spacing) {
  return "steps of " + DaysInWords(spacing.ShortestDays) + " to " +
         DaysInWords(spacing.LongestDays);
}

std::string Span(const Reading& reading) {
  return FormatIsoDate(reading.Dates.front()) + " to " + FormatIsoDate(reading.Dates.back());
}

constexpr std::string_view kHowToChoose =
    "give the date format (--date-format, date_format= or the column dialog's date order)";

// The reason for an order that the dates allow alone: the largest part that can only be a day.
std::string FixedOrderReason(std::span<const DateReading> dates, unsigned format) {
  int largest = 0;
  for (const DateReading& date : dates)
    largest = std::max(largest, format == kDayFirst ? date.first : date.second);
  return std::string(format == kDayFirst ? "the first" : "the second") + " part goes up to " +
         std::to_string(largest) + ": it is the day";
}

}  // namespace

Result<unsigned> ParseDateFormat(std::string_view text) {
  const std::string folded = AsciiLowered(std::string(TrimBlanks(text)));
  std::string letters;
  for (char c : folded)
    if (c != '/' && c != '.' && c != '-' && c != ' ') letters += c;
  if (letters == "ddmmyyyy" || letters == "ddmmyy" || letters == "dmy") return kDayFirst;
  if (letters == "mmddyyyy" || letters == "mmddyy" || letters == "mdy") return kMonthFirst;
  if (letters == "yyyymmdd" || letters == "ymd") return kYearFirst;
  return Error{"Unknown date format \"" + std::string(text) +
               "\": give dd/mm/yyyy, mm/dd/yyyy or yyyy-mm-dd"};
}

std::string DateFormName(const DateReading& sample, unsigned format) {
  const std::string year = sample.yearDigits == 2 ? "yy" : "yyyy";
  const std::string separator(1, sample.separator ? sample.separator : '-');
  std::string form;
  switch (sample.shape) {
    case DateShape::kYearMonth: form = "yyyy-mm"; break;
    case DateShape::kQuarter: form = "yyyy-Qn"; break;
    case DateShape::kCompact: form = "yyyymmdd"; break;
    case DateShape::kNamed:
      form = sample.namedPlace == 0   ? "mmm dd " + year
             : sample.namedPlace == 1 ? year + " mmm dd"
                                      : "dd mmm " + year;
      break;
    case DateShape::kNumeric:
      if (format == kDayFirst)
        form = "dd" + separator + "mm" + separator + year;
      else if (format == kMonthFirst)
        form = "mm" + separator + "dd" + separator + year;
      else
        form = year + separator + "mm" + separator + "dd";
      break;
  }
  if (sample.hasTime) form += sample.hasSeconds ? " hh:mm:ss" : " hh:mm";
  return form;
}

Result<DateOrderChoice> DecideDateOrder(std::span<const DateReading> dates,
                                        std::span<const std::int64_t> lines, unsigned partOrders,
                                        std::optional<unsigned> chosen) {
  if (dates.empty()) return Error{std::string("No date to read...")};
  DateOrderChoice choice;
  const DateReading sample = dates.front();
  const bool open = (partOrders & kDayFirst) && (partOrders & kMonthFirst);
  const auto formOf = [&](unsigned format) { return DateFormName(sample, format); };
  if (chosen) {
    choice.Format = *chosen;
    choice.Reason = "as chosen";
  } else if (!open) {
    choice.Format = partOrders & kYearFirst  ? kYearFirst
                    : partOrders & kDayFirst ? kDayFirst
                                             : kMonthFirst;
    if (choice.Format == kYearFirst)
      choice.Reason = sample.shape == DateShape::kNamed ? "the month is named" : "the year comes first";
    else
      choice.Reason = FixedOrderReason(dates, choice.Format);
  } else {
    const Reading dayFirst = ReadAs(dates, lines, kDayFirst);
    const Reading monthFirst = ReadAs(dates, lines, kMonthFirst);
    const std::string dayForm = formOf(kDayFirst), monthForm = formOf(kMonthFirst);
    if (dayFirst.AgainstLine != 0 && monthFirst.AgainstLine != 0) {
      return Error{"Dates neither ascending nor descending, read as " + dayForm + " (line " +
                   std::to_string(dayFirst.AgainstLine) + ") or as " + monthForm + " (line " +
                   std::to_string(monthFirst.AgainstLine) + ")... " + std::string(kHowToChoose)};
    }
    const Reading* taken = nullptr;
    const Reading* other = nullptr;
    if (dayFirst.AgainstLine != 0 || monthFirst.AgainstLine != 0) {
      taken = dayFirst.AgainstLine == 0 ? &dayFirst : &monthFirst;
      other = taken == &dayFirst ? &monthFirst : &dayFirst;
      choice.Reason = "day and month fit both ways; read as " + formOf(other->Format) +
                      " the dates would go back (line " + std::to_string(other->AgainstLine) + ")";
    } else if (dayFirst.Steps.MoreRegularThan(monthFirst.Steps) ||
               monthFirst.Steps.MoreRegularThan(dayFirst.Steps)) {
      taken = dayFirst.Steps.MoreRegularThan(monthFirst.Steps) ? &dayFirst : &monthFirst;
      other = taken == &dayFirst ? &monthFirst : &dayFirst;
      choice.Reason = "day and month fit both ways; spaced regularly as " + formOf(taken->Format) +
                      " (" + Every(UsualStep(taken->Steps)) + "), not as " +
                      formOf(other->Format) + " (" + StepRange(other->Steps) + ")";
    } else {
      return Error{"Day and month order left open: the dates read as " + dayForm + " (" +
                   Span(dayFirst) + ") and as " + monthForm + " (" + Span(monthFirst) +
                   ") are as regular... " + std::string(kHowToChoose)};
    }
    choice.Format = taken->Format;
  }
  choice.Form = formOf(choice.Format);
  if (open) choice.OtherForm = formOf(choice.Format == kDayFirst ? kMonthFirst : kDayFirst);
  return choice;
}

}  // namespace krv
