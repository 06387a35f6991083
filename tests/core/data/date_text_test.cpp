/*
 * Checks how a text becomes a calendar date when it may leave the order of day and month open.
 * ReadDate returns a reading whose partOrders is a bit set of the orders the text allows, and
 * DateOf turns that reading into a date once one order is picked. Eight digits without separators
 * count as a date only when the caller asks for it, and IsDateColumnName judges a column by its
 * title.
 */
#include "core/data/date_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krv {
namespace {

TEST(ReadDate, ReadDatesInEveryWriting) {
  struct Case {
    const char* text;
    // 0 means the text is no date, and two bits mean that both orders fit. "02.01.2024" allows day
    // first and month first, "13/01/2024" only day first, as there is no month 13.
    unsigned partOrders;
    // Year, month, day; not compared when partOrders is 0.
    CalendarDate date;
  };
  const Case cases[] = {
      {"2024-01-02", kYearFirst, {2024, 1, 2}},
      {"2024/1/2", kYearFirst, {2024, 1, 2}},
      {"2024-02-29", kYearFirst, {2024, 2, 29}},
      {"2023-02-29", 0, {}},
      {"1900-02-29", 0, {}},
      {"2000-02-29", kYearFirst, {2000, 2, 29}},
      {"02.01.2024", kDayFirst | kMonthFirst, {2024, 1, 2}},
      {"13/01/2024", kDayFirst, {2024, 1, 13}},
      {"01/13/2024", kMonthFirst, {2024, 1, 13}},
      {"2024-01-02 09:30", kYearFirst, {2024, 1, 2}},
      {"2024-01-02T09:30:15.250Z", kYearFirst, {2024, 1, 2}},
      {"2024-01-02 24:00", 0, {}},
      {"2024-01-02x", 0, {}},
      {"2024-01/02", 0, {}},
      {"24-01-02", 0, {}},
      {"20240102", 0, {}},
      {"1.5", 0, {}},
      {"", 0, {}},
      // Times with an offset, months and quarters.
      {"2024-01-02T09:30:00+01:00", kYearFirst, {2024, 1, 2}},
      {"2024-01-02T09:30:00-0500", kYearFirst, {2024, 1, 2}},
      {"2024-03", kYearFirst, {2024, 3, 1}},
      {"2024-Q3", kYearFirst, {2024, 7, 1}},
      {"2024-Q5", 0, {}},
      // Two-digit years after "/" or ".", by the century rule.
      {"02/17/98", kMonthFirst, {1998, 2, 17}},
      {"17.02.98", kDayFirst, {1998, 2, 17}},
      {"01/02/68", kDayFirst | kMonthFirst, {2068, 2, 1}},
      {"01/02/69", kDayFirst | kMonthFirst, {1969, 2, 1}},
      // Month names in English, German and French.
      {"Feb 17, 1998", kYearFirst, {1998, 2, 17}},
      {"February 17 1998", kYearFirst, {1998, 2, 17}},
      {"17 Feb 1998", kYearFirst, {1998, 2, 17}},
      {"17-Feb-98", kYearFirst, {1998, 2, 17}},
      {"17-feb-2024", kYearFirst, {2024, 2, 17}},
      {"17. Februar 1998", kYearFirst, {1998, 2, 17}},
      {"3. M\xC3\xA4rz 2024", kYearFirst, {2024, 3, 3}},
      {"1 d\xC3\xA9" "c. 2023", kYearFirst, {2023, 12, 1}},
      {"17 f\xC3\xA9vr. 1998", kYearFirst, {1998, 2, 17}},
      {"1er ao\xC3\xBBt 2023", 0, {}},
      {"2 Okt 2023", kYearFirst, {2023, 10, 2}},
      {"1998-Feb-17", kYearFirst, {1998, 2, 17}},
      {"Feb 17, 1998 16:30", kYearFirst, {1998, 2, 17}},
      {"Feb 30, 1998", 0, {}},
      {"Ju 17, 1998", 0, {}},
      {"Jui 17, 1998", 0, {}},
      {"Close", 0, {}},
      {"Mar 2024", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DateReading reading = ReadDate(c.text);
    EXPECT_EQ(reading.partOrders, c.partOrders);
    // Reading yyyymmdd too changes nothing for the other writings.
    if (std::string_view(c.text) != "20240102") {
      EXPECT_EQ(ReadDate(c.text, true).partOrders, c.partOrders);
    }
    // Under the first order the text allows.
    if (c.partOrders) {
      // x & (~x + 1) keeps the lowest set bit. Where both orders fit, the expected dates put the
      // day first ("01/02/68" is 1 February 2068), so kDayFirst has to be the lower bit.
      EXPECT_EQ(DateOf(reading, c.partOrders & (~c.partOrders + 1)), c.date);
    }
  }
}

TEST(ReadDate, CompactDatesOnlyWhereTheColumnIsNamedAsADate) {
  EXPECT_EQ(ReadDate("20240102").partOrders, 0u);
  const DateReading compact = ReadDate("20240102", true);
  ASSERT_EQ(compact.partOrders, kYearFirst);
  EXPECT_EQ(DateOf(compact, kYearFirst), (CalendarDate{2024, 1, 2}));
  // The flag admits the compact writing but does not relax the calendar: 30 February is still no
  // date.
  EXPECT_EQ(ReadDate("20240230", true).partOrders, 0u);
  for (const char* name : {"Date", "DATE", "Datum", "Time", "Timestamp", "Day", "TIME_PERIOD",
                           "Trade Date", "date/time"})
    EXPECT_TRUE(IsDateColumnName(name)) << name;
  // Letters inside a longer word do not count: "Updated" contains "date" and is still refused,
  // while "Trade Date" above passes.
  for (const char* name : {"Close", "Updated", "Days to expiry", "Value"})
    EXPECT_FALSE(IsDateColumnName(name)) << name;
}

}  // namespace
}  // namespace krv
