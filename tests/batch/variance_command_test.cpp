/*
 * Runs the `variance` command and reads back the variance_plot.prn it writes into the --out
 * directory. One test checks the header and number of lines for several interpretations and ranges
 * and the refusal of bad options. The other feeds extreme and constant quotes and checks that no
 * non-finite number reaches the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "batch_runner.h"
#include "core/data/data_file.h"

namespace krv::testing {
namespace {

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(VarianceCommand, WritesThePlotWithTheWindowDefaults) {
  TempDir dir;
  struct Case {
    std::vector<std::string> extra;
    std::string header;
    std::size_t lines;
  };
  // Block sizes start at 2, so a range R gives R - 1 rows and, with the header, exactly R lines:
  // range 10 writes the sizes 2 .. 10 in 10 lines. The `quote` interpretation has no
  // reference_line column.
  const Case cases[] = {
      // R starts at 930 + 10 - floor(930 - 372 + 10) = 372: block sizes 2 .. 372.
      {{}, "log10(sample_size)  log10(variance)  reference_line\r", 372},
      {{"--interp", "quote"}, "log10(sample_size)  log10(variance)\r", 372},
      {{"--interp", "absolute", "--range", "10"},
       "log10(sample_size)  log10(variance)  reference_line\r",
       10},
      {{"--range", "930"}, "log10(sample_size)  log10(variance)  reference_line\r", 930},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"variance", ExampleFile("dax.txt"), "--out",
                                   dir.path().string()};
    words.insert(words.end(), c.extra.begin(), c.extra.end());
    const BatchRun run = RunBatchWords(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = FileLines(dir.file("variance_plot.prn"));
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], c.header);
  }
  // 9 and 931 lie just outside the ranges 10 and 930 accepted above; 930 is half of the 1860
  // quotes.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"variance", ExampleFile("dax.txt"), "--range", "9"},
        {"variance", ExampleFile("dax.txt"), "--range", "931"},
        {"variance", ExampleFile("dax.txt"), "--interp", "log"},
        {"variance"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2);
  }
}

TEST(VarianceCommand, ExtremeQuotesWriteOnlyFiniteNumbers) {
  TempDir dir;
  std::vector<double> jumps;
  // Each rise from 1e-300 to 1e15 is a ratio of 1e315, too large for a double. The `stats` command
  // refuses such returns, but this one must still exit with 0.
  for (int i = 0; i < 300; ++i) jumps.push_back(i % 2 ? 1e-300 : 1e15);
  ASSERT_TRUE(SaveDataFile(dir.file("jumps.txt"), "jumps", jumps).ok());
  // Constant quotes have zero variance, whose logarithm would be minus infinity.
  ASSERT_TRUE(SaveDataFile(dir.file("flat.txt"), "flat", std::vector<double>(40, 3)).ok());
  for (const char* name : {"jumps.txt", "flat.txt"}) {
    for (const char* interpretation : {"quote", "return", "squared", "absolute"}) {
      SCOPED_TRACE(std::string(name) + " " + interpretation);
      const BatchRun run = RunBatchWords(
          {"variance", dir.file(name), "--interp", interpretation, "--out", dir.path().string()});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      std::ifstream in(dir.file("variance_plot.prn"), std::ios::binary);
      // The empty braces make the end-of-stream iterator, so this reads the whole file.
      const std::string text(std::istreambuf_iterator<char>(in), {});
      EXPECT_EQ(text.find("NAN"), std::string::npos);
      EXPECT_EQ(text.find("INF"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace krv::testing
