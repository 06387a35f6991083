// Every analysis of korvane-batch, on accepted data sets at the limits of the arithmetic, ends
// with a result or a message: no crash, no hang, and never NAN or INF in its output or exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_runner.h"
#include "core/data/data_file.h"
#include "core/extreme_series.h"

namespace krv::testing {
namespace {

// One analysis run: the command and its options; FILE is put after the command, --out and --png
// are added when the command writes them.
struct Analysis {
  std::vector<std::string> Words;
  bool Exports;
  bool Png;
};

const Analysis kAnalyses[] = {
    {{"stats", "--interp", "quote"}, false, false},
    {{"stats", "--interp", "return"}, false, false},
    {{"stats", "--interp", "squared"}, false, false},
    {{"stats", "--interp", "absolute"}, false, false},
    {{"histogram"}, true, true},
    {{"graph"}, false, true},
    {{"graph", "--returns"}, false, true},
    {{"variogram"}, true, true},
    {{"correlation"}, true, true},
    {{"volatility"}, true, true},
    {{"rs"}, true, true},
    {{"variance"}, true, true},
    {{"estimate", "--models", "ARCH1,GARCH11", "--passes", "2"}, false, false},
};

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

TEST(ExtremeData, RecognisesNotANumberAndInfinityAsWords) {
  for (const char* text : {"NAN", "high: INF", "-INF\n", "x\tnan\t1", "Infinity", "1 -inf"})
    EXPECT_TRUE(HasNonFiniteText(text)) << text;
  for (const char* text : {"constant", "information", "finite 1E15", "nano", "Returns of 1e-300"})
    EXPECT_FALSE(HasNonFiniteText(text)) << text;
}

TEST(ExtremeData, EveryBatchAnalysisGivesFiniteNumbersOrAMessage) {
  for (const NamedQuotes& dataSet : ExtremeDataSets()) {
    SCOPED_TRACE(dataSet.name);
    TempDir folder;
    const std::string dataFile = folder.file("data.txt");
    ASSERT_TRUE(SaveDataFile(dataFile, dataSet.name, dataSet.quotes).ok());
    int run = 0;
    for (const Analysis& analysis : kAnalyses) {
      SCOPED_TRACE(Joined(analysis.Words));
      const std::filesystem::path outDir = folder.path() / ("out" + std::to_string(run++));
      std::filesystem::create_directories(outDir);
      const std::string png = (outDir / "chart.png").string();
      std::vector<std::string> words = analysis.Words;
      words.insert(words.begin() + 1, dataFile);
      if (analysis.Exports) words.insert(words.end(), {"--out", outDir.string()});
      if (analysis.Png) words.insert(words.end(), {"--png", png});

      const BatchRun result = RunBatchWords(words);
      ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.err;
      if (result.exitCode == 1) {
        EXPECT_FALSE(result.err.empty());
      }
      EXPECT_FALSE(HasNonFiniteText(result.out)) << result.out;
      for (const auto& entry : std::filesystem::directory_iterator(outDir)) {
        if (entry.path().extension() != ".prn") continue;
        const std::string text = ReadFileText(entry.path().string());
        EXPECT_FALSE(HasNonFiniteText(text)) << entry.path() << "\n" << text;
      }
      if (analysis.Png && result.exitCode == 0) {
        EXPECT_TRUE(std::filesystem::is_regular_file(png) && std::filesystem::file_size(png) > 0);
      }
      // What each case produced, for the reader of the test log.
      std::printf("[%s] %s: exit %d %s\n", dataSet.name.c_str(), Joined(analysis.Words).c_str(),
                  result.exitCode, result.err.substr(0, result.err.find('\n')).c_str());
    }
  }
}

}  // namespace
}  // namespace krv::testing
