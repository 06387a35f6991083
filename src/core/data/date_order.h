#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/data/date_text.h"
#include "core/result.h"

namespace krv {

// The order in which a date column gives day and month, with why it was taken.
struct DateOrderChoice {
  unsigned Format = kYearFirst;  // kYearFirst, kDayFirst or kMonthFirst
  std::string Form;              // the writing read: "dd/mm/yyyy", "yyyy-mm-dd hh:mm", ...
  std::string Reason;            // why this order: "the first part goes up to 31: it is the day", ...
  std::string OtherForm;         // the other day-month order when both fit every date, else ""
};

// Reads a date format as a user names it: "dd/mm/yyyy" or "mm/dd/yyyy" (also with "." or "-",
// and "yy"), "yyyy-mm-dd"; also "dmy", "mdy" and "ymd". Anything else is an error naming the
// forms understood.
Result<unsigned> ParseDateFormat(std::string_view text);

// The writing of the dates like `sample` under `format`: "dd/mm/yyyy", "mm/dd/yy",
// "yyyy-mm-dd hh:mm:ss", "yyyymmdd", "yyyy-mm", "yyyy-Qn", "mmm dd yyyy" or "dd mmm yyyy" (a
// month name).
std::string DateFormName(const DateReading& sample, unsigned format);

// Decides the order of day and month of a column of dates read as `dates`, which stand on the
// file lines `lines` (the same length), under the part orders `partOrders` that every one of them
// allows (kDayFirst | kMonthFirst when both fit every date), or under `chosen` when the user gave
// one (which must be among `partOrders`):
// - one order allowed: that one, the reason naming the day above 12 that decides it;
// - both: the order under which the dates are strictly monotone (neighbours written alike,
//   equal under either order, passed over) and most regularly spaced. The
//   steps between neighbours are measured in calendar days, business days (Monday to Friday)
//   and months (a month-end to the next counts as one month), and a reading's irregularity is,
//   in its most regular unit, the median absolute deviation of the steps over their median,
//   then the largest deviation over the median. Fails, naming both readings and how to choose,
//   when neither reading is monotone or both are equally regular.
// No dates at all is an error.
Result<DateOrderChoice> DecideDateOrder(std::span<const DateReading> dates,
                                        std::span<const std::int64_t> lines, unsigned partOrders,
                                        std::optional<unsigned> chosen = std::nullopt);

}  // namespace krv
