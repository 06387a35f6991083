/*
 * Checks what the delimited reader works out for itself when the caller says nothing: the
 * delimiter, the decimal mark, the order of day and month, whether there is a header, and which
 * column holds the values. The files are built so that a wrong guess shows in the result, as a
 * different title, different first values or a refusal. The caller's own choice of a column or a
 * decimal mark is checked against the same kinds of files.
 */
#include "core/data/delimited_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/delimited_test_files.h"

namespace krv {
namespace {

TEST(ParseDelimitedFile, ChoosesTheValueColumn) {
  const std::string header = "Date,Open,High,Low,Close,Adj Close,Volume";
  // Gives each column its own values, so the first value read tells which column was taken. Row 0
  // becomes "2000-01-01,10,2,3,4,5,900": the date with its comma is the 11 characters kept, and
  // the last column starts at 900.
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
    // Empty for the default, a position counted from 1, or a name in upper or lower case. With "2"
    // the column Open is read, whose first value is 10.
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
  // The message lists the columns, so that the user can pick one that exists.
  EXPECT_EQ(ParseDelimitedFile(sevenColumns(header), "f.csv", "Price").error(),
            "No column \"Price\" in the file; its columns are Date, Open, High, Low, Close, "
            "Adj Close, Volume");
  EXPECT_EQ(ParseDelimitedFile(Csv(25), "f.csv", "3").error(),
            "No column \"3\" in the file; its columns are Date, Close");
  // Without its 11 characters of header the file has no names and the columns are called by
  // position. These start at 1, so "0" names no column.
  EXPECT_EQ(ParseDelimitedFile(Csv(25).substr(11), "f.csv", "0").error(),
            "No column \"0\" in the file; its columns are column 1, column 2");
  // The date column named as the value column is read as values.
  EXPECT_EQ(ParseDelimitedFile(Csv(25), "f.csv", "Date").error(),
            "Not a number: \"2000-01-01\"... (line 2, column Date)");
}

TEST(ParseDelimitedFile, DetectsTheLayout) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<double> firstValues;
  };
  // Repeats the last text 20 times to make the file long enough to be accepted. The repeated rows
  // carry the same date, so equal dates must pass as being in order.
  const auto rows = [](const std::string& first, const std::string& second,
                       const std::string& rest) {
    std::string text = first + second;
    for (int i = 0; i < 20; ++i) text += rest;
    return text;
  };
  // The same kind of text is read by its surroundings: 1,234 is 1.234 between semicolons, but 1234
  // when quoted between commas. Likewise one date settles the whole column: "01/02/2024" is open
  // by itself, and "01/13/2024" in the next row makes both month first.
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
    // Two values are enough, as the rows after them are copies.
    EXPECT_EQ(std::vector<double>(read->Values.begin(), read->Values.begin() + 2), c.firstValues);
  }
}

TEST(ParseDelimitedFile, TheDecimalMarkIsSaidAndCanBeChosen) {
  const std::string three = Bytes(DataFile("three_decimals.csv"));
  const Result<DataSet> read = ParseDelimitedFile(three, "f.csv", "");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->DecimalMark, '.');
  // The file's text "81.438" is a decimal number under the default mark. Under ',' below, the same
  // point groups thousands and the value becomes 81438.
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
  // Each column after the date holds numbers, so only the names can decide. A price-like name wins
  // wherever it stands; without one it is the last column not named as a volume, a count or a
  // change, so "Date,A,B,Volume" gives B.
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
    // Csv writes two fields a row, so a header with n commas needs n - 1 more. "Date,Price,Volume"
    // has 2 commas and gets 1 extra field.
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
    // The columns hold near-identical numbers, so the choice is read from the title and not from
    // the values.
    EXPECT_EQ(read->Title, std::string("f.csv: ") + c.chosen);
  }
}

}  // namespace
}  // namespace krv
