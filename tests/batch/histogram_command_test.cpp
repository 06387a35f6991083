/*
 * Runs the histogram command in process on small quote files with known returns and on the example
 * data, then compares the export or the error text. Exports go to frequency_distribution.prn in
 * the folder given by --out, one line per section and a closing line for the upper end of the
 * range. Failures while running must give exit code 1, and command lines that are refused must
 * give 2 with the usage text. The last test checks that a failed export leaves an earlier one
 * untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch_runner.h"

namespace krv::testing {
namespace {

// Writes a title line and then one quote per line. The stream keeps its default six significant
// digits, so 100, 75 or 3.5 arrive unchanged but a longer quote would be rounded. The file is
// closed on return, so a command run afterwards sees all of it.
std::string WriteQuotes(const TempDir& dir, const std::vector<double>& quotes) {
  const std::string path = dir.file("quotes.txt");
  std::ofstream file(path, std::ios::binary);
  file << "Fixture\n";
  for (double quote : quotes) file << quote << "\n";
  return path;
}

TEST(HistogramCommand, WritesTheExportOfTheWindowDefaults) {
  TempDir dir;
  // Quotes 100, 150, 75, 75, ...: returns 0.5, -0.5 and 18 zeros; 21 quotes give 5 sections.
  std::vector<double> quotes = {100, 150};
  // The first two quotes stay and 19 copies of 75 follow. The fall from 150 to 75 is the return of
  // -0.5, and the pairs of equal quotes after it give the 18 zeros.
  quotes.resize(21, 75);
  const std::string path = WriteQuotes(dir, quotes);
  const BatchRun run = RunBatchWords({"histogram", path, "--out", dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Five sections give six lines: the labels run from -0.5 to 0.5 in steps of 0.2, and the largest
  // return, 0.5, is counted on the closing line. The zeros belong to the section that starts near
  // -0.1.
  EXPECT_EQ(run.out, "");
  // Width 0.2, label precision 1000: 0.2 * 2 - 0.5 is -0.09999999999999998 in binary, which
  // truncates toward zero to -0.099, as the chart's x label does.
  EXPECT_EQ(ReadFileText(dir.file("frequency_distribution.prn")),
            "value  number_of_observations\r\n"
            "-0.5  1\r\n-0.3  0\r\n-0.099  18\r\n0.1  0\r\n0.3  0\r\n0.5  1\r\n");
}

TEST(HistogramCommand, TakesInterpretationAndSections) {
  TempDir dir;
  std::vector<double> quotes = {100, 150};
  quotes.resize(21, 75);
  const std::string path = WriteQuotes(dir, quotes);
  const BatchRun run = RunBatchWords(
      {"histogram", path, "--interp", "absolute", "--sections", "10", "--out", dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Absolute values turn the returns 0.5 and -0.5 into two observations of 0.5, so the range is 0
  // to 0.5 and ten sections are 0.05 wide. Both land on the closing line, and the 18 zeros on the
  // first.
  EXPECT_EQ(ReadFileText(dir.file("frequency_distribution.prn")),
            "value  number_of_observations\r\n"
            "0  18\r\n0.05  0\r\n0.1  0\r\n0.15  0\r\n0.2  0\r\n0.25  0\r\n0.3  0\r\n0.35  0\r\n"
            "0.4  0\r\n0.45  0\r\n0.5  2\r\n");
}

TEST(HistogramCommand, ExampleExportHasOneLinePerSectionPlusHeader) {
  TempDir dir;
  for (const auto& [extra, sections] :
       {std::pair<std::vector<std::string>, int>{{}, 43}, {{"--sections", "175"}, 175},
        {{"--sections=5", "--interp", "quote"}, 5}}) {
    std::vector<std::string> words = {"histogram", ExampleFile("cac.txt"), "--out",
                                      dir.path().string()};
    words.insert(words.end(), extra.begin(), extra.end());
    const BatchRun run = RunBatchWords(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ReadFileText(dir.file("frequency_distribution.prn"));
    // The two extra lines are the header and the closing line, so 5 sections give 7 lines. All
    // runs write to the same file, so the count also shows that each export replaces the one
    // before it: appending would give 45 + 177 lines after the second run.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), sections + 2);
  }
}

TEST(HistogramCommand, ConstantSeriesPutsEveryReturnInTheFirstSection) {
  TempDir dir;
  const std::string path = WriteQuotes(dir, std::vector<double>(20, 3.5));
  const BatchRun run = RunBatchWords({"histogram", path, "--out", dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Twenty equal quotes give 19 returns of 0, so the lowest and highest value coincide and every
  // label is 0. The counts must still be finite and must go to the first line, not to the closing
  // one that takes the maximum elsewhere.
  EXPECT_EQ(ReadFileText(dir.file("frequency_distribution.prn")),
            "value  number_of_observations\r\n0  19\r\n0  0\r\n0  0\r\n0  0\r\n0  0\r\n0  0\r\n");
}

TEST(HistogramCommand, ReportsFailuresAndBadCommandLines) {
  TempDir dir;
  const BatchRun missing = RunBatchWords({"histogram", dir.file("none.txt"), "--out",
                                          dir.path().string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "Cannot open " + dir.file("none.txt") + ": No such file or directory\n");

  // A jump from 1e-300 to 1e15 is a return beyond the double range.
  const std::string jump = dir.file("jump.txt");
  {
    // The enclosing block closes the stream, so the quotes are on disk before the command reads
    // them.
    std::ofstream file(jump, std::ios::binary);
    file << "Jump\n1e-300\n";
    for (int i = 0; i < 19; ++i) file << "1e15\n";
  }
  const BatchRun overflow = RunBatchWords({"histogram", jump, "--out", dir.path().string()});
  EXPECT_EQ(overflow.exitCode, 1);
  EXPECT_EQ(overflow.err, "Data out of range...\n");

  const BatchRun unwritable = RunBatchWords(
      {"histogram", ExampleFile("dax.txt"), "--out", dir.file("no/such/folder")});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err, "");

  // The values 4 and 176 lie just outside the limits 5 and 175 that the example test accepts. No
  // a.txt is created here, and the expected result is still the usage text with code 2, not the
  // code 1 of a file that cannot be opened.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"histogram"},
        {"histogram", "a.txt", "--sections", "4"},
        {"histogram", "a.txt", "--sections", "176"},
        {"histogram", "a.txt", "--sections", "12.5"},
        {"histogram", "a.txt", "--sections", ""},
        {"histogram", "a.txt", "--interp", "square"},
        {"histogram", "a.txt", "--out"}}) {
    const BatchRun run = RunBatchWords(words);
    EXPECT_EQ(run.exitCode, 2) << words.back();
    EXPECT_NE(run.err.find("usage: korvane-batch histogram"), std::string::npos) << run.err;
  }
  // Covers the runs above that were given this folder as a valid --out, such as the overflowing
  // one: a failure must not leave an export behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("frequency_distribution.prn")));
}

}  // namespace
}  // namespace krv::testing

namespace krv {
namespace {

// Exports into a folder that cannot be written: the message names the file and the reason, and
// an earlier export there stays as it was. A folder without write permission stops everyone but
// the superuser; /proc/self takes no new files from anyone.
TEST(HistogramCommand, AReadOnlyFolderGetsAClearMessageAndKeepsItsFiles) {
  testing::TempDir dir;
  const std::string readOnly = dir.file("read-only");
  std::filesystem::create_directory(readOnly);
  // The earlier export has to be written before the permissions are reduced. The temporary stream
  // closes at the end of this statement.
  std::ofstream(readOnly + "/frequency_distribution.prn") << "earlier export";
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
  std::vector<std::string> folders{"/proc/self"};
  if (::geteuid() != 0) folders.push_back(readOnly);
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const testing::BatchRun run =
        testing::RunBatchWords({"histogram", testing::ExampleFile("dax.txt"), "--out", folder});
    EXPECT_EQ(run.exitCode, 1);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the system's reason after the colon open.
    EXPECT_EQ(run.err.rfind("Cannot write file " + folder + "/frequency_distribution.prn: ", 0),
              0u)
        << run.err;
  }
  // Write permission is needed again before the files in this folder can be deleted. The loop uses
  // EXPECT rather than ASSERT, so a failed check does not skip this line.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
  EXPECT_EQ(testing::ReadFileText(readOnly + "/frequency_distribution.prn"), "earlier export");
}

}  // namespace
}  // namespace krv
