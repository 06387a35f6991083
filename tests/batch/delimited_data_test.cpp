/*
 * Runs the batch program's commands on delimited files and compares exit code, output and error
 * text with what is expected. Some tests pair a delimited file with a plain file of the same
 * values and demand equal output; others spell out the expected text. A run goes through
 * RunBatchWords, which takes the command line as a list of words and gives back the exit code and
 * both streams. The data are prepared files or ones a test writes into its own TempDir before the
 * first run, so the tests share nothing but the shape table and two small helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch_runner.h"

namespace krv::testing {
namespace {

// The directory is made a std::string first so that + appends text; two string literals cannot be
// added.
std::string DelimitedFile(const std::string& name) {
  return std::string(KORVANE_TEST_DATA_DIR) + "/delimited/" + name;
}

// Each shape of delimited file, the column to name (empty: the default) and the file in the
// input format holding the same values in time order.
struct Shape {
  const char* file;
  // The default must be written as "" and not as a null pointer: the field is turned into a
  // std::string on the way into WithColumn, which a null pointer does not allow.
  const char* column;
  const char* twin;
};
// A new row needs both its files in the delimited directory; the loop over this table then covers
// it without further change.
const Shape kShapes[] = {
    {"provider.csv", "", "provider.txt"},
    {"european.csv", "", "european.txt"},
    {"central_bank.csv", "", "central_bank.txt"},
    {"quoted.tsv", "", "quoted.txt"},
    {"quoted_thousands.csv", "Price", "quoted_thousands.txt"},
    {"newest_first.csv", "", "newest_first.txt"},
    {"date_value.csv", "", "date_value.txt"},
    {"single_column.csv", "", "single_column.txt"},
    {"us_newest_first.csv", "", "us_newest_first.txt"},
    {"month_names.csv", "", "month_names.txt"},
    {"three_decimals.csv", "", "three_decimals.txt"},
    {"metadata_lines.csv", "", "metadata_lines.txt"},
    {"comments.csv", "", "comments.txt"},
    {"ragged.csv", "", "ragged.txt"},
    {"unicode_text.utf16.txt", "", "unicode_text.txt"},
    {"mac_latin1.csv", "", "mac_latin1.txt"},
    {"monthly_day_first.csv", "", "monthly_day_first.txt"},
    {"monthly_month_first.csv", "", "monthly_month_first.txt"},
    {"weekly_swiss.csv", "", "weekly_swiss.txt"},
    {"business_days.csv", "", "business_days.txt"},
    {"intraday.csv", "", "intraday.txt"},
    {"nasdaq.csv", "", "nasdaq.txt"},
    {"saved_as_text.txt", "", "saved_as_text.plain.txt"},
};

// Takes the words by value, so the caller's list stays as it was. With "Price" the list ends in
// --column Price; with an empty name the option is left out altogether, which is what puts the
// program's own choice of column to the test.
std::vector<std::string> WithColumn(std::vector<std::string> words, const std::string& column) {
  if (!column.empty()) words.insert(words.end(), {"--column", column});
  return words;
}

TEST(DelimitedData, StatsOfEveryShapeEqualStatsOfItsInputFormatTwin) {
  for (const Shape& shape : kShapes) {
    // With 23 shapes and two interpretations this makes 46 comparisons; the trace names the shape
    // and interpretation of a failing one.
    for (const char* interpretation : {"quote", "return"}) {
      SCOPED_TRACE(std::string(shape.file) + " " + interpretation);
      const BatchRun delimited = RunBatchWords(WithColumn(
          {"stats", DelimitedFile(shape.file), "--interp", interpretation}, shape.column));
      const BatchRun twin =
          RunBatchWords({"stats", DelimitedFile(shape.twin), "--interp", interpretation});
      // Both exit codes are settled before the outputs are compared: two runs that failed alike
      // could print the same text and pass as equal.
      ASSERT_EQ(delimited.exitCode, 0) << delimited.err;
      ASSERT_EQ(twin.exitCode, 0) << twin.err;
      EXPECT_EQ(delimited.out, twin.out);
    }
  }
}

// Compares the whole output of load, so a line added, dropped or moved in it fails here.
TEST(DelimitedData, LoadTellsDecimalMarkSkippedRowsOrderAndDates) {
  struct Case {
    std::vector<std::string> words;
    std::string out;
  };
  // The date reading rests on a part that cannot be a month. In us_newest_first.csv the second
  // part reaches 30, above 12, which gives mm/dd/yy; in european.csv the first part reaches 29,
  // which gives dd.mm.yyyy. A file without dates, such as single_column.csv, ends at the order
  // line.
  const Case cases[] = {
      {{"load", DelimitedFile("provider.csv")},
       "title: provider.csv: Adj Close\ncount: 22\ndecimal mark: .\nskipped: 2\n"
       "order: by date (oldest first in the file)\n"
       "date format: yyyy-mm-dd\n"
       "date reading: the year comes first\n"
       "first: 2024-01-02\nlast: 2024-02-02\n"},
      {{"load", DelimitedFile("newest_first.csv")},
       "title: newest_first.csv: Close\ncount: 25\ndecimal mark: .\nskipped: 0\n"
       "order: reversed (newest first in the file)\n"
       "date format: yyyy-mm-dd\n"
       "date reading: the year comes first\n"
       "first: 2024-02-01\nlast: 2024-03-06\n"},
      {{"load", DelimitedFile("us_newest_first.csv")},
       "title: us_newest_first.csv: Close\ncount: 30\ndecimal mark: .\nskipped: 0\n"
       "order: reversed (newest first in the file)\n"
       "date format: mm/dd/yy\n"
       "date reading: the second part goes up to 30: it is the day\n"
       "first: 1998-01-02\nlast: 1998-02-12\n"},
      {{"load", DelimitedFile("month_names.csv")},
       "title: month_names.csv: Price\ncount: 30\ndecimal mark: .\nskipped: 0\n"
       "order: reversed (newest first in the file)\n"
       "date format: mmm dd yyyy\n"
       "date reading: the month is named\n"
       "first: 1998-01-02\nlast: 1998-02-12\n"},
      {{"load", DelimitedFile("european.csv")},
       "title: european.csv: Schluss\ncount: 22\ndecimal mark: ,\nskipped: 0\n"
       "order: by date (oldest first in the file)\n"
       "date format: dd.mm.yyyy\n"
       "date reading: the first part goes up to 29: it is the day\n"
       "first: 2023-12-01\nlast: 2024-01-01\n"},
      {{"load", DelimitedFile("single_column.csv")},
       "title: single_column.csv: column 1\ncount: 30\ndecimal mark: .\nskipped: 0\n"
       "order: as in the file\n"},
      {{"load", DelimitedFile("provider.csv"), "--column", "2"},
       "title: provider.csv: Open\ncount: 22\ndecimal mark: .\nskipped: 2\n"
       "order: by date (oldest first in the file)\n"
       "date format: yyyy-mm-dd\n"
       "date reading: the year comes first\n"
       "first: 2024-01-02\nlast: 2024-02-02\n"},
      // The decimal mark chosen: "81.438" read with "," as a thousands separator.
      {{"load", DelimitedFile("three_decimals.csv"), "--decimal-mark", ","},
       "title: three_decimals.csv: Schluss\ncount: 30\ndecimal mark: ,\nskipped: 0\n"
       "order: by date (oldest first in the file)\n"
       "date format: dd.mm.yyyy\n"
       "date reading: the first part goes up to 30: it is the day\n"
       "first: 1998-01-02\nlast: 1998-02-12\n"},
      // A file of the input format named with a column: its title line is the header.
      {{"load", ExampleFile("dax.txt"), "--column=1"},
       "title: dax.txt: DAX daily close 1991-1998\ncount: 1860\ndecimal mark: .\nskipped: 0\n"
       "order: as in the file\n"},
      // Without, exactly as ever.
      {{"load", ExampleFile("dax.txt")}, "title: DAX daily close 1991-1998\ncount: 1860\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[1]);
    const BatchRun run = RunBatchWords(c.words);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    // Skipped rows are no error: provider.csv reports its 2 on the output and still leaves the
    // error stream empty.
    EXPECT_EQ(run.err, "");
  }
  // The chosen mark reaches the values: 1000 times the decimal reading's.
  const BatchRun decimal =
      RunBatchWords({"stats", DelimitedFile("three_decimals.csv"), "--interp", "quote"});
  const BatchRun grouped = RunBatchWords({"stats", DelimitedFile("three_decimals.csv"), "--interp",
                                          "quote", "--decimal-mark", ","});
  ASSERT_EQ(grouped.exitCode, 0) << grouped.err;
  // The search text is five characters long, newline included, so at + 5 is where the number
  // starts; std::stod stops at the first character that does not belong to it. The newline keeps
  // "min " inside another line from matching. Without such a line the result is 0.
  const auto minimum = [](const std::string& out) {
    const std::size_t at = out.find("\nmin ");
    return at == std::string::npos ? 0.0 : std::stod(out.substr(at + 5));
  };
  // Rules out the 0 that stands for a missing line. Without this check two outputs lacking the
  // minimum would pass the next one, as 0 equals 1000 times 0.
  EXPECT_GT(minimum(decimal.out), 0);
  // A value written 81.438 counts as 81438 once the point separates thousands.
  EXPECT_DOUBLE_EQ(minimum(grouped.out), 1000 * minimum(decimal.out));
}

TEST(DelimitedData, LoadSaysHowTheDatesWereReadAndTheirTimes) {
  struct Case {
    std::vector<std::string> words;
    std::string tail;  // the output from "order:" on
  };
  // Why one reading is regular and the other is not: 01/12/2020 followed by 01/01/2021 is one
  // month apart as dd/mm, but read as mm/dd it goes from 12 January 2020 to 1 January 2021, the
  // 355 days of the message. The same file under a forced mm/dd/yyyy therefore ends at 2023-01-12
  // and not at 2023-12-01.
  const Case cases[] = {
      {{"load", DelimitedFile("monthly_day_first.csv")},
       "order: by date (oldest first in the file)\ndate format: dd/mm/yyyy\n"
       "date reading: day and month fit both ways; spaced regularly as dd/mm/yyyy (every month), "
       "not as mm/dd/yyyy (steps of 1 day to 355 days)\nfirst: 2019-01-01\nlast: 2023-12-01\n"},
      {{"load", DelimitedFile("monthly_month_first.csv")},
       "order: by date (oldest first in the file)\ndate format: mm/dd/yyyy\n"
       "date reading: day and month fit both ways; spaced regularly as mm/dd/yyyy (every month), "
       "not as dd/mm/yyyy (steps of 1 day to 355 days)\nfirst: 2019-01-01\nlast: 2023-12-01\n"},
      {{"load", DelimitedFile("monthly_day_first.csv"), "--date-format", "mm/dd/yyyy"},
       "order: by date (oldest first in the file)\ndate format: mm/dd/yyyy\n"
       "date reading: as chosen\nfirst: 2019-01-01\nlast: 2023-01-12\n"},
      {{"load", DelimitedFile("intraday.csv")},
       "order: by date (oldest first in the file)\ndate format: dd/mm/yyyy hh:mm\n"
       "date reading: day and month fit both ways; spaced regularly as dd/mm/yyyy hh:mm (every 5 "
       "minutes), not as mm/dd/yyyy hh:mm (steps of 5 minutes to 29.73 days)\n"
       "first: 2024-03-04 14:30\nlast: 2024-03-05 10:30\n"},
      {{"load", DelimitedFile("nasdaq.csv")},
       "order: reversed (newest first in the file)\ndate format: mm/dd/yyyy\n"
       "date reading: the second part goes up to 31: it is the day\n"
       "first: 2024-01-02\nlast: 2024-02-06\n"},
      {{"load", DelimitedFile("saved_as_text.txt")},
       "order: by date (oldest first in the file)\ndate format: yyyy-mm-dd\n"
       "date reading: the year comes first\nfirst: 2024-02-01\nlast: 2024-03-01\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[1]);
    const BatchRun run = RunBatchWords(c.words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::size_t order = run.out.find("order: ");
    // Has to stop the test here, since substr throws std::out_of_range when given npos.
    ASSERT_NE(order, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(order), c.tail);
  }
  // Nasdaq's "Close/Last" in dollars is the default column; an order the dates refuse, or a
  // format not understood, is said.
  EXPECT_EQ(RunBatchWords({"load", DelimitedFile("nasdaq.csv")}).out.substr(0, 35),
            "title: nasdaq.csv: Close/Last\ncount");
  // 31 cannot be a month, so the forced format fails on that row. The program reports the row and
  // does not fall back to the mm/dd/yyyy it would find by itself.
  const BatchRun refused =
      RunBatchWords({"stats", DelimitedFile("nasdaq.csv"), "--date-format", "dd/mm/yyyy"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "Not a date under dd/mm/yyyy: \"01/31/2024\"... (line 6, column Date)\n");
  // A format name that is not known is a fault of the command line and gives 2, while a date that
  // does not fit a known format gives 1.
  const BatchRun unknown =
      RunBatchWords({"rs", DelimitedFile("nasdaq.csv"), "--date-format", "yyyy/dd/mm"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("Unknown date format \"yyyy/dd/mm\""), std::string::npos);
}

TEST(DelimitedData, EveryDataCommandTakesADelimitedFileAndAColumn) {
  // A provider export of 130 days, newest first, every 17th a holiday of "null" prices, and a
  // file of the input format with its "Close" values in time order: each command gives the same
  // output and the same exports for both.
  TempDir twinDir;
  const std::string csvPath = twinDir.file("export.csv");
  const std::string twin = twinDir.file("closes.txt");
  {
    std::vector<std::string> rows;
    std::string twinText = "Close\n";
    // Months of 28 days keep every date valid and the dates strictly rising. Day 129, the last,
    // has 129 / 28 = 4 and 129 % 28 = 17, which gives 2020-05-18.
    for (int day = 0; day < 130; ++day) {
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2020 + day / 28 / 12, 1 + day / 28 % 12,
                    1 + day % 28);
      // True for days 5, 22, 39, 56, 73, 90, 107 and 124. These 8 rows go to the export alone,
      // which leaves 130 - 8 = 122 quotes, the number in the pairing lines below.
      if (day % 17 == 5) {
        rows.push_back(std::string(date) + ",null,null,null,null,null,null");
        continue;
      }
      char close[32];
      // The price is turned into text once and that text goes into both files, so rounding to two
      // decimals cannot make them differ.
      std::snprintf(close, sizeof close, "%.2f", 100 + 10 * std::sin(day / 5.0) + day * 0.1);
      // The other price columns hold constants, so a command that read the wrong column would give
      // different results.
      rows.push_back(std::string(date) + ",1,2,3," + close + ",4," + std::to_string(day * 100));
      twinText += std::string(close) + "\n";
    }
    std::string csvText = "Date,Open,High,Low,Close,Adj Close,Volume\n";
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) csvText += *row + "\n";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a command opens it.
    std::ofstream(csvPath, std::ios::binary) << csvText;
    std::ofstream(twin, std::ios::binary) << twinText;
  }

  const std::vector<std::vector<std::string>> commands = {
      {"stats"},
      {"histogram", "--sections", "5"},
      {"variogram"},
      {"variance"},
      {"correlation", "--interp", "quote"},
      {"volatility", "--block", "3"},
      {"rs"},
      {"estimate", "--models", "ARCH1", "--passes", "2"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    // Each side exports into a directory of its own; in a shared one the second run would
    // overwrite the files of the first.
    TempDir fromCsv, fromTwin;
    // Puts the file between the command and its options, then adds the column for the export and
    // the output directory where the command gets one.
    const auto run = [&](const std::string& file, const TempDir& out, bool column) {
      std::vector<std::string> words = {command[0], file};
      words.insert(words.end(), command.begin() + 1, command.end());
      if (column) words.insert(words.end(), {"--column", "Close"});
      // These two commands get no --out, so for them the comparison rests on the printed text and
      // the exit code.
      if (command[0] != "stats" && command[0] != "estimate")
        words.insert(words.end(), {"--out", out.path().string()});
      return RunBatchWords(words);
    };
    const BatchRun csv = run(csvPath, fromCsv, true);
    const BatchRun native = run(twin, fromTwin, false);
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(native.exitCode, 0) << native.err;
    EXPECT_EQ(csv.out, native.out);
    EXPECT_EQ(csv.err, native.err);
    // Looks up each export of the plain file under the same name in the other directory and
    // compares the contents in full.
    for (const auto& entry : std::filesystem::directory_iterator(fromTwin.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(ReadFileText(fromCsv.file(name)), ReadFileText(entry.path().string())) << name;
    }
  }
  // The second data set of the correlation takes its own column.
  const BatchRun both =
      RunBatchWords({"correlation", twin, "--with", csvPath, "--with-column", "Close", "--between",
                     "1-2", "--out", twinDir.path().string()});
  // The reference pairs the plain file with itself, so its numbers are what the export must give
  // as second set if --with-column picks the right values.
  const BatchRun same = RunBatchWords(
      {"correlation", twin, "--with", twin, "--between", "1-2", "--out", twinDir.path().string()});
  EXPECT_EQ(both.exitCode, 0) << both.err;
  // The same numbers; only the pairing line says that one of the two has dates.
  EXPECT_EQ(both.out, "pairing: set 1 has no dates: 122 quotes in each set, paired by position\n" +
                          same.out.substr(same.out.find('\n') + 1));
  EXPECT_EQ(same.out.substr(0, same.out.find('\n')),
            "pairing: 122 quotes in each set, paired by position");
}

TEST(DelimitedData, ABadRowFailsWithItsLineAndColumn) {
  TempDir dir;
  const std::string path = dir.file("bad.csv");
  std::string text = "Date,Close\n";
  for (int day = 1; day <= 25; ++day)
    text += "2024-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "," +
            (day == 12 ? "-4" : "7") + "\n";
  std::ofstream(path, std::ios::binary) << text;
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    // Compared when the exit code is 1; the cases with exit code 2 leave it empty because their
    // error text is not checked.
    std::string err;
  };
  const Case cases[] = {
      {{"load", path}, 1, "One of data is negative... (line 13, column Close)\n"},
      {{"stats", path, "--column", "Volume"},
       1,
       "No column \"Volume\" in the file; its columns are Date, Close\n"},
      {{"graph", path, "--column"}, 2, ""},
      {{"load", dir.file("missing.csv")},
       1,
       "Cannot open " + dir.file("missing.csv") + ": No such file or directory\n"},
      {{"load", dir.file("missing.txt")},
       1,
       "Cannot open " + dir.file("missing.txt") + ": No such file or directory\n"},
      {{"load", path, "--decimal-mark", ";"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    const BatchRun run = RunBatchWords(c.words);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Holds for both kinds of failure: nothing may reach the output before the error is found.
    EXPECT_EQ(run.out, "");
    if (c.exitCode == 1) {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

}  // namespace
}  // namespace krv::testing
