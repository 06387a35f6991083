#include <gtest/gtest.h>

#include <fstream>

#include "batch_runner.h"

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
  const Case cases[] = {
      // R starts at 930 + 10 - floor(930 - 372 + 10) = 372: block sizes 2 .. 372.
      {{}, "log10(sample_size)  log10(variance)  reference_line\r", 372},
      {{"--interp", "quote"}, "log10(sample_size)  log10(variance)\r", 372},
      {{"--interp", "absolute", "--range", "10"},
       "log10(sample_size)  log10(variance)  reference_line\r", 10},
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
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"variance", ExampleFile("dax.txt"), "--range", "9"},
        {"variance", ExampleFile("dax.txt"), "--range", "931"},
        {"variance", ExampleFile("dax.txt"), "--interp", "log"},
        {"variance"}}) {
    EXPECT_EQ(RunBatchWords(words).exitCode, 2);
  }
}

}  // namespace
}  // namespace krv::testing
