/*
 * Checks how PairSeries matches the rows of two quote sets, first on small hand-made sets and then
 * on two sample files read with LoadDataFile. Weekday and Weekdays make the dates, Dated and
 * Undated wrap them in a Side, and a table of cases hands both sides to PairSeries. The expected
 * basis is the date, the date with the time, or the position when dates are missing, repeated or
 * going back. FormatCount, whose digit grouping also appears in the expected descriptions, has a
 * small table of its own.
 */
#include "core/data/series_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/data_file.h"

namespace krv {
namespace {

// Business days from 2024-01-01 on (Monday): day d of the list is the d-th weekday.
CalendarDate Weekday(int d) {
  // Each full week adds 7 calendar days: d = 4 gives 1 + 0 + 4 = 5 (Friday), d = 5 gives 1 + 7 + 0
  // = 8 (the next Monday). d must stay within 0 to 22, as 23 would give 32 January.
  const int day = 1 + (d / 5) * 7 + d % 5;  // 5 weekdays a week, January only
  return {2024, 1, day};
}

// The weekdays 0 .. count - 1 without those in `missing`.
std::vector<CalendarDate> Weekdays(int count, std::vector<int> missing = {}) {
  std::vector<CalendarDate> dates;
  for (int d = 0; d < count; ++d) {
    // `missing` holds list indices, not days of the month: {7, 8} leaves out 10 and 11 January.
    if (std::find(missing.begin(), missing.end(), d) == missing.end()) dates.push_back(Weekday(d));
  }
  return dates;
}

// The row count stands apart from the dates because an undated set still has rows. `times` is
// empty or runs parallel to `dates`, in seconds since midnight: 34200 is 09:30.
struct Side {
  std::size_t count;
  std::vector<CalendarDate> dates;
  std::vector<std::int32_t> times;
};

Side Dated(std::vector<CalendarDate> dates, std::vector<std::int32_t> times = {}) {
  // Braced initializers are evaluated left to right, so the size is read before the dates are
  // moved away.
  return {dates.size(), std::move(dates), std::move(times)};
}
Side Undated(std::size_t count) { return {count, {}, {}}; }

TEST(SeriesPairing, DecidesTheBasisAndSaysWhatItDid) {
  const CalendarDate jan2{2024, 1, 2}, jan3{2024, 1, 3};
  struct Case {
    const char* name;
    Side set1, set2;
    PairingBasis basis;
    std::vector<int> rows1, rows2;  // checked when not empty
    std::string description;
  };
  // In the first case 19 rows (index 4 missing) meet 18 (7 and 8 missing): 17 are common, 7 and 8
  // are only in set 1, and 4 is only in set 2. A repeated date is accepted when both sides have
  // times that tell the rows apart; against a daily set the same rows fall back to position.
  const Case cases[] = {
      {"two markets with different holidays", Dated(Weekdays(20, {4})), Dated(Weekdays(20, {7, 8})),
       PairingBasis::Date, {}, {}, "17 common dates; 2 only in set 1, 1 only in set 2"},
      {"a later start in set 2", Dated(Weekdays(10)), Dated(Weekdays(10, {0, 1})),
       PairingBasis::Date, {2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7},
       "8 common dates; 2 only in set 1, 0 only in set 2"},
      {"no common date", Dated({jan2}), Dated({jan3}), PairingBasis::Date, {}, {},
       "0 common dates; 1 only in set 1, 1 only in set 2"},
      {"times on both sides", Dated({jan2, jan2, jan3}, {34200, 34500, 34200}),
       Dated({jan2, jan3, jan3}, {34500, 34200, 34800}), PairingBasis::DateAndTime, {1, 2}, {0, 1},
       "2 common dates and times; 1 only in set 1, 1 only in set 2"},
      {"times on one side pair on the date", Dated({jan2, jan3}, {57600, 57600}),
       Dated({jan2, jan3}), PairingBasis::Date, {0, 1}, {0, 1},
       "2 common dates; 0 only in set 1, 0 only in set 2"},
      {"equal lengths without dates", Undated(1860), Undated(1860), PairingBasis::Position, {}, {},
       "1 860 quotes in each set, paired by position"},
      {"set 2 shorter without dates", Undated(1860), Undated(599), PairingBasis::Position, {}, {},
       "set 2 has 599 quotes, set 1 1 860: the first 599 of each are paired, by position"},
      {"set 1 shorter without dates", Undated(20), Undated(1234567), PairingBasis::Position,
       {}, {}, "set 1 has 20 quotes, set 2 1 234 567: the first 20 of each are paired, by position"},
      {"dates on one side only", Dated(Weekdays(3)), Undated(3), PairingBasis::Position,
       {0, 1, 2}, {0, 1, 2}, "set 2 has no dates: 3 quotes in each set, paired by position"},
      {"dates on the other side only", Undated(2), Dated(Weekdays(3)), PairingBasis::Position,
       {0, 1}, {0, 1},
       "set 1 has no dates: set 1 has 2 quotes, set 2 3: the first 2 of each are paired, by "
       "position"},
      {"intraday rows against a daily set", Dated({jan2, jan2, jan3}, {34200, 34500, 34200}),
       Dated({jan2, jan3}), PairingBasis::Position, {0, 1}, {0, 1},
       "set 1 has 2024-01-02 more than once: set 2 has 2 quotes, set 1 3: the first 2 of each are "
       "paired, by position"},
      {"a repeated time", Dated({jan2, jan3}, {34200, 34200}),
       Dated({jan2, jan2}, {34200, 34200}), PairingBasis::Position, {}, {},
       "set 2 has 2024-01-02 09:30 more than once: 2 quotes in each set, paired by position"},
      {"dates going back", Dated(Weekdays(3)), Dated({jan3, jan2}), PairingBasis::Position, {}, {},
       "set 2's dates go back at 2024-01-02: set 2 has 2 quotes, set 1 3: the first 2 of each "
       "are paired, by position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SeriesPairing pairing = PairSeries(c.set1.count, {c.set1.dates, c.set1.times},
                                             c.set2.count, {c.set2.dates, c.set2.times});
    EXPECT_EQ(pairing.Basis, c.basis);
    EXPECT_EQ(pairing.Description, c.description);
    // Fatal, because the loop below indexes Rows2 up to the size of Rows1.
    ASSERT_EQ(pairing.Rows1.size(), pairing.Rows2.size());
    // Empty lists mean "not checked", not "no pairs expected": the case without a common date
    // rests on its description and the sums below.
    if (!c.rows1.empty()) {
      EXPECT_EQ(pairing.Rows1, c.rows1);
      EXPECT_EQ(pairing.Rows2, c.rows2);
    }
    // Rows paired by position need not share a date, and an undated side has no dates to index.
    if (c.basis != PairingBasis::Position) {
      // Every row is common or only in its set, and the pairs have equal keys.
      EXPECT_EQ(pairing.Rows1.size() + pairing.OnlyIn1, c.set1.count);
      EXPECT_EQ(pairing.Rows2.size() + pairing.OnlyIn2, c.set2.count);
      // Compares the dates alone; matching times are covered by the row lists of the case with
      // times on both sides.
      for (std::size_t p = 0; p < pairing.Rows1.size(); ++p)
        EXPECT_EQ(c.set1.dates[pairing.Rows1[p]], c.set2.dates[pairing.Rows2[p]]);
    }
  }
}

TEST(SeriesPairing, PairsTheTwoMarketFilesByDate) {
  const std::string folder = std::string(KORVANE_TEST_DATA_DIR) + "/delimited/";
  // Frankfurt closed on 2024-02-12; New York on 2024-01-15, and its 2024-01-24 close is null.
  const DataSet frankfurt = LoadDataFile(folder + "frankfurt_closes.csv").value();
  const DataSet newYork = LoadDataFile(folder + "new_york_closes.csv").value();
  // The counts fit the description below: 31 + 2 = 33 and 31 + 1 = 32. The New York row with the
  // null close is not counted, so 2024-01-24 is only in set 1, as is 2024-01-15.
  ASSERT_EQ(frankfurt.Count, 33);
  ASSERT_EQ(newYork.Count, 32);
  const SeriesPairing pairing = PairSeries(frankfurt.Values.size(), {frankfurt.Dates, {}},
                                           newYork.Values.size(), {newYork.Dates, {}});
  EXPECT_EQ(pairing.Description, "31 common dates; 2 only in set 1, 1 only in set 2");
  // The same closes on every common date.
  for (std::size_t p = 0; p < pairing.Rows1.size(); ++p) {
    // A pairing shifted by a row would show here wherever neighbouring closes differ.
    EXPECT_EQ(frankfurt.Values[pairing.Rows1[p]], newYork.Values[pairing.Rows2[p]]);
  }
}

TEST(SeriesPairing, FormatsCountsWithSpacedThousands) {
  // 999 and 1000 lie on either side of the first separator; -1860 shows that the sign does not
  // count as a digit of a group.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1 000"}, {1858, "1 858"}, {49999, "49 999"},
      {1234567, "1 234 567"}, {-1860, "-1 860"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(FormatCount(count), text);
}

}  // namespace
}  // namespace krv
