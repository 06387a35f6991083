/*
 * Checks the loading of delimited files from three entries: ParseDelimitedFile on bytes in memory,
 * PreviewDelimitedFile for a first look at the table, and LoadDataFile on a path, which also
 * decides between the delimited reader and the plain input format. Accepted files are compared
 * with a twin in the input format, refused ones by their full message with line and column. Most
 * inputs come from Csv, which builds dated rows and passes each through an optional editing
 * function, so that a case spoils just the row it is about.
 */
#include "core/data/delimited_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/date_text.h"
#include "core/data/delimited_test_files.h"

namespace krv {
namespace {

// Every shape a data provider, a central bank or a spreadsheet gives loads as the file in the
// input format that holds the same values in time order.
TEST(ParseDelimitedFile, ReadsEveryShapeAsItsInputFormatTwin) {
  struct Case {
    const char* file;
    // The column asked for; an empty text leaves the choice to the reader.
    const char* column;
    const char* twin;
    const char* title;
    // Rows left out because they hold no value, as reported in SkippedRows.
    int skipped;
    // True when the file runs from newest to oldest. The values are then turned round, so first
    // and last below are in time order in either case.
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
    // The bytes are passed in, so the folder need not exist. It is there to show that the title
    // keeps only the file's base name.
    const Result<DataSet> read =
        ParseDelimitedFile(Bytes(DataFile(c.file)), std::string("/any/folder/") + c.file, c.column);
    ASSERT_TRUE(read.ok()) << read.error();
    const Result<DataSet> twin = ParseDataFile(Bytes(DataFile(c.twin)));
    ASSERT_TRUE(twin.ok()) << twin.error();
    // Compared exactly, without a tolerance: both readers must arrive at the same doubles from
    // differently written text.
    EXPECT_EQ(read->Values, twin->Values);
    EXPECT_EQ(read->Count, twin->Count);
    EXPECT_EQ(read->Title, c.title);
    EXPECT_EQ(read->SkippedRows, c.skipped);
    EXPECT_EQ(read->Reversed, c.reversed);
    if (*c.first) {
      // Has to stop the test on failure, because front() and back() below are undefined on an
      // empty vector. It also ties each date to a value, so a skipped row must drop both.
      ASSERT_EQ(read->Dates.size(), read->Values.size());
      EXPECT_EQ(FormatIsoDate(read->Dates.front()), c.first);
      EXPECT_EQ(FormatIsoDate(read->Dates.back()), c.last);
      // Equal neighbours would pass as well; only a step back in time fails.
      EXPECT_TRUE(std::is_sorted(read->Dates.begin(), read->Dates.end()));
    } else {
      EXPECT_TRUE(read->Dates.empty());
    }
  }
}

// Replaces the value of row `index` (on line index + 2) by `value`.
std::function<std::string(int, std::string)> ValueAt(int index, std::string value) {
  // Captures by value, since the returned function outlives this call. Everything up to and
  // including the first comma is kept: for a row starting "2000-01-01," that is 11 characters, and
  // the new value follows. In a row without a comma, find gives npos, npos + 1 wraps to 0, and
  // only the new value is left.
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
             // Erases up to but not including the comma, so the row still has two fields and the
             // first one is empty. Erasing the comma too would test a short row instead.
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
    // Must stop here if the file was accepted, as there is then no error to compare.
    ASSERT_FALSE(read.ok());
    // The whole text is compared, so a change to the wording, the line or the column name of a
    // message shows up here.
    EXPECT_EQ(read.error(), c.message);
  }
}

TEST(ParseDelimitedFile, HoldsLongSeriesAndLinesOf4096Bytes) {
  const Result<DataSet> longest = ParseDelimitedFile(Csv(200000), "long.csv", "");
  ASSERT_TRUE(longest.ok()) << longest.error();
  EXPECT_EQ(longest->Count, 200000);
  // Checked before front() and back() are used; it also shows that no date was lost over the long
  // series.
  ASSERT_EQ(longest->Dates.size(), 200000u);
  // Strictly less, so the dates must really advance from the first row to the last.
  EXPECT_LT(longest->Dates.front(), longest->Dates.back());
  // Missing values are left out of the count.
  const Result<DataSet> withGaps =
      ParseDelimitedFile(Csv(50010,
                             [](int i, std::string row) {
                               // Picks rows 7, 5007, 10007 and so on up to 50007. These are 11
                               // rows, which leaves 50010 - 11 = 49999 values.
                               return i % 5000 == 7 ? row.substr(0, row.find(',') + 1) + "NA" : row;
                             }),
                         "gaps.csv", "");
  ASSERT_TRUE(withGaps.ok()) << withGaps.error();
  EXPECT_EQ(withGaps->Count, 49999);  // 50 010 rows, 11 of them without a value
  EXPECT_EQ(withGaps->SkippedRows, 11);
  // A note column pads row 3 to `length` bytes.
  const auto padded = [](std::size_t length) {
    // Returns a file of 25 rows with a third column. The other rows get ",x" so that each row has
    // the three fields the header announces.
    return Csv(
        25,
        [length](int i, std::string row) {
          // The row, one comma and length - row.size() - 1 letters add up to length. The length
          // must be at least row.size() + 1, otherwise the unsigned subtraction wraps to a huge
          // count.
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
  // Shared with the editing function by reference: it counts the writings already placed, so each
  // one is used once.
  int index = 0;
  const char* missing[] = {"", "null", "NULL", "NA", "n/a", "N/A", "NaN", "nan", ".", " . "};
  const Result<DataSet> read =
      ParseDelimitedFile(Csv(40,
                             [&](int i, std::string row) {
                               // Rows 1, 4, 7 and so on to 28 take the ten writings in turn, and
                               // later rows stay as they are. The file needs at least 29 rows, or
                               // some writings would go untested and the count below would not
                               // match.
                               if (i % 3 != 1 || index >= static_cast<int>(std::size(missing)))
                                 return row;
                               return row.substr(0, row.find(',') + 1) + missing[index++];
                             }),
                         "gaps.csv", "");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->SkippedRows, static_cast<int>(std::size(missing)));
  // 40 rows less the 10 without a value leave 30.
  EXPECT_EQ(read->Count, 40 - read->SkippedRows);
  // The date of a skipped row must go with its value, or all later dates would stand beside the
  // wrong values.
  EXPECT_EQ(read->Dates.size(), read->Values.size());
}

TEST(ParseDelimitedFile, TitleIsCutTo99BytesOnACharacterBoundary) {
  const std::string name = std::string(90, 'n') + ".csv";
  const std::string column = "Schlusskurs \xE2\x82\xAC";  // ends in the euro sign, 3 bytes
  // Passes no editing function; the argument is there only to reach the header that follows it.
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

TEST(PreviewDelimitedFile, ShowsHeaderFirstRowsAndTheDefaultColumn) {
  // The second argument limits the rows shown, not the header or the choice of the column.
  const Result<DelimitedPreview> preview = PreviewDelimitedFile(Bytes(DataFile("provider.csv")), 3);
  ASSERT_TRUE(preview.ok()) << preview.error();
  EXPECT_TRUE(preview->HasHeader);
  EXPECT_EQ(preview->ColumnNames, (std::vector<std::string>{"Date", "Open", "High", "Low", "Close",
                                                            "Adj Close", "Volume"}));
  // Stops the test before Rows[0] is read from an empty list.
  ASSERT_EQ(preview->Rows.size(), 3u);
  EXPECT_EQ(preview->Rows[0][0], "2024-01-02");
  // Counts from 0, so 5 is Adj Close. The column argument of ParseDelimitedFile counts from 1,
  // where the same column would be "6"; a caller passing this index on as a position must add 1.
  EXPECT_EQ(preview->DefaultColumn, 5);
  EXPECT_EQ(preview->DateColumn, 0);

  const Result<DelimitedPreview> bare = PreviewDelimitedFile(Bytes(DataFile("quoted.tsv")), 2);
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare->ColumnNames, (std::vector<std::string>{"Date", "Price", "Change %"}));
  // Cells are shown as text with their quotes removed but otherwise as written: the thousands
  // comma and the percent sign stay.
  EXPECT_EQ(bare->Rows[1], (std::vector<std::string>{"2024-05-07", "1,266.26", "-0.89%"}));
  EXPECT_EQ(bare->DefaultColumn, 1);

  // Even a preview refuses empty input, with the bare message, as there is no line or column to
  // name.
  EXPECT_EQ(PreviewDelimitedFile("", 5).error(), load_messages::kTooShort);
}

TEST(PreviewDelimitedFile, ShowsLinesBeforeTheTableTheChoosableColumnsAndWhy) {
  const Result<DelimitedPreview> metadata =
      PreviewDelimitedFile(Bytes(DataFile("metadata_lines.csv")), 2);
  ASSERT_TRUE(metadata.ok()) << metadata.error();
  // Unlike cells, the lines before the table are shown raw, with their quotes.
  EXPECT_EQ(metadata->LeadingLines,
            (std::vector<std::string>{"\"Series: DAX daily close, index points\"",
                                      "\"Source: Example statistics office\"",
                                      "\"Last update: 1998-03-01 10:00\"", "Unit,Index points",
                                      "Frequency,Daily", "Observations,30"}));
  EXPECT_EQ(metadata->ColumnNames,
            (std::vector<std::string>{"TIME_PERIOD", "OBS_VALUE", "OBS_STATUS"}));
  // Runs parallel to ColumnNames: an entry is true where the column can be chosen as the value.
  // The dates and the status column cannot.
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
  // The mark is a default and not a finding here: a text such as "81.438" fits a decimal point and
  // a thousands separator alike, so the preview reports that the file leaves it open.
  EXPECT_FALSE(open->DecimalMarkDecided);
  // A mark given by the caller replaces the default.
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

// A temporary file named `name`, removed with the object.
class TempFile {
 public:
  // The process id keeps test programs running at the same time apart. Within one process the name
  // must be unique among the living objects, or they would share one file.
  TempFile(const std::string& name, const std::string& bytes)
      : path_((std::filesystem::temp_directory_path() /
               ("korvane-delimited-" + std::to_string(::getpid()) + "-" + name))
                  .string()) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes can be read once the constructor returns. Binary mode keeps line ends and UTF-16 bytes
    // as given.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  // Set before the constructor's body runs, which needs it to write the file.
  std::string path_;
};

TEST(LoadDataFile, ReadsDelimitedFilesByTheirNameOrAColumn) {
  // The same bytes read as the input format and as a delimited file: a title line, then numbers.
  std::string bytes = "Series\n";
  // Numbers 100 to 124, one a line, which both readers accept.
  for (int i = 0; i < 25; ++i) bytes += std::to_string(100 + i) + "\n";
  struct Case {
    const char* name;
    // No value and an empty text differ: without a value the file's name decides, while an empty
    // text already asks for the delimited reader with its default column, as for d.txt.
    std::optional<std::string> column;
    bool delimited;
  };
  // Only the last extension counts, in upper or lower case: "b.CSV" is delimited, "f.csv.txt" is
  // not.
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
    // The title tells which reader ran: the input format takes the title line alone, the delimited
    // reader puts the base name in front of the column's name. The base name is taken from the
    // path because TempFile adds a prefix to it.
    EXPECT_EQ(loaded->Title, c.delimited ? baseName + ": Series" : "Series");
    EXPECT_EQ(loaded->Count, 25);
    // Holds the full path, unlike the title.
    EXPECT_EQ(loaded->FileName, file.path());
    EXPECT_TRUE(loaded->Dates.empty());
    EXPECT_EQ(loaded->SkippedRows, 0);
  }
  // The input format's rules still hold for a file not named delimited: a comma is refused.
  const TempFile comma("g.txt", "Series\n" + std::string("1,5\n"));
  // Read as delimited, this line would not fail on its comma, so the message also shows that the
  // input format's reader was used.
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
  // Each ASCII character becomes its own byte followed by a zero byte, the low byte first as the
  // mark FF FE says. The braces matter: they make a string of two characters, while parentheses
  // would ask for c copies of the zero byte.
  for (char c : bytes) utf16 += std::string{c, '\0'};
  const TempFile wide("i.txt", utf16);
  const Result<DataSet> wideRead = LoadDataFile(wide.path());
  ASSERT_TRUE(wideRead.ok()) << wideRead.error();
  EXPECT_EQ(wideRead->Count, 25);
  EXPECT_EQ(wideRead->DecimalMark, '.');
  const TempFile plain("j.txt", bytes);
  // No column is given and the name ends in .txt, so the mark alone sends the file to the
  // delimited reader.
  EXPECT_EQ(LoadDataFile(plain.path(), LoadOptions{std::nullopt, ','})->DecimalMark, ',');
  // 0 says that no decimal mark was chosen, since the input format's reader handled the file.
  EXPECT_EQ(LoadDataFile(plain.path())->DecimalMark, 0);
}

}  // namespace
}  // namespace krv
