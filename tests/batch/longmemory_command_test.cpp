/*
 * Compares the text of the longmemory command with a table computed directly by the core for the
 * same file and settings. The expected words are built with the same number formatter as the
 * output, so the match is exact and needs no tolerance. A second test separates refused options,
 * exit code 2, from a series that is too short, exit code 1 with a message.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "batch_runner.h"
#include "core/analysis/long_memory/long_memory_table.h"
#include "core/data/data_file.h"
#include "core/number_format.h"

namespace krv::testing {
namespace {

// Splits at any run of white space, so column padding does not matter. A blank line is kept as an
// empty list and would therefore upset the row count.
std::vector<std::vector<std::string>> Words(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> words;
    std::istringstream fields(line);
    for (std::string word; fields >> word;) words.push_back(word);
    lines.push_back(words);
  }
  return lines;
}

// Each line is the core table's row in the general number format, with d for the spectral
// methods and "-" where Lo's test gives no H.
TEST(LongMemoryCommand, PrintsOneLinePerMethodOfTheCoreTable) {
  const std::string file = ExampleFile("dax.txt");
  const Result<DataSet> data = LoadDataFile(file);
  ASSERT_TRUE(data.ok());
  for (const auto& [interp, interpretation] :
       {std::pair{"squared", Interpretation::SquaredReturn},
        std::pair{"return", Interpretation::Return}}) {
    const BatchRun run = RunBatchWords(
        {"longmemory", file, "--interp", interp, "--bandwidth", "0.55", "--seed", "9"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    LongMemorySettings settings;
    settings.Series = interpretation;
    settings.Bandwidth = 0.55;
    settings.Seed = 9;
    // Interpretation, bandwidth and seed must equal the options given above. Everything else stays
    // at its default on both sides, so a default changed in only one place fails here.
    const Result<LongMemoryTable> table =
        ComputeLongMemoryTable(data->Values, settings, {});
    ASSERT_TRUE(table.ok());
    const auto lines = Words(run.out);
    ASSERT_EQ(lines.size(), table->Rows.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LongMemoryRow& row = table->Rows[i];
      std::vector<std::string> expected{std::string(LongMemoryMethodKey(row.Method))};
      if (row.Method == LongMemoryMethod::Lo) {
        expected.insert(expected.end(), {"-", "-", "-"});
      } else {
        for (double v : {row.H, row.Lower, row.Upper}) expected.push_back(FormatGeneral(v));
      }
      expected.push_back(FormatGeneral(row.Statistic));
      expected.push_back(FormatGeneral(row.PValue));
      // A row has six words, or seven when D holds a value; an absent D adds nothing, not even a
      // "-".
      if (row.D) expected.push_back(FormatGeneral(*row.D));
      EXPECT_EQ(lines[i], expected);
    }
  }
}

TEST(LongMemoryCommand, RefusesBadOptionsAndShortSeries) {
  const std::string file = ExampleFile("dax.txt");
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--interp", "quote"}, {"--bandwidth", "0.4"},
        {"--bandwidth", "x"}, {"--permutations", "3"}, {"--seed", "-2"}}) {
    std::vector<std::string> words{"longmemory", file};
    words.insert(words.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunBatchWords(words).exitCode, 2) << extra[0];
  }
  TempDir dir;
  // 100 values are below the minimum of 128.
  ASSERT_TRUE(SaveDataFile(dir.file("short.txt"), "short", std::vector<double>(100, 3)).ok());
  const BatchRun run = RunBatchWords({"longmemory", dir.file("short.txt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Long memory needs a series of at least 128 values.\n");
}

}  // namespace
}  // namespace krv::testing
