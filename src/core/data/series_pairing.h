#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/data/calendar_date.h"

namespace krv {

// The calendar of a series' quotes: the date of each quote and, when its file gave them, the time
// of day in seconds after midnight (DataSet::Dates and DataSet::TimesOfDay). Both are empty for a
// series without dates; TimesOfDay is empty or as long as Dates.
struct QuoteCalendar {
  std::span<const CalendarDate> Dates;
  std::span<const std::int32_t> TimesOfDay;
};

// On what two series were paired.
enum class PairingBasis {
  Position,     // row i of set 1 with row i of set 2, i = 0 .. min(n1, n2) - 1
  Date,         // the rows of equal dates
  DateAndTime,  // the rows of equal dates and times of day
};

// Which row of set 1 goes with which row of set 2, in time order, and why.
struct SeriesPairing {
  PairingBasis Basis = PairingBasis::Position;
  // Rows1[p] and Rows2[p] are the rows (quote indices from 0) of the p-th pair, both rising.
  std::vector<int> Rows1, Rows2;
  // On a date basis: the dates (or dates and times) of set 1 absent from set 2, and the reverse.
  // On the position basis: the rows of the longer set left out, and 0.
  std::int64_t OnlyIn1 = 0, OnlyIn2 = 0;
  // Why a pairing by position was taken although a set has dates ("set 2 has no dates", "set 1
  // has 2024-01-02 more than once"); empty on a date basis and when neither set has dates.
  std::string Reason;
  // What was done, as the fronts print it: "1 858 common dates; 2 only in set 1, 0 only in set 2",
  // or, by position, "set 2 has 599 quotes, set 1 1 860: the first 599 of each are paired, by
  // position", preceded by the reason when one set has dates and the other has not.
  std::string Description;
};

// Decides how the n1 quotes of set 1 and the n2 quotes of set 2 are paired, for every computation
// on two series. Both calendars hold dates, each strictly rising in time: the rows of equal
// dates are paired (an inner join on the calendar), on the date and the time of day when both
// calendars hold times, on the date alone otherwise. In every other case the rows are paired by
// position over the shorter length: when either set has no dates, or when a set's keys do not
// rise strictly (a date repeated, as intraday rows give when the other set has no times), and
// the description names the reason. A calendar that is not empty holds one date per quote.
//
// The rows are paired as quotes. A computation on returns takes them within each series first:
// the return of a row is the return from the same series' previous quote (its previous row), so
// a day missing from one series gives one missing return pair and no shift; a return pair exists
// for each paired row that is the first row of neither series.
SeriesPairing PairSeries(std::size_t n1, QuoteCalendar calendar1, std::size_t n2,
                         QuoteCalendar calendar2);

// A count with its thousands separated by a space: 1858 as "1 858", 1234567 as "1 234 567".
std::string FormatCount(std::int64_t count);

}  // namespace krv
