#include "core/data/delimited_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "core/data/date_text.h"

namespace krv {
namespace {

// "first/second/year", the parts in two digits.
std::string SlashDate(int first, int second, int year) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%d", first, second, year);
  return text;
}

TEST(ParseDelimitedFile, AmbiguousSlashDatesTakeTheOrderThatKeepsTimeAndRegularSteps) {
  // Days 1 to 12 of January to March: every date reads day first and month first. Day first
  // they rise; month first they run 1 January, 1 February, ..., 1 December, 2 January: so they
  // are read day first.
  std::string text = "Date,Close\n";
  for (int month = 1; month <= 3; ++month)
    for (int day = 1; day <= 12; ++day) text += SlashDate(day, month, 2024) + ",5\n";
  const Result<DataSet> read = ParseDelimitedFile(text, "f.csv", "");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(FormatIsoDate(read->Dates.front()), "2024-01-01");
  EXPECT_EQ(FormatIsoDate(read->Dates.back()), "2024-03-12");
  EXPECT_EQ(read->DateFormat, "dd/mm/yyyy");
  EXPECT_EQ(read->DateFormatReason,
            "day and month fit both ways; read as mm/dd/yyyy the dates would go back (line 14)");
  // Where both orders keep time, the steps decide, whatever the delimiter: month first they are
  // monthly, day first eleven days and a gap of a year.
  std::string either = "Date,Close\n";
  for (int year = 2024; year <= 2025; ++year)
    for (int part = 1; part <= 12; ++part) either += SlashDate(part, 3, year) + ",5\n";
  for (const std::string& bytes : {either, std::regex_replace(either, std::regex(","), ";")}) {
    const Result<DataSet> both = ParseDelimitedFile(bytes, "f.csv", "");
    ASSERT_TRUE(both.ok()) << both.error();
    EXPECT_EQ(FormatIsoDate(both->Dates[1]), "2024-02-03");
    EXPECT_EQ(both->DateFormat, "mm/dd/yyyy");
  }
  // The user's order overrides the steps, and a date that is none under it is refused.
  const Result<DataSet> chosen = ParseDelimitedFile(either, "f.csv", "", std::nullopt, kDayFirst);
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  EXPECT_EQ(FormatIsoDate(chosen->Dates[1]), "2024-03-02");
  EXPECT_EQ(chosen->DateFormatReason, "as chosen");
  EXPECT_EQ(ParseDelimitedFile(text, "f.csv", "", std::nullopt, kMonthFirst).error(),
            "Dates neither ascending nor descending... (line 14, column Date)");
  std::string late = "Date,Close\n";
  for (int day = 1; day <= 24; ++day) late += SlashDate(day, 1, 2024) + ",5\n";
  EXPECT_EQ(ParseDelimitedFile(late, "f.csv", "", std::nullopt, kMonthFirst).error(),
            "Not a date under mm/dd/yyyy: \"13/01/2024\"... (line 14, column Date)");
  // One date of each writing, equal neighbours: nothing decides, and the file is refused.
  std::string repeated = "Date,Close\n";
  for (int i = 0; i < 24; ++i) repeated += SlashDate(i < 12 ? 2 : 3, 1, 2024) + ",5\n";
  EXPECT_EQ(ParseDelimitedFile(repeated, "f.csv", "").error(),
            "Day and month order left open: the dates read as dd/mm/yyyy (2024-01-02 to "
            "2024-01-03) and as mm/dd/yyyy (2024-02-01 to 2024-03-01) are as regular... give the "
            "date format (--date-format, date_format= or the column dialog's date order)");
}

}  // namespace
}  // namespace krv
