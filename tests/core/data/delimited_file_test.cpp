#include "core/data/delimited_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "core/data/date_text.h"
#include "core/data/delimited_fields.h"

namespace krv {
namespace {

std::string DataFile(const std::string& name) {
  return std::string(KORVANE_TEST_DATA_DIR) + "/delimited/" + name;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every shape a data provider, a central bank or a spreadsheet gives loads as the file in the
// input format that holds the same values in time order.
TEST(ParseDelimitedFile, ReadsEveryShapeAsItsInputFormatTwin) {
  struct Case {
    const char* file;
    const char* column;
    const char* twin;
    const char* title;
    int skipped;
    bool reversed;
    const char* first;  // "" when the file has no dates
    const char* last;
  };
  const Case cases[] = {
      {"provider.csv", "", "provider.txt", "provider.csv: Adj Close", 2, false, "2024-01-02",
       "2024-02-02"},
      {"european.csv", "", "european.txt", "european.csv: Schluss", 0, false, "2023-12-01",
       "2024-01-01"},
      {"central_bank.csv", "", "central_bank.txt", "central_bank.csv: DEXUSEU", 3, false,
       "2024-03-04", "2024-04-05"},
      {"quoted.tsv", "", "quoted.txt", "quoted.tsv: Price", 0, false, "2024-05-06", "2024-06-03"},
      {"quoted_thousands.csv", "Price", "quoted_thousands.txt", "quoted_thousands.csv: Price", 0,
       false, "2024-01-03", "2024-02-02"},
      {"newest_first.csv", "", "newest_first.txt", "newest_first.csv: Close", 0, true, "2024-02-01",
       "2024-03-06"},
      {"date_value.csv", "", "date_value.txt", "date_value.csv: column 2", 0, false, "2024-06-03",
       "2024-06-28"},
      {"single_column.csv", "", "single_column.txt", "single_column.csv: column 1", 0, false, "",
       ""},
      // Two-digit years month first, newest first: put in time order.
      {"us_newest_first.csv", "", "us_newest_first.txt", "us_newest_first.csv: Close", 0, true,
       "1998-01-02", "1998-02-12"},
      // Month names, newest first, quoted thousands: the price, not the low or the volume.
      {"month_names.csv", "", "month_names.txt", "month_names.csv: Price", 0, true, "1998-01-02",
       "1998-02-12"},
      // "81.438" under semicolons: a decimal point, not a thousands separator.
      {"three_decimals.csv", "", "three_decimals.txt", "three_decimals.csv: Schluss", 0, false,
       "1998-01-02", "1998-02-12"},
      // Quoted titles and a key,value block before the header.
      {"metadata_lines.csv", "", "metadata_lines.txt", "metadata_lines.csv: OBS_VALUE", 0, false,
       "1998-01-02", "1998-02-12"},
      {"comments.csv", "", "comments.txt", "comments.csv: Close", 0, false, "1998-01-02",
       "1998-02-12"},
      // Rows without the volume are read; the row without its close is skipped.
      {"ragged.csv", "", "ragged.txt", "ragged.csv: Close", 1, false, "1998-01-02", "1998-02-12"},
      // Excel's "Unicode text": UTF-16LE with a byte-order mark, tabs, CR LF.
      {"unicode_text.utf16.txt", "", "unicode_text.txt", "unicode_text.utf16.txt: Close", 0, false,
       "1998-01-02", "1998-02-12"},
      // Lone CR line ends and a Latin-1 header, shown as UTF-8.
      {"mac_latin1.csv", "", "mac_latin1.txt", "mac_latin1.csv: Schlu\xC3\x9Fkurs", 0, false,
       "1998-01-02", "1998-02-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Result<DataSet> read =
        ParseDelimitedFile(Bytes(DataFile(c.file)), std::string("/any/folder/") + c.file, c.column);
    ASSERT_TRUE(read.ok()) << read.error();
    const Result<DataSet> twin = ParseDataFile(Bytes(DataFile(c.twin)));
    ASSERT_TRUE(twin.ok()) << twin.error();
    EXPECT_EQ(read->Values, twin->Values);
    EXPECT_EQ(read->Count, twin->Count);
    EXPECT_EQ(read->Title, c.title);
    EXPECT_EQ(read->SkippedRows, c.skipped);
    EXPECT_EQ(read->Reversed, c.reversed);
    if (*c.first) {
      ASSERT_EQ(read->Dates.size(), read->Values.size());
      EXPECT_EQ(FormatIsoDate(read->Dates.front()), c.first);
      EXPECT_EQ(FormatIsoDate(read->Dates.back()), c.last);
      EXPECT_TRUE(std::is_sorted(read->Dates.begin(), read->Dates.end()));
    } else {
      EXPECT_TRUE(read->Dates.empty());
    }
  }
}

// A file of `rows` rows "2024-01-02,<value>" under the header "Date,Close", the dates rising by
// a day each row; `change(row, line)` may rewrite a row, given its index and text.
std::string Csv(int rows, const std::function<std::string(int, std::string)>& change = nullptr,
                const std::string& header = "Date,Close") {
  std::string text = header + "\n";
  for (int i = 0; i < rows; ++i) {
    const CalendarDate date{2000 + i / 336, 1 + i / 28 % 12, 1 + i % 28};
    std::string row =
        FormatIsoDate(date) + "," + std::to_string(100 + i % 50) + "." + std::to_string(i % 10);
    if (change) row = change(i, row);
    text += row + "\n";
  }
  return text;
}

// Replaces the value of row `index` (on line index + 2) by `value`.
std::function<std::string(int, std::string)> ValueAt(int index, std::string value) {
  return [index, value](int i, std::string row) {
    return i == index ? row.substr(0, row.find(',') + 1) + value : row;
  };
}

TEST(ParseDelimitedFile, RefusesBadRowsNamingLineAndColumn) {
  using namespace load_messages;
  const std::string at7 = " (line 7, column Close)";
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"zero", Csv(30, ValueAt(5, "0")), std::string(kZero) + at7},
      {"zero with decimals", Csv(30, ValueAt(5, "0.000")), std::string(kZero) + at7},
      {"negative", Csv(30, ValueAt(5, "-3.5")), std::string(kNegative) + at7},
      {"too large", Csv(30, ValueAt(5, "1.0000001e15")), std::string(kTooLarge) + at7},
      {"beyond the double range", Csv(30, ValueAt(5, "1e400")), std::string(kTooLarge) + at7},
      {"text", Csv(30, ValueAt(5, "12a")), "Not a number: \"12a\"..." + at7},
      {"bad thousands grouping", Csv(30, ValueAt(5, "\"1,23.5\"")),
       "Not a number: \"1,23.5\"..." + at7},
      {"a value of infinity", Csv(30, ValueAt(5, "inf")), "Not a number: \"inf\"..." + at7},
      {"bad date", Csv(30, [](int i, std::string row) { return i == 5 ? "2001-02-30,5" : row; }),
       "Not a date: \"2001-02-30\"... (line 7, column Date)"},
      {"missing date",
       Csv(30,
           [](int i, std::string row) {
             if (i == 5) row.erase(0, row.find(','));
             return row;
           }),
       "Not a date: \"\"... (line 7, column Date)"},
      {"short row", Csv(30, [](int i, std::string row) { return i == 5 ? "2001-01-06" : row; }),
       "Row of 1 fields where 2 are expected..." + at7},
      {"long row", Csv(30, [](int i, std::string row) { return i == 5 ? row + ",7" : row; }),
       "Row of 3 fields where 2 are expected... (line 7, column 3)"},
      {"a row without the value column",
       Csv(
           30, [](int i, std::string row) { return i == 5 ? row.substr(0, 10) : row + ",1,2"; },
           "Date,Close,Open,Volume"),
       "Row of 1 fields where 4 are expected... (line 7, column Close)"},
      {"a column named as a date holding no dates",
       Csv(30, [](int i, std::string row) { return "Q" + std::to_string(i) + row.substr(10); }),
       "Not a date: \"Q0\"... (line 2, column Date)"},
      {"unclosed quote", Csv(30, ValueAt(5, "\"12.5")), "Unclosed quote..." + at7},
      {"dates out of order",
       Csv(30, [](int i, std::string row) { return i == 5 ? "1999-12-31" + row.substr(10) : row; }),
       "Dates neither ascending nor descending... (line 7, column Date)"},
      {"19 values", Csv(19), std::string(kTooShort) + " (column Close: 19 values, 0 missing)"},
      {"20 rows, one missing", Csv(20, ValueAt(3, "null")),
       std::string(kTooShort) + " (column Close: 19 values, 1 missing)"},
      {"line too long", Csv(30, ValueAt(8, std::string(4090, '1'))),
       "Line longer than 4096 bytes... (line 10)"},
      {"empty file", "", std::string(kTooShort)},
      {"header only", "Date,Close\r\n", std::string(kTooShort)},
      {"no column of numbers", "Name,Sector\nA,B\nC,D\n", "No column of numbers in the file..."},
      {"unclosed quote in the header", "\"Date,Close\n" + Csv(30).substr(11),
       "Unclosed quote... (line 1)"},
      {"no header, no names", "2024-01-02,5\n2024-01-03,0\n" + Csv(30).substr(11),
       std::string(kZero) + " (line 2, column 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DataSet> read = ParseDelimitedFile(c.bytes, "prices.csv", "");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), c.message);
  }
}

TEST(ParseDelimitedFile, HoldsLongSeriesAndLinesOf4096Bytes) {
  const Result<DataSet> longest = ParseDelimitedFile(Csv(200000), "long.csv", "");
  ASSERT_TRUE(longest.ok()) << longest.error();
  EXPECT_EQ(longest->Count, 200000);
  ASSERT_EQ(longest->Dates.size(), 200000u);
  EXPECT_LT(longest->Dates.front(), longest->Dates.back());
  // Missing values are left out of the count.
  const Result<DataSet> withGaps =
      ParseDelimitedFile(Csv(50010,
                             [](int i, std::string row) {
                               return i % 5000 == 7 ? row.substr(0, row.find(',') + 1) + "NA" : row;
                             }),
                         "gaps.csv", "");
  ASSERT_TRUE(withGaps.ok()) << withGaps.error();
  EXPECT_EQ(withGaps->Count, 49999);  // 50 010 rows, 11 of them without a value
  EXPECT_EQ(withGaps->SkippedRows, 11);
  // A note column pads row 3 to `length` bytes.
  const auto padded = [](std::size_t length) {
    return Csv(
        25,
        [length](int i, std::string row) {
          return i == 3 ? row + "," + std::string(length - row.size() - 1, 'x') : row + ",x";
        },
        "Date,Close,Note");
  };
  const Result<DataSet> widest = ParseDelimitedFile(padded(4096), "wide.csv", "");
  ASSERT_TRUE(widest.ok()) << widest.error();
  EXPECT_EQ(ParseDelimitedFile(padded(4097), "wide.csv", "").error(),
            "Line longer than 4096 bytes... (line 5)");
}

TEST(ParseDelimitedFile, SkipsAndCountsMissingValuesInEveryWriting) {
  int index = 0;
  const char* missing[] = {"", "null", "NULL", "NA", "n/a", "N/A", "NaN", "nan", ".", " . "};
  const Result<DataSet> read =
      ParseDelimitedFile(Csv(40,
                             [&](int i, std::string row) {
                               if (i % 3 != 1 || index >= static_cast<int>(std::size(missing)))
                                 return row;
                               return row.substr(0, row.find(',') + 1) + missing[index++];
                             }),
                         "gaps.csv", "");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->SkippedRows, static_cast<int>(std::size(missing)));
  EXPECT_EQ(read->Count, 40 - read->SkippedRows);
  EXPECT_EQ(read->Dates.size(), read->Values.size());
}

TEST(ParseDelimitedFile, ChoosesTheValueColumn) {
  const std::string header = "Date,Open,High,Low,Close,Adj Close,Volume";
  const auto sevenColumns = [](std::string h) {
    return Csv(
        25,
        [](int i, std::string row) {
          return row.substr(0, 11) + "1" + std::to_string(i) + ",2,3,4,5," +
                 std::to_string(900 + i);
        },
        h);
  };
  struct Case {
    const char* name;
    std::string header;
    std::string column;
    std::string title;
    double first;
  };
  const Case cases[] = {
      {"adjusted close by default", header, "", "f.csv: Adj Close", 5},
      {"close without an adjusted close", "Date,Open,High,Low,Close,Last,Volume", "",
       "f.csv: Close", 4},
      {"last numeric column without a close", "Date,A,B,C,D,E,F", "", "f.csv: F", 900},
      {"by position", header, "2", "f.csv: Open", 10},
      {"by name", header, "High", "f.csv: High", 2},
      {"by name in another case", header, "adj close", "f.csv: Adj Close", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DataSet> read = ParseDelimitedFile(sevenColumns(c.header), "dir/f.csv", c.column);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->Title, c.title);
    EXPECT_EQ(read->Values.front(), c.first);
  }
  EXPECT_EQ(ParseDelimitedFile(sevenColumns(header), "f.csv", "Price").error(),
            "No column \"Price\" in the file; its columns are Date, Open, High, Low, Close, "
            "Adj Close, Volume");
  EXPECT_EQ(ParseDelimitedFile(Csv(25), "f.csv", "3").error(),
            "No column \"3\" in the file; its columns are Date, Close");
  EXPECT_EQ(ParseDelimitedFile(Csv(25).substr(11), "f.csv", "0").error(),
            "No column \"0\" in the file; its columns are column 1, column 2");
  // The date column named as the value column is read as values.
  EXPECT_EQ(ParseDelimitedFile(Csv(25), "f.csv", "Date").error(),
            "Not a number: \"2000-01-01\"... (line 2, column Date)");
}

TEST(ParseDelimitedFile, TitleIsCutTo99BytesOnACharacterBoundary) {
  const std::string name = std::string(90, 'n') + ".csv";
  const std::string column = "Schlusskurs \xE2\x82\xAC";  // ends in the euro sign, 3 bytes
  const Result<DataSet> read = ParseDelimitedFile(Csv(25, nullptr, "Date," + column), name, "");
  ASSERT_TRUE(read.ok()) << read.error();
  // 94 bytes of name, ": ", then 3 of the column's 15 fit.
  EXPECT_EQ(read->Title, name + ": Sch");
  const Result<DataSet> euro =
      ParseDelimitedFile(Csv(25, nullptr, "Date," + column), std::string(80, 'n') + ".csv", "");
  ASSERT_TRUE(euro.ok());
  // 84 + 2 + 12 bytes, then the euro sign would straddle the cut at 99, so it goes whole.
  EXPECT_EQ(euro->Title, std::string(80, 'n') + ".csv: Schlusskurs ");
}

TEST(ParseDelimitedFile, DetectsTheLayout) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<double> firstValues;
  };
  const auto rows = [](const std::string& first, const std::string& second,
                       const std::string& rest) {
    std::string text = first + second;
    for (int i = 0; i < 20; ++i) text += rest;
    return text;
  };
  const Case cases[] = {
      {"semicolons and decimal commas",
       rows("d;v\n", "14.01.2024;1234,56\n", "15.01.2024;7,5\n"),
       {1234.56, 7.5}},
      {"semicolons, thousands points",
       rows("d;v\n", "14.01.2024;1.234,56\n", "15.01.2024;1.234,5\n"),
       {1234.56, 1234.5}},
      {"semicolons, ambiguous marks read as decimal commas",
       rows("d;v\n", "14.01.2024;1,234\n", "15.01.2024;2,500\n"),
       {1.234, 2.5}},
      {"commas, ambiguous quoted marks read as thousands",
       rows("d,v\n", "2024-01-02,\"1,234\"\n", "2024-01-03,\"2,500\"\n"),
       {1234, 2500}},
      {"vertical bars", rows("d|v\n", "2024-01-02|5\n", "2024-01-03|6\n"), {5, 6}},
      {"quoted delimiter and doubled quote in a text column",
       rows("Note,Date,Close\n", "\"a, \"\"b\"\"\",2024-01-02,5\n", "x,2024-01-03,6\n"),
       {5, 6}},
      {"month first when a day is beyond 12",
       rows("d,v\n", "01/02/2024,5\n", "01/13/2024,6\n"),
       {5, 6}},
      {"day first when a day is beyond 12",
       rows("d,v\n", "13/02/2024,5\n", "14/02/2024,6\n"),
       {5, 6}},
      {"times of day order the rows",
       rows("t,v\n", "2024-01-02 16:00,5\n", "2024-01-02T16:30:00Z,6\n"),
       {5, 6}},
      {"no header, a column of names",
       rows("ABC,2024-01-02,5\n", "ABC,2024-01-03,6\n", "ABC,2024-01-04,7\n"),
       {5, 6}},
      {"blank lines and empty rows passed over",
       rows("d,v\r\n\r\n", ",\n2024-01-02,5\n", "\n2024-01-03,6\n"),
       {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DataSet> read = ParseDelimitedFile(c.bytes, "f.csv", "");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(std::vector<double>(read->Values.begin(), read->Values.begin() + 2), c.firstValues);
  }
}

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

TEST(PreviewDelimitedFile, ShowsHeaderFirstRowsAndTheDefaultColumn) {
  const Result<DelimitedPreview> preview = PreviewDelimitedFile(Bytes(DataFile("provider.csv")), 3);
  ASSERT_TRUE(preview.ok()) << preview.error();
  EXPECT_TRUE(preview->HasHeader);
  EXPECT_EQ(preview->ColumnNames, (std::vector<std::string>{"Date", "Open", "High", "Low", "Close",
                                                            "Adj Close", "Volume"}));
  ASSERT_EQ(preview->Rows.size(), 3u);
  EXPECT_EQ(preview->Rows[0][0], "2024-01-02");
  EXPECT_EQ(preview->DefaultColumn, 5);
  EXPECT_EQ(preview->DateColumn, 0);

  const Result<DelimitedPreview> bare = PreviewDelimitedFile(Bytes(DataFile("quoted.tsv")), 2);
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare->ColumnNames, (std::vector<std::string>{"Date", "Price", "Change %"}));
  EXPECT_EQ(bare->Rows[1], (std::vector<std::string>{"2024-05-07", "1,266.26", "-0.89%"}));
  EXPECT_EQ(bare->DefaultColumn, 1);

  EXPECT_EQ(PreviewDelimitedFile("", 5).error(), load_messages::kTooShort);
}

TEST(PreviewDelimitedFile, ShowsLinesBeforeTheTableTheChoosableColumnsAndWhy) {
  const Result<DelimitedPreview> metadata =
      PreviewDelimitedFile(Bytes(DataFile("metadata_lines.csv")), 2);
  ASSERT_TRUE(metadata.ok()) << metadata.error();
  EXPECT_EQ(metadata->LeadingLines,
            (std::vector<std::string>{"\"Series: DAX daily close, index points\"",
                                      "\"Source: Example statistics office\"",
                                      "\"Last update: 1998-03-01 10:00\"", "Unit,Index points",
                                      "Frequency,Daily", "Observations,30"}));
  EXPECT_EQ(metadata->ColumnNames,
            (std::vector<std::string>{"TIME_PERIOD", "OBS_VALUE", "OBS_STATUS"}));
  EXPECT_EQ(metadata->ValueColumns, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(metadata->DefaultReason, "named as a price or value");

  const Result<DelimitedPreview> names = PreviewDelimitedFile(Bytes(DataFile("month_names.csv")), 2);
  ASSERT_TRUE(names.ok()) << names.error();
  EXPECT_TRUE(names->LeadingLines.empty());
  EXPECT_EQ(names->ValueColumns,
            (std::vector<bool>{false, true, true, true, true, false, true}));
  EXPECT_EQ(names->DefaultColumn, 1);
  EXPECT_EQ(names->DecimalMark, '.');
  EXPECT_TRUE(names->DecimalMarkDecided);

  const Result<DelimitedPreview> open = PreviewDelimitedFile(Bytes(DataFile("three_decimals.csv")), 2);
  ASSERT_TRUE(open.ok()) << open.error();
  EXPECT_EQ(open->DecimalMark, '.');
  EXPECT_FALSE(open->DecimalMarkDecided);
  const Result<DelimitedPreview> chosen =
      PreviewDelimitedFile(Bytes(DataFile("three_decimals.csv")), 2, ',');
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  EXPECT_EQ(chosen->DecimalMark, ',');

  // The start of a large file is enough: a prefix cut inside a line previews as the whole.
  const std::string large = Csv(20000);
  const Result<DelimitedPreview> prefix =
      PreviewDelimitedFile(std::string_view(large).substr(0, 300000), 3);
  ASSERT_TRUE(prefix.ok()) << prefix.error();
  EXPECT_EQ(prefix->Rows, PreviewDelimitedFile(large, 3)->Rows);
}

TEST(ParseDelimitedFile, TheDecimalMarkIsSaidAndCanBeChosen) {
  const std::string three = Bytes(DataFile("three_decimals.csv"));
  const Result<DataSet> read = ParseDelimitedFile(three, "f.csv", "");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->DecimalMark, '.');
  EXPECT_DOUBLE_EQ(read->Values.front(), 81.438);
  const Result<DataSet> grouped = ParseDelimitedFile(three, "f.csv", "", ',');
  ASSERT_TRUE(grouped.ok()) << grouped.error();
  EXPECT_EQ(grouped->DecimalMark, ',');
  EXPECT_DOUBLE_EQ(grouped->Values.front(), 81438);
  // A mark that makes the values text refuses the file at the first of them.
  EXPECT_EQ(ParseDelimitedFile(Bytes(DataFile("european.csv")), "f.csv", "", '.').error(),
            "Not a number: \"1610,95\"... (line 2, column Schluss)");
}

TEST(ParseDelimitedFile, TheDefaultColumnIsNamedAsAValueNeverAVolumeOrChange) {
  struct Case {
    const char* header;
    const char* chosen;
  };
  const Case cases[] = {
      {"Date,Price,Volume", "Price"},
      {"Date,Open,High,Low,Close,Adj Close,Volume", "Adj Close"},
      {"Date,Open,Close/Last,Volume", "Close/Last"},
      {"Date,Open,High,Low,Close*,Adj Close**,Volume", "Adj Close**"},
      {"Date,Value,Count", "Value"},
      {"TIME_PERIOD,OBS_VALUE,Change", "OBS_VALUE"},
      {"Date,Settle,Open Interest", "Settle"},
      {"Date,PX_LAST,PX_VOLUME", "PX_LAST"},
      {"Date,Rate,Change %", "Rate"},
      {"Datum,Er\xC3\xB6" "ffnung,Schlusskurs,Umsatz", "Schlusskurs"},
      {"Date,Ouverture,Cl\xC3\xB4ture,Volume", "Cl\xC3\xB4ture"},
      {"Date,Apertura,Cierre,Volumen", "Cierre"},
      {"Date,Apertura,Chiusura,Volume", "Chiusura"},
      {"Date,Open,Slot,Volume", "Slot"},
      {"Date,A,B,Volume", "B"},
      {"Date,A,Turnover,Trades", "A"},
      {"Date,A,Vol.,Chg", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const auto extra = std::count(c.header, c.header + std::strlen(c.header), ',') - 1;
    const std::string text = Csv(
        25,
        [extra](int, std::string row) {
          for (long k = 0; k < extra; ++k) row += ",2";
          return row;
        },
        c.header);
    const Result<DataSet> read = ParseDelimitedFile(text, "f.csv", "");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->Title, std::string("f.csv: ") + c.chosen);
  }
}

TEST(DelimitedFields, ReadValuesWithEitherDecimalMark) {
  struct Case {
    const char* text;
    char mark;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1234.56", '.', 1234.56},
      {"1,234.56", '.', 1234.56},
      {"1,234,567", '.', 1234567},
      {" 7.5 ", '.', 7.5},
      {"+2", '.', 2},
      {"-0.5e-3", '.', -0.0005},
      {".5", '.', 0.5},
      {"5.", '.', 5},
      {"1234,56", ',', 1234.56},
      {"1.234,56", ',', 1234.56},
      {"12,34,5", ',', std::nullopt},
      {"1,23", '.', std::nullopt},
      {"1234,567", '.', std::nullopt},
      {",123", '.', std::nullopt},
      {"1e", '.', std::nullopt},
      {"", '.', std::nullopt},
      {"-", '.', std::nullopt},
      {"nan", '.', std::nullopt},
      {"0x10", '.', std::nullopt},
      // As providers write values: currency signs and codes, a percent sign, blanks and
      // apostrophes grouping thousands.
      {"$202.33", '.', 202.33},
      {"-$5.5", '.', -5.5},
      {"$-5.5", '.', -5.5},
      {"US$ 12", '.', 12},
      {"\xE2\x82\xAC 1.234,50", ',', 1234.5},
      {"1 234,50 \xE2\x82\xAC", ',', 1234.5},
      {"\xC2\xA3" "7", '.', 7},
      {"USD 12.5", '.', 12.5},
      {"12.5 CHF", '.', 12.5},
      {"12%", '.', 12},
      {"-0.89 %", '.', -0.89},
      {"1'234.50", '.', 1234.5},
      {"1'234'567", '.', 1234567},
      {"1 234,5", ',', 1234.5},
      {"1\xC2\xA0" "234,5", ',', 1234.5},
      {"1\xE2\x80\xAF" "234,5", ',', 1234.5},
      {"1 234 567.5", '.', 1234567.5},
      {"1 23", '.', std::nullopt},
      {"1234 567", '.', std::nullopt},
      {"7 8", '.', std::nullopt},
      {"$", '.', std::nullopt},
      {"USD", '.', std::nullopt},
      {"$$5", '.', std::nullopt},
      {"5 apples", '.', std::nullopt},
      {"Usd 5", '.', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadValue(c.text, c.mark), c.value);
  }
}

TEST(DelimitedFields, ReadDatesInEveryWriting) {
  struct Case {
    const char* text;
    unsigned formats;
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
    EXPECT_EQ(reading.formats, c.formats);
    // Reading yyyymmdd too changes nothing for the other writings.
    if (std::string_view(c.text) != "20240102") EXPECT_EQ(ReadDate(c.text, true).formats, c.formats);
    // Under the first order the text allows.
    if (c.formats) {
      EXPECT_EQ(DateOf(reading, c.formats & (~c.formats + 1)), c.date);
    }
  }
}

TEST(DelimitedFields, CompactDatesOnlyWhereTheColumnIsNamedAsADate) {
  EXPECT_EQ(ReadDate("20240102").formats, 0u);
  const DateReading compact = ReadDate("20240102", true);
  ASSERT_EQ(compact.formats, kYearFirst);
  EXPECT_EQ(DateOf(compact, kYearFirst), (CalendarDate{2024, 1, 2}));
  EXPECT_EQ(ReadDate("20240230", true).formats, 0u);
  for (const char* name : {"Date", "DATE", "Datum", "Time", "Timestamp", "Day", "TIME_PERIOD",
                           "Trade Date", "date/time"})
    EXPECT_TRUE(IsDateColumnName(name)) << name;
  for (const char* name : {"Close", "Updated", "Days to expiry", "Value"})
    EXPECT_FALSE(IsDateColumnName(name)) << name;
}

TEST(DelimitedFields, SplitQuotedFields) {
  FieldSplitter splitter(',');
  ASSERT_TRUE(splitter.Split(R"(a, "b,c" ,"say ""hi""",,"x"y)"));
  EXPECT_EQ(splitter.Texts(), (std::vector<std::string>{"a", "b,c", "say \"hi\"", "", "\"x\"y"}));
  EXPECT_FALSE(splitter.Split(R"(a,"open,b)"));
  EXPECT_EQ(splitter.FieldCount(), 2);
  FieldSplitter single(0);
  ASSERT_TRUE(single.Split(" \"1,5\" "));
  EXPECT_EQ(single.Texts(), (std::vector<std::string>{"1,5"}));
}

// `bytes` delivered in blocks of `blockSize` bytes; after `failAfter` blocks (never when
// negative) the next read fails.
ByteSource Blocks(const std::string& bytes, std::size_t blockSize, int failAfter = -1) {
  struct State {
    std::size_t offset = 0;
    int blocks = 0;
  };
  auto state = std::make_shared<State>();
  return [bytes, blockSize, failAfter, state](std::span<char> buffer) -> Result<std::size_t> {
    if (state->blocks++ == failAfter) return Error{"Cannot read file x: Input/output error"};
    const std::size_t n = std::min({blockSize, buffer.size(), bytes.size() - state->offset});
    std::copy_n(bytes.data() + state->offset, n, buffer.data());
    state->offset += n;
    return n;
  };
}

TEST(ReadDelimitedFile, ReadsInBlocksAsInMemory) {
  // Lines straddling blocks of every size, a first data row far behind blank lines, and lines
  // at and beyond the longest allowed.
  const std::string longNote(4079, 'x');  // makes a row of 4096 bytes
  std::vector<std::string> files = {
      Bytes(DataFile("provider.csv")),
      Bytes(DataFile("european.csv")),
      Bytes(DataFile("quoted.tsv")),
      Bytes(DataFile("newest_first.csv")),
      std::string(70000, '\n') + Csv(30),
      std::string(3, '\n') + std::string(5000, ',') + "\n",
      Csv(
          25,
          [&](int i, std::string row) { return row + "," + (i == 20 ? longNote + "y" : longNote); },
          "Date,Close,Note"),
      Csv(
          25, [&](int, std::string row) { return row + "," + longNote + "\r"; }, "Date,Close,Note"),
      Csv(2000),
      Bytes(DataFile("mac_latin1.csv")),
      Bytes(DataFile("unicode_text.utf16.txt")),
      Bytes(DataFile("metadata_lines.csv"))};
  for (std::size_t f = 0; f < files.size(); ++f) {
    const Result<DataSet> whole = ParseDelimitedFile(files[f], "f.csv", "");
    for (std::size_t blockSize : {1, 7, 4096, 65536}) {
      SCOPED_TRACE("file " + std::to_string(f) + ", blocks of " + std::to_string(blockSize));
      const Result<DataSet> read = ReadDelimitedFile(Blocks(files[f], blockSize), 0, "f.csv", "");
      ASSERT_EQ(read.ok(), whole.ok()) << (read.ok() ? whole.error() : read.error());
      if (!read.ok()) {
        EXPECT_EQ(read.error(), whole.error());
        continue;
      }
      EXPECT_EQ(read->Values, whole->Values);
      EXPECT_EQ(read->Dates, whole->Dates);
      EXPECT_EQ(read->SkippedRows, whole->SkippedRows);
    }
  }
  EXPECT_EQ(ParseDelimitedFile(files[4], "f.csv", "")->Count, 30);
  EXPECT_EQ(ParseDelimitedFile(files[6], "f.csv", "").error(),
            "Line longer than 4096 bytes... (line 22)");
  EXPECT_TRUE(ParseDelimitedFile(files[7], "f.csv", "").ok());
}

TEST(ReadDelimitedFile, AReadErrorPartWayIsAFailureNotTheEnd) {
  const std::string bytes = Csv(300);
  for (int failAfter : {0, 1, 20, 40}) {
    SCOPED_TRACE(failAfter);
    const Result<DataSet> read = ReadDelimitedFile(Blocks(bytes, 100, failAfter), 0, "f.csv", "");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "Cannot read file x: Input/output error");
  }
}

// A temporary file named `name`, removed with the object.
class TempFile {
 public:
  TempFile(const std::string& name, const std::string& bytes)
      : path_((std::filesystem::temp_directory_path() /
               ("korvane-delimited-" + std::to_string(::getpid()) + "-" + name))
                  .string()) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(LoadDataFile, ReadsDelimitedFilesByTheirNameOrAColumn) {
  // The same bytes read as the input format and as a delimited file: a title line, then numbers.
  std::string bytes = "Series\n";
  for (int i = 0; i < 25; ++i) bytes += std::to_string(100 + i) + "\n";
  struct Case {
    const char* name;
    std::optional<std::string> column;
    bool delimited;
  };
  const Case cases[] = {
      {"a.txt", std::nullopt, false},    {"b.CSV", std::nullopt, true},
      {"c.Tsv", std::nullopt, true},     {"d.txt", std::string(), true},
      {"e.dat", std::string("1"), true}, {"f.csv.txt", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file(c.name, bytes);
    const Result<DataSet> loaded = LoadDataFile(file.path(), LoadOptions{c.column});
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const std::string baseName = std::filesystem::path(file.path()).filename().string();
    EXPECT_EQ(loaded->Title, c.delimited ? baseName + ": Series" : "Series");
    EXPECT_EQ(loaded->Count, 25);
    EXPECT_EQ(loaded->FileName, file.path());
    EXPECT_TRUE(loaded->Dates.empty());
    EXPECT_EQ(loaded->SkippedRows, 0);
  }
  // The input format's rules still hold for a file not named delimited: a comma is refused.
  const TempFile comma("g.txt", "Series\n" + std::string("1,5\n"));
  EXPECT_EQ(LoadDataFile(comma.path()).error(), std::string(load_messages::kBadSymbol) + " (line 2)");
  // A file that cannot be opened says why; an empty one is empty input.
  EXPECT_EQ(LoadDataFile("/nonexistent/korvane/none.csv").error(),
            "Cannot open /nonexistent/korvane/none.csv: No such file or directory");
  EXPECT_EQ(LoadDataFile("/nonexistent/korvane/none.txt").error(),
            "Cannot open /nonexistent/korvane/none.txt: No such file or directory");
  const TempFile empty("h.csv", "");
  EXPECT_EQ(LoadDataFile(empty.path()).error(), load_messages::kTooShort);
  // A file in UTF-16 is read as delimited whatever its name; a decimal mark makes any file so.
  std::string utf16 = "\xFF\xFE";
  for (char c : bytes) utf16 += std::string{c, '\0'};
  const TempFile wide("i.txt", utf16);
  const Result<DataSet> wideRead = LoadDataFile(wide.path());
  ASSERT_TRUE(wideRead.ok()) << wideRead.error();
  EXPECT_EQ(wideRead->Count, 25);
  EXPECT_EQ(wideRead->DecimalMark, '.');
  const TempFile plain("j.txt", bytes);
  EXPECT_EQ(LoadDataFile(plain.path(), LoadOptions{std::nullopt, ','})->DecimalMark, ',');
  EXPECT_EQ(LoadDataFile(plain.path())->DecimalMark, 0);
}

}  // namespace
}  // namespace krv
