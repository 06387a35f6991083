#pragma once

// The dates of a delimited file's rows as read, and the time order they put the values in.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/data/data_file.h"
#include "core/data/date_order.h"
#include "core/data/date_text.h"
#include "core/data/delimited_layout.h"
#include "core/data/series_memory.h"
#include "core/result.h"

namespace krv::delimited {

// A kept row's date as read, and the line it stands on.
struct RowDate {
  std::int16_t year;
  std::uint8_t first;
  std::uint8_t second;
  std::int32_t seconds;
  std::int64_t line;

  static RowDate Of(const DateReading& reading, std::int64_t line) {
    return {static_cast<std::int16_t>(reading.year), static_cast<std::uint8_t>(reading.first),
            static_cast<std::uint8_t>(reading.second), reading.seconds, line};
  }
  DateReading Reading() const {
    DateReading reading;
    reading.year = year;
    reading.first = first;
    reading.second = second;
    reading.seconds = seconds;
    return reading;
  }
};

// The dates of a column as read, row by row, with what the writing of the first tells and
// whether any gives a time of day.
struct ColumnDates {
  std::vector<RowDate> rows;
  DateReading sample;  // the first date: its shape, separator and year digits
  bool hasTime = false;
  bool hasSeconds = false;

  // False when memory refuses room for the row (AppendToSeries).
  bool Take(const DateReading& reading, std::int64_t line) {
    if (rows.empty()) sample = reading;
    hasTime = hasTime || reading.hasTime;
    hasSeconds = hasSeconds || reading.hasSeconds;
    return AppendToSeries(rows, RowDate::Of(reading, line));
  }
};

// Decides the order of day and month of `dates`, which allow `partOrders`, or takes `chosen`.
Result<DateOrderChoice> DecideOrder(const ColumnDates& dates, unsigned partOrders,
                                    std::optional<unsigned> chosen);

// Puts the values and their dates (and times) in time order under the order of day and month
// decided for them: refuses dates that do not keep one direction, and reverses a series that
// runs newest first.
Status PutInTimeOrder(const Layout& layout, const ColumnDates& dates, unsigned partOrders,
                      std::optional<unsigned> chosen, DataSet& dataSet);

}  // namespace krv::delimited
