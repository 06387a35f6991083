#include "core/data/date_order.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/data/data_file.h"
#include "core/data/delimited_file.h"

namespace krv {
namespace {

constexpr const char* kHowToChoose =
    "give the date format (--date-format, date_format= or the column dialog's date order)";

// The order DecideDateOrder takes for dates written `texts`, lines numbered from 2.
Result<DateOrderChoice> Decide(const std::vector<std::string>& texts,
                               std::optional<unsigned> chosen = std::nullopt) {
  std::vector<DateReading> readings;
  std::vector<std::int64_t> lines;
  unsigned formats = kAllDateFormats;
  for (const std::string& text : texts) {
    readings.push_back(ReadDate(text));
    formats &= readings.back().partOrders;
    lines.push_back(static_cast<std::int64_t>(lines.size()) + 2);
  }
  return DecideDateOrder(readings, lines, formats, chosen);
}

// "ff/ss/yyyy" texts of each (first, second) pair, in 2024, or in `years` years from 2023 on,
// every pair once a year.
std::vector<std::string> Slashed(const std::vector<std::pair<int, int>>& firstSecond,
                                 int years = 1) {
  std::vector<std::string> texts;
  for (int year = years == 1 ? 2024 : 2023; year < (years == 1 ? 2025 : 2023 + years); ++year) {
    for (const auto& [first, second] : firstSecond) {
      char text[40];
      std::snprintf(text, sizeof text, "%02d/%02d/%d", first, second, year);
      texts.push_back(text);
    }
  }
  return texts;
}

TEST(DecideDateOrder, TakesTheOrderTheDatesEstablishOrRefuses) {
  // First day of each month of two years, day first: monthly; month first: days 1 to 12 of
  // January and a gap of a year.
  std::vector<std::pair<int, int>> monthly;
  for (int month = 1; month <= 12; ++month) monthly.push_back({1, month});
  std::vector<std::pair<int, int>> monthlyMonthFirst;
  for (int month = 1; month <= 12; ++month) monthlyMonthFirst.push_back({month, 1});
  // Business days 2 to 12 January 2024 (a weekend on the 6th and 7th) without the 10th, a
  // holiday: day first, business days; month first, the 2nd of February to December less some.
  const std::vector<std::pair<int, int>> businessDays = {{2, 1},  {3, 1},  {4, 1}, {5, 1},
                                                         {8, 1},  {9, 1},  {11, 1}, {12, 1}};
  // 1, 3, 2 January: back and forth day first, month first 1 January, 1 March, 1 February.
  const std::vector<std::pair<int, int>> zigzag = {{1, 1}, {3, 1}, {2, 1}};
  // Day first the 1st, 2nd and 3rd of March; month first the 3rd of January, February and March:
  // one step of one day against one step of a month, both perfectly regular.
  const std::vector<std::pair<int, int>> alike = {{1, 3}, {2, 3}, {3, 3}};
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::optional<unsigned> chosen;
    unsigned format;      // 0: refused
    std::string form;
    std::string reason;   // or the refusal's message
  };
  const Case cases[] = {
      {"both monotone, monthly day first", Slashed(monthly, 2), std::nullopt, kDayFirst,
       "dd/mm/yyyy",
       "day and month fit both ways; spaced regularly as dd/mm/yyyy (every month), not as "
       "mm/dd/yyyy (steps of 1 day to 354 days)"},
      {"both monotone, monthly month first", Slashed(monthlyMonthFirst, 2), std::nullopt,
       kMonthFirst, "mm/dd/yyyy",
       "day and month fit both ways; spaced regularly as mm/dd/yyyy (every month), not as "
       "dd/mm/yyyy (steps of 1 day to 354 days)"},
      {"business days with a holiday", Slashed(businessDays), std::nullopt, kDayFirst,
       "dd/mm/yyyy",
       "day and month fit both ways; spaced regularly as dd/mm/yyyy (every business day), not "
       "as mm/dd/yyyy (steps of 29 days to 92 days)"},
      {"only day first monotone", Slashed({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}}), std::nullopt,
       kDayFirst, "dd/mm/yyyy",
       "day and month fit both ways; read as mm/dd/yyyy the dates would go back (line 5)"},
      {"neither monotone", Slashed(zigzag), std::nullopt, 0, "",
       "Dates neither ascending nor descending, read as dd/mm/yyyy (line 4) or as mm/dd/yyyy "
       "(line 4)... " + std::string(kHowToChoose)},
      {"equally regular", Slashed(alike), std::nullopt, 0, "",
       "Day and month order left open: the dates read as dd/mm/yyyy (2024-03-01 to 2024-03-03) "
       "and as mm/dd/yyyy (2024-01-03 to 2024-03-03) are as regular... " +
           std::string(kHowToChoose)},
      {"equally regular, chosen", Slashed(alike), kMonthFirst, kMonthFirst, "mm/dd/yyyy",
       "as chosen"},
      {"a day above 12 first", Slashed({{13, 1}, {14, 1}}), std::nullopt, kDayFirst, "dd/mm/yyyy",
       "the first part goes up to 14: it is the day"},
      {"a day above 12 second", {"01/13/98", "01/20/98"}, std::nullopt, kMonthFirst, "mm/dd/yy",
       "the second part goes up to 20: it is the day"},
      {"year first", {"2024-01-02 09:30:15", "2024-01-03 09:30:15"}, std::nullopt, kYearFirst,
       "yyyy-mm-dd hh:mm:ss", "the year comes first"},
      {"no dates", {}, std::nullopt, 0, "", "No date to read..."},
      {"one date", {"01/02/2024"}, std::nullopt, 0, "",
       "Day and month order left open: the dates read as dd/mm/yyyy (2024-02-01 to 2024-02-01) "
       "and as mm/dd/yyyy (2024-01-02 to 2024-01-02) are as regular... " +
           std::string(kHowToChoose)},
      {"month names", {"17 Feb 1998", "18 Feb 1998"}, std::nullopt, kYearFirst, "dd mmm yyyy",
       "the month is named"},
      {"month names first", {"Feb 17, 98", "Feb 18, 98"}, std::nullopt, kYearFirst, "mmm dd yy",
       "the month is named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DateOrderChoice> choice = Decide(c.texts, c.chosen);
    if (c.format == 0) {
      ASSERT_FALSE(choice.ok());
      EXPECT_EQ(choice.error(), c.reason);
      continue;
    }
    ASSERT_TRUE(choice.ok()) << choice.error();
    EXPECT_EQ(choice->Format, c.format);
    EXPECT_EQ(choice->Form, c.form);
    EXPECT_EQ(choice->Reason, c.reason);
  }
}

TEST(DecideDateOrder, TimesOfDaySpaceIntradayBars) {
  // Five-minute bars on 4 and 5 March day first (an overnight gap), or on 3 April and 3 May
  // month first (a gap of a month): the overnight gap is the smaller deviation.
  std::vector<std::string> texts;
  for (int minute = 0; minute < 30; minute += 5)
    texts.push_back("04/03/2024 15:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute));
  for (int minute = 30; minute < 60; minute += 5)
    texts.push_back("05/03/2024 09:" + std::to_string(minute));
  const Result<DateOrderChoice> choice = Decide(texts);
  ASSERT_TRUE(choice.ok()) << choice.error();
  EXPECT_EQ(choice->Format, kDayFirst);
  EXPECT_EQ(choice->Form, "dd/mm/yyyy hh:mm");
  EXPECT_EQ(choice->OtherForm, "mm/dd/yyyy hh:mm");
  EXPECT_EQ(choice->Reason,
            "day and month fit both ways; spaced regularly as dd/mm/yyyy hh:mm (every 5 "
            "minutes), not as mm/dd/yyyy hh:mm (steps of 5 minutes to 29.75 days)");
}

TEST(ParseDateFormat, ReadsTheFormsUsersWrite) {
  EXPECT_EQ(ParseDateFormat("dd/mm/yyyy").value(), kDayFirst);
  EXPECT_EQ(ParseDateFormat("DD.MM.YY").value(), kDayFirst);
  EXPECT_EQ(ParseDateFormat("mm/dd/yyyy").value(), kMonthFirst);
  EXPECT_EQ(ParseDateFormat("mdy").value(), kMonthFirst);
  EXPECT_EQ(ParseDateFormat("yyyy-mm-dd").value(), kYearFirst);
  EXPECT_EQ(ParseDateFormat("dd/yyyy/mm").error(),
            "Unknown date format \"dd/yyyy/mm\": give dd/mm/yyyy, mm/dd/yyyy or yyyy-mm-dd");
}

std::string DataFile(const std::string& name) {
  return std::string(KORVANE_TEST_DATA_DIR) + "/delimited/" + name;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Shown(const DataSet& data, std::size_t i) {
  return data.TimesOfDay.empty() ? FormatIsoDate(data.Dates[i])
                                 : FormatIsoDateTime(data.Dates[i], data.TimesOfDay[i]);
}

// Dated files as providers write them load with the dates in the order the file establishes,
// the values of their input-format twins, and the writing read said.
TEST(LoadDataFile, ReadsDatesInTheOrderTheFileEstablishes) {
  struct Case {
    const char* file;
    const char* twin;
    const char* format;
    const char* first;
    const char* second;
    const char* last;
    bool reversed;
  };
  const Case cases[] = {
      {"monthly_day_first.csv", "monthly_day_first.txt", "dd/mm/yyyy", "2019-01-01",
       "2019-02-01", "2023-12-01", false},
      {"monthly_month_first.csv", "monthly_month_first.txt", "mm/dd/yyyy", "2019-01-01",
       "2019-02-01", "2023-12-01", false},
      {"weekly_swiss.csv", "weekly_swiss.txt", "dd.mm.yyyy", "2023-01-02", "2023-01-09",
       "2023-06-26", false},
      {"business_days.csv", "business_days.txt", "dd/mm/yyyy", "2023-12-01", "2023-12-04",
       "2024-01-16", false},
      {"intraday.csv", "intraday.txt", "dd/mm/yyyy hh:mm", "2024-03-04 14:30",
       "2024-03-04 14:35", "2024-03-05 10:30", false},
      {"nasdaq.csv", "nasdaq.txt", "mm/dd/yyyy", "2024-01-02", "2024-01-03", "2024-02-06", true},
      {"saved_as_text.txt", "saved_as_text.plain.txt", "yyyy-mm-dd", "2024-02-01", "2024-02-02",
       "2024-03-01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Result<DataSet> read = LoadDataFile(DataFile(c.file));
    ASSERT_TRUE(read.ok()) << read.error();
    const Result<DataSet> twin = LoadDataFile(DataFile(c.twin));
    ASSERT_TRUE(twin.ok()) << twin.error();
    EXPECT_EQ(read->Values, twin->Values);
    EXPECT_EQ(read->Title, twin->Title);
    EXPECT_EQ(read->DateFormat, c.format);
    EXPECT_EQ(read->Reversed, c.reversed);
    ASSERT_EQ(read->Dates.size(), read->Values.size());
    EXPECT_EQ(Shown(*read, 0), c.first);
    EXPECT_EQ(Shown(*read, 1), c.second);
    EXPECT_EQ(Shown(*read, read->Dates.size() - 1), c.last);
    const bool timed = std::string(c.format).find("hh") != std::string::npos;
    EXPECT_EQ(read->TimesOfDay.size(), timed ? read->Values.size() : 0u);
  }
  // The monthly file is monthly throughout: the first day of each month, 2019 to 2023.
  const Result<DataSet> monthly = LoadDataFile(DataFile("monthly_day_first.csv"));
  ASSERT_TRUE(monthly.ok());
  for (int i = 0; i < monthly->Count; ++i)
    EXPECT_EQ(monthly->Dates[static_cast<std::size_t>(i)], (CalendarDate{2019 + i / 12, i % 12 + 1, 1}));
  // The user's order overrides the spacing.
  LoadOptions monthFirst;
  monthFirst.DateFormat = "mm/dd/yyyy";
  const Result<DataSet> forced = LoadDataFile(DataFile("monthly_day_first.csv"), monthFirst);
  ASSERT_TRUE(forced.ok()) << forced.error();
  EXPECT_EQ(FormatIsoDate(forced->Dates.back()), "2023-01-12");
  EXPECT_EQ(forced->DateFormatReason, "as chosen");
  LoadOptions unknown;
  unknown.DateFormat = "yyyy/dd/mm";
  EXPECT_EQ(LoadDataFile(DataFile("monthly_day_first.csv"), unknown).error(),
            "Unknown date format \"yyyy/dd/mm\": give dd/mm/yyyy, mm/dd/yyyy or yyyy-mm-dd");
}

// A table under a header is a delimited file whatever its name; a file of the input format, or
// one whose fault is a stray byte, stays one.
TEST(LoadDataFile, ReadsATableUnderAnyName) {
  const std::string csv = Bytes(DataFile("saved_as_text.txt"));
  std::string plain = "Series\n";
  for (int i = 0; i < 25; ++i) plain += std::to_string(100 + i) + "\n";
  std::string stray = plain;
  stray.insert(stray.find("110\n"), "1,5\n");
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;  // "" when the file loads
    bool delimited;
  };
  const Case cases[] = {
      {"prices.txt", csv, "", true},
      {"prices", csv, "", true},
      {"prices.dat", csv, "", true},
      {"series.txt", plain, "", false},
      {"stray.txt", stray, "Non mathematical symbol... (line 12)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ::testing::TempDir() + "korvane-any-name-" + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    const Result<DataSet> read = LoadDataFile(path);
    std::remove(path.c_str());
    if (!c.error.empty()) {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error(), c.error);
      continue;
    }
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->DecimalMark != 0, c.delimited);
    EXPECT_EQ(read->Count, c.delimited ? 22 : 25);
  }
}

}  // namespace
}  // namespace krv
