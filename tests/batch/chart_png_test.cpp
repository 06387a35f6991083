// Every chart command's --png: an image of the window's client size, with the plot area white and
// the colour of the chart's curve (or bars) present.
#include <gtest/gtest.h>

#include "batch_runner.h"
#include "chart/chart_frame.h"
#include "chart/frequency_distribution_painter.h"
#include "png_check.h"

namespace krv::testing {
namespace {

struct PngCase {
  const char* name;
  std::vector<std::string> words;  // the data file and the png option are added
  int width, height;
  TColour curve;
  int minimumCurvePixels;
};

TEST(ChartPng, EveryCommandDrawsItsChart) {
  const PngCase cases[] = {
      {"histogram bars", {"histogram", "--type", "bar"}, kFrequencyDistributionClientWidth,
       kFrequencyDistributionClientHeight, Rgb(0x77FFEE), 2000},
      {"histogram line", {"histogram", "--sections", "30"}, kFrequencyDistributionClientWidth,
       kFrequencyDistributionClientHeight, kBlack, 300},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> words = c.words;
    words.insert(words.begin() + 1, ExampleFile("dax.txt"));
    const std::vector<std::string> options = {"--png", dir.file("chart.png"), "--out",
                                              dir.path().string()};
    words.insert(words.end(), options.begin(), options.end());
    const BatchRun run = RunBatchWords(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage image = ReadPng(dir.file("chart.png"));
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    EXPECT_GT(CountPixels(image, kWhite), 20000);
    EXPECT_GE(CountPixels(image, c.curve), c.minimumCurvePixels);
  }
}

}  // namespace
}  // namespace krv::testing
