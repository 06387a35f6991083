/*
 * Runs the batch program's stats command on small quote files and checks its exit code, standard
 * output and error text together. Each test passes a word list to RunBatchWords, and most first
 * write their input with WriteQuotes into a TempDir that must outlive the runs. The cases tell
 * three outcomes apart: 0 with the figures printed, 1 for data that cannot be used, and 2 for a
 * bad command line.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "batch_runner.h"

namespace krv::testing {
namespace {

// A data file with the given title and quotes, one per line.
std::string WriteQuotes(const TempDir& dir, const std::vector<std::string>& quotes) {
  const std::string path = dir.file("quotes.txt");
  // Binary mode keeps each "\r\n" as written; text mode on Windows would turn it into "\r\r\n".
  std::ofstream file(path, std::ios::binary);
  file << "Fixture\r\n";
  for (const std::string& quote : quotes) file << quote << "\r\n";
  return path;
}

TEST(StatsCommand, PrintsNineNamedNumbers) {
  TempDir dir;
  // 100, then 19 quotes of 1: the first quote is not an element.
  std::vector<std::string> quotes(20, "1");
  // A value far from the rest exposes a miscount: were it included, the sum would be 119 and the
  // max 100.
  quotes[0] = "100";
  const std::string path = WriteQuotes(dir, quotes);
  struct Case { std::vector<std::string> extra; std::string out; };
  // For the returns, (1 - 100) / 100 = -0.99 and the mean is -0.99 / 19. The unbiased variance
  // divides SS by 18, giving 0.0515842, and the biased one by 19, giving 0.0488693.
  const Case cases[] = {
      {{}, "sum 19\nsquare_sum 19\nmean 1\nsd_unbiased 0\nsd_biased 0\nvariance_unbiased 0\n"
           "variance_biased 0\nmin 1\nmax 1\n"},
      {{"--interp", "quote"},
       "sum 19\nsquare_sum 19\nmean 1\nsd_unbiased 0\nsd_biased 0\nvariance_unbiased 0\n"
       "variance_biased 0\nmin 1\nmax 1\n"},
      // Returns: -0.99 once, then 18 zeros; SS = 0.9801 * 18 / 19 worked out in decimal.
      {{"--interp=return"},
       "sum -0.99\nsquare_sum 0.9801\nmean -0.0521052631578947\nsd_unbiased 0.227121576531856\n"
       "sd_biased 0.221063909486742\nvariance_unbiased 0.0515842105263158\n"
       "variance_biased 0.0488692520775623\nmin -0.99\nmax 0\n"},
      {{"--interp", "absolute"},
       "sum 0.99\nsquare_sum 0.9801\nmean 0.0521052631578947\nsd_unbiased 0.227121576531856\n"
       "sd_biased 0.221063909486742\nvariance_unbiased 0.0515842105263158\n"
       "variance_biased 0.0488692520775623\nmin 0\nmax 0.99\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"stats", path};
    words.insert(words.end(), c.extra.begin(), c.extra.end());
    const BatchRun run = RunBatchWords(words);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(StatsCommand, StatsOfAnExampleAreConsistent) {
  const BatchRun run = RunBatchWords({"stats", ExampleFile("dax.txt"), "--interp", "squared"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 9);
  // Searching backwards from position 0 can match only at the very start of the output.
  EXPECT_EQ(run.out.rfind("sum ", 0), 0u);
  EXPECT_NE(run.out.find("\nmin 0"), std::string::npos);  // a day without change
}

TEST(StatsCommand, ReportsLoaderFaultsAndBadCommandLines) {
  TempDir dir;
  const std::string zero = WriteQuotes(dir, {"5", "0"});
  const BatchRun failed = RunBatchWords({"stats", zero});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.err, "One of data is ZERO... (line 3)\n");
  EXPECT_EQ(failed.out, "");

  // In order: no file, two files, an option without its value, an unknown value, and an option
  // that stats does not take. The file named here holds a zero quote, so exit code 2 rather than 1
  // shows that the command line is judged first.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"stats"}, {"stats", zero, zero}, {"stats", zero, "--interp"},
        {"stats", zero, "--interp", "log"}, {"stats", zero, "--sections", "5"}}) {
    const BatchRun run = RunBatchWords(words);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage: korvane-batch stats"), std::string::npos) << run.err;
  }
}

TEST(StatsCommand, RefusesReturnsBeyondTheDoubleRange) {
  // A jump from 1e-300 to 1e15 is a return beyond the double range: refused, not printed as INF.
  TempDir dir;
  std::vector<std::string> jump(20, "1e15");
  // The first return is about 1e15 / 1e-300 = 1e315, while a double ends near 1.8e308.
  jump[0] = "1e-300";
  const std::string path = WriteQuotes(dir, jump);
  const BatchRun overflow = RunBatchWords({"stats", path, "--interp", "return"});
  EXPECT_EQ(overflow.exitCode, 1);
  EXPECT_EQ(overflow.err, "Data out of range...\n");
  EXPECT_EQ(overflow.out, "");
  // Without returns the 19 elements are 1e15 each, and their squares sum to only 1.9e31.
  EXPECT_EQ(RunBatchWords({"stats", path}).exitCode, 0);  // the quotes themselves are fine
}

}  // namespace
}  // namespace krv::testing
