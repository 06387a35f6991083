/*
 * Pairs the rows of two series by an inner join on their calendar keys, or row by row when that
 * join is not possible. PairSeries first checks that both calendars hold dates, then whether both
 * hold times, which fixes the key for the steps after it, and then that each key sequence rises
 * strictly. Missing dates or a key out of order lead to PairByPosition with the reason; otherwise
 * a single merge walks both sequences. No state is kept between calls.
 */
#include "core/data/series_pairing.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <optional>
#include <tuple>

namespace krv {
namespace {

// The key a row is paired on: its date, and its time of day (0 when times are not compared).
using RowKey = std::tuple<CalendarDate, std::int32_t>;

// The constant 0 makes all keys of one date equal, so comparison rests on the date alone. Pass
// withTimes only when TimesOfDay covers the row, as the index is not checked.
RowKey KeyOf(const QuoteCalendar& calendar, std::size_t row, bool withTimes) {
  return {calendar.Dates[row], withTimes ? calendar.TimesOfDay[row] : 0};
}

std::string FormatKey(const RowKey& key, bool withTimes) {
  std::string text = FormatIsoDate(std::get<0>(key));
  if (withTimes) {
    const std::int32_t seconds = std::get<1>(key);
    char time[32];
    // Seconds appear only when they are not zero: 34200 gives 09:30, 34215 gives 09:30:15.
    if (seconds % 60 == 0) {
      std::snprintf(time, sizeof time, " %02d:%02d", seconds / 3600, seconds / 60 % 60);
    } else {
      std::snprintf(time, sizeof time, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                    seconds % 60);
    }
    text += time;
  }
  return text;
}

// Why the keys of set `number` cannot be joined on: the first key that repeats or goes back;
// nothing when they rise strictly.
std::optional<std::string> OrderFault(const QuoteCalendar& calendar, bool withTimes, int number) {
  // Starts at 1 so that a previous row exists; a calendar of one row has no fault.
  for (std::size_t row = 1; row < calendar.Dates.size(); ++row) {
    const RowKey previous = KeyOf(calendar, row - 1, withTimes);
    const RowKey current = KeyOf(calendar, row, withTimes);
    if (current > previous) continue;
    const std::string set = "set " + std::to_string(number);
    const std::string what = withTimes ? "dates and times" : "dates";
    if (current == previous)
      return set + " has " + FormatKey(current, withTimes) + " more than once";
    return set + "'s " + what + " go back at " + FormatKey(current, withTimes);
  }
  return std::nullopt;
}

bool HasDates(const QuoteCalendar& calendar, std::size_t count) {
  assert(calendar.Dates.empty() || calendar.Dates.size() == count);
  assert(calendar.TimesOfDay.empty() || calendar.TimesOfDay.size() == calendar.Dates.size());
  // With asserts compiled out, a calendar of the wrong length counts as undated, which keeps the
  // merge's row indices within Dates.
  return !calendar.Dates.empty() && calendar.Dates.size() == count;
}

bool HasTimes(const QuoteCalendar& calendar) {
  return !calendar.TimesOfDay.empty() && calendar.TimesOfDay.size() == calendar.Dates.size();
}

SeriesPairing PairByPosition(std::size_t n1, std::size_t n2, const std::string& reason) {
  SeriesPairing pairing;
  pairing.Basis = PairingBasis::Position;
  const std::size_t common = std::min(n1, n2);
  for (std::size_t row = 0; row < common; ++row) {
    pairing.Rows1.push_back(static_cast<int>(row));
    pairing.Rows2.push_back(static_cast<int>(row));
  }
  // One of the two counts is 0, as common is the smaller length: 5 and 3 quotes give 2 and 0.
  pairing.OnlyIn1 = static_cast<std::int64_t>(n1 - common);
  pairing.OnlyIn2 = static_cast<std::int64_t>(n2 - common);
  std::string text;
  if (n1 == n2) {
    text = FormatCount(static_cast<std::int64_t>(n1)) + " quotes in each set, paired by position";
  } else {
    const bool firstShorter = n1 < n2;
    const auto shorter = FormatCount(static_cast<std::int64_t>(common));
    const auto longer = FormatCount(static_cast<std::int64_t>(std::max(n1, n2)));
    text = std::string("set ") + (firstShorter ? "1" : "2") + " has " + shorter + " quotes, set " +
           (firstShorter ? "2 " : "1 ") + longer + ": the first " + shorter +
           " of each are paired, by position";
  }
  pairing.Reason = reason;
  pairing.Description = reason.empty() ? text : reason + ": " + text;
  return pairing;
}

}  // namespace

std::string FormatCount(std::int64_t count) {
  const bool negative = count < 0;
  std::string digits = std::to_string(negative ? -count : count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in when a multiple of three digits remains: 1858 has three left at i = 1. The
    // test i > 0 keeps 858 from starting with a space.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return negative ? "-" + grouped : grouped;
}

SeriesPairing PairSeries(std::size_t n1, QuoteCalendar calendar1, std::size_t n2,
                         QuoteCalendar calendar2) {
  const bool dated1 = HasDates(calendar1, n1);
  const bool dated2 = HasDates(calendar2, n2);
  if (!dated1 || !dated2) {
    std::string reason;
    // At most one of these two applies; with both sets undated the reason stays empty.
    if (dated1) reason = "set 2 has no dates";
    if (dated2) reason = "set 1 has no dates";
    return PairByPosition(n1, n2, reason);
  }
  const bool withTimes = HasTimes(calendar1) && HasTimes(calendar2);
  // Set 1 is checked first, so when both sets have a fault only its own is reported.
  if (std::optional<std::string> fault = OrderFault(calendar1, withTimes, 1))
    return PairByPosition(n1, n2, *fault);
  if (std::optional<std::string> fault = OrderFault(calendar2, withTimes, 2))
    return PairByPosition(n1, n2, *fault);

  // Both key sequences rise strictly: one merge finds the common keys.
  SeriesPairing pairing;
  pairing.Basis = withTimes ? PairingBasis::DateAndTime : PairingBasis::Date;
  std::size_t row1 = 0, row2 = 0;
  while (row1 < n1 && row2 < n2) {
    const RowKey key1 = KeyOf(calendar1, row1, withTimes);
    const RowKey key2 = KeyOf(calendar2, row2, withTimes);
    // The smaller key cannot turn up later in the other set, whose keys only rise, so its row is
    // counted as unmatched and passed. Days 1, 2, 4 against 2, 3, 4 give the row pairs (1, 0) and
    // (2, 2), with one day left over in each set.
    if (key1 < key2) {
      ++pairing.OnlyIn1;
      ++row1;
    } else if (key2 < key1) {
      ++pairing.OnlyIn2;
      ++row2;
    } else {
      pairing.Rows1.push_back(static_cast<int>(row1++));
      pairing.Rows2.push_back(static_cast<int>(row2++));
    }
  }
  // The loop ends when either set runs out; rows still left in the other have no partner.
  pairing.OnlyIn1 += static_cast<std::int64_t>(n1 - row1);
  pairing.OnlyIn2 += static_cast<std::int64_t>(n2 - row2);
  const bool one = pairing.Rows1.size() == 1;
  pairing.Description = FormatCount(static_cast<std::int64_t>(pairing.Rows1.size())) +
                        (withTimes ? (one ? " common date and time; " : " common dates and times; ")
                                   : (one ? " common date; " : " common dates; ")) +
                        FormatCount(pairing.OnlyIn1) + " only in set 1, " +
                        FormatCount(pairing.OnlyIn2) + " only in set 2";
  return pairing;
}

}  // namespace krv
