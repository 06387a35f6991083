#include <gtest/gtest.h>

#include "batch_runner.h"
#include "chart/chart_frame.h"
#include "chart/graph_painter.h"
#include "png_check.h"

namespace krv::testing {
namespace {

TEST(GraphCommand, DrawsQuotesAndReturnsAsTheWindowWould) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    const char* title;
  };
  const Case cases[] = {{"quotes", {}, "title: DAX daily close 1991-1998\npoints: 1860\n"},
                        {"returns", {"--returns"},
                         "title: Returns of DAX daily close 1991-1998\npoints: 1860\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words = {"graph", ExampleFile("dax.txt"), "--png", dir.file("g.png")};
    words.insert(words.end(), c.extra.begin(), c.extra.end());
    const BatchRun run = RunBatchWords(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.title);
    const QImage image = ReadPng(dir.file("g.png"));
    ASSERT_EQ(image.width(), kGraphClientWidth);
    ASSERT_EQ(image.height(), kGraphClientHeight);
    EXPECT_GT(CountPixels(image, GraphSeriesColour(0)), 500);
    EXPECT_GT(CountPixels(image, kWhite), 20000);
  }
}

TEST(GraphCommand, ReportsAnImageThatCannotBeWritten) {
  const BatchRun run = RunBatchWords(
      {"graph", ExampleFile("cac.txt"), "--png", "/nonexistent-folder/g.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("/nonexistent-folder/g.png"), std::string::npos);
}

}  // namespace
}  // namespace krv::testing
