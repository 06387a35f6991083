// Every chart command's --png: an image of the window's client size, with the plot area white and
// the colour of the chart's curve (or bars) present.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch_runner.h"
#include "chart/chart_frame.h"
#include "chart/correlation_painter.h"
#include "chart/frequency_distribution_painter.h"
#include "chart/rs_painter.h"
#include "chart/simulation_painter.h"
#include "chart/variance_plot_painter.h"
#include "chart/variogram_painter.h"
#include "chart/volatility_painter.h"
#include "png_check.h"

namespace krv::testing {
namespace {

// One run of a command with the image expected from it. The curve is checked by counting pixels of
// its colour against a lower bound, so small changes in the drawing do not break the test.
struct PngCase {
  const char* name;
  std::vector<std::string> words;  // the data file and the png option are added
  int width, height;
  RgbColour curve;
  int minimumCurvePixels;
};

TEST(ChartPng, EveryCommandDrawsItsChart) {
  // Histogram and rs appear twice because their options change what is drawn, and with it the
  // colour to look for.
  const PngCase cases[] = {
      {"histogram bars", {"histogram", "--type", "bar"}, kFrequencyDistributionClientWidth,
       kFrequencyDistributionClientHeight, Rgb(0x77FFEE), 2000},
      {"histogram line", {"histogram", "--sections", "30"}, kFrequencyDistributionClientWidth,
       kFrequencyDistributionClientHeight, kBlack, 300},
      {"volatility", {"volatility"}, kVolatilityClientWidth, kVolatilityClientHeight, kBlue, 100},
      {"correlation", {"correlation", "--interp", "return"}, kCorrelationClientWidth,
       kCorrelationClientHeight, kCorrelationColour, 500},
      {"variogram", {"variogram"}, kVariogramClientWidth, kVariogramClientHeight,
       kVariogramLineColour, 300},
      {"rs", {"rs"}, kRsClientWidth, kRsClientHeight, kRsMainColour, 300},
      {"rs differences", {"rs", "--breakpoints", "42,168"}, kRsClientWidth, kRsClientHeight,
       kRsDifferenceColour, 1000},
      {"variance", {"variance"}, kVariancePlotClientWidth, kVariancePlotClientHeight,
       kVarianceReferenceColour, 200},
      {"simulation", {"simulate", "--length", "500"}, kSimulationClientWidth,
       kSimulationClientHeight, Rgb(0x000044), 1000},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> words = c.words;
    words.insert(words.begin() + 1, words[0] == "simulate" ? "garch" : ExampleFile("dax.txt"));
    // simulate names its output file with --save, the others take a folder with --out. Both point
    // into the temporary folder, so the outputs vanish with it.
    const std::vector<std::string> options =
        words[0] == "simulate"
            ? std::vector<std::string>{"--png", dir.file("chart.png"), "--save", dir.file("x.txt")}
            : std::vector<std::string>{"--png", dir.file("chart.png"), "--out",
                                       dir.path().string()};
    words.insert(words.end(), options.begin(), options.end());
    const BatchRun run = RunBatchWords(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage image = ReadPng(dir.file("chart.png"));
    // A wrong size ends the whole test, later cases included, while a failed pixel count below
    // lets the loop go on.
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    EXPECT_GT(CountPixels(image, kWhite), 20000);
    EXPECT_GE(CountPixels(image, c.curve), c.minimumCurvePixels);
  }
}

TEST(ChartPng, DrawsTheVolatilityMessageWhenNoExportCanBeWritten) {
  TempDir dir;
  std::string data = "twenty quotes\n";
  // The quotes cycle through 100, 101 and 102. Twenty quotes give 19 returns, one too few for a
  // single block of 20.
  for (int i = 0; i < 20; ++i) data += std::to_string(100 + i % 3) + "\n";
  {
    // The inner scope closes the stream, so the text is on disk before the command reads it.
    std::ofstream file(dir.file("short.txt"));
    file << data;
  }
  const BatchRun run = RunBatchWords({"volatility", dir.file("short.txt"), "--block", "20",
                                      "--png", dir.file("chart.png"), "--out",
                                      dir.path().string()});
  // The command fails, yet the image must still exist, because the message is drawn into it.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Unfortunately, insufficient lenght of data...\n");
  const QImage image = ReadPng(dir.file("chart.png"));
  ASSERT_EQ(image.width(), kVolatilityClientWidth);
  EXPECT_GT(CountPixels(image, kRed), 50);  // the message
}

TEST(ChartPng, AnImageThatCannotBeWrittenSaysWhyAndLeavesNothingBehind) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("taken"));
  // The file inside the folder shows afterwards that the refused target was neither replaced nor
  // emptied. The unnamed stream closes at the end of the statement.
  std::ofstream(dir.file("taken/keep.txt")) << "kept";
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so a command
  // that simply opened the target would hang.
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
  struct Case { std::string png, reason; };
  const Case cases[] = {{dir.file("missing/chart.png"), "No such file or directory"},
                        {dir.file("taken"), "it is a directory, not a regular file"},
                        {dir.file("pipe"), "it is a FIFO, not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.png);
    const BatchRun run = RunBatchWords({"graph", ExampleFile("dax.txt"), "--png", c.png});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot write file " + c.png + ": " + c.reason + "\n");
  }
  EXPECT_EQ(ReadFileText(dir.file("taken/keep.txt")), "kept");
  // Only what the test made: no temporary image was left beside the target.
  int entries = 0;
  // The iterator does not descend into subfolders: it counts "taken" and "pipe" but not
  // "taken/keep.txt". A leftover image, or a newly created "missing" folder, would raise the count
  // to 3.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 2);
}

}  // namespace
}  // namespace krv::testing
