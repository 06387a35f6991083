#include "core/data/delimited_row_order.h"

#include <algorithm>
#include <span>

namespace krv::delimited {

namespace {

// Which way a column of dates runs, taken one date at a time: the way of most steps between
// neighbours, and the line of the first step the other way.
class DirectionTracker {
 public:
  void Take(std::int64_t key, std::int64_t line) {
    if (taken_++ > 0) {
      if (key > previous_ && up_++ == 0) firstUpLine_ = line;
      if (key < previous_ && down_++ == 0) firstDownLine_ = line;
    }
    previous_ = key;
  }
  bool Descending() const { return down_ > up_; }
  // The line of the first step against the way of most steps; 0 when none goes against it.
  std::int64_t AgainstLine() const {
    if (Descending()) return up_ > 0 ? firstUpLine_ : 0;
    return down_ > 0 ? firstDownLine_ : 0;
  }

 private:
  std::int64_t previous_ = 0;
  std::size_t taken_ = 0, up_ = 0, down_ = 0;
  std::int64_t firstUpLine_ = 0, firstDownLine_ = 0;
};

}  // namespace

Result<DateOrderChoice> DecideOrder(const ColumnDates& dates, unsigned partOrders,
                                    std::optional<unsigned> chosen) {
  std::vector<DateReading> readings;
  std::vector<std::int64_t> lines;
  // A chosen order or a year written first leaves nothing to decide from the dates but the
  // first one's writing: only that one is handed on, not a copy of them all.
  const bool fixed =
      chosen || ((partOrders & kYearFirst) != 0 &&
                 !((partOrders & kDayFirst) != 0 && (partOrders & kMonthFirst) != 0));
  const std::size_t handed =
      fixed ? std::min<std::size_t>(dates.rows.size(), 1) : dates.rows.size();
  readings.reserve(handed);
  lines.reserve(handed);
  for (const RowDate& row : std::span(dates.rows).first(handed)) {
    readings.push_back(row.Reading());
    lines.push_back(row.line);
  }
  if (!readings.empty()) {
    DateReading& first = readings.front();
    first.shape = dates.sample.shape;
    first.separator = dates.sample.separator;
    first.yearDigits = dates.sample.yearDigits;
    first.hasTime = dates.hasTime;
    first.hasSeconds = dates.hasSeconds;
  }
  return DecideDateOrder(readings, lines, partOrders, chosen);
}

Status PutInTimeOrder(const Layout& layout, const ColumnDates& dates, unsigned partOrders,
                      std::optional<unsigned> chosen, DataSet& dataSet) {
  const Result<DateOrderChoice> choice = DecideOrder(dates, partOrders, chosen);
  if (!choice) return Error{choice.error()};
  const unsigned format = choice->Format;
  DirectionTracker direction;
  dataSet.Dates.reserve(dates.rows.size());
  for (const RowDate& row : dates.rows) {
    const DateReading reading = row.Reading();
    direction.Take(SortKey(reading, format), row.line);
    dataSet.Dates.push_back(DateOf(reading, format));
  }
  if (dates.hasTime) {
    dataSet.TimesOfDay.reserve(dates.rows.size());
    for (const RowDate& row : dates.rows) dataSet.TimesOfDay.push_back(row.seconds);
  }
  dataSet.DateFormat = choice->Form;
  dataSet.DateFormatReason = choice->Reason;
  if (direction.AgainstLine() != 0) {
    return Error{At("Dates neither ascending nor descending...", direction.AgainstLine(),
                    layout.columns, layout.dateColumn)};
  }
  if (direction.Descending()) {
    std::reverse(dataSet.Values.begin(), dataSet.Values.end());
    std::reverse(dataSet.Dates.begin(), dataSet.Dates.end());
    std::reverse(dataSet.TimesOfDay.begin(), dataSet.TimesOfDay.end());
    dataSet.Reversed = true;
  }
  return Success();
}

}  // namespace krv::delimited
