/*
 * Runs the graph command in process and checks both its printed summary and the PNG it writes. The
 * expected low and high come from series computed here from the loaded quotes, so a wrong
 * transformation in the command shows up as a text difference. The image is checked by its size
 * and by counts of exact colours, not pixel by pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "chart/chart_frame.h"
#include "chart/graph_painter.h"
#include "core/data/data_file.h"
#include "core/number_format.h"
#include "png_check.h"

namespace krv::testing {
namespace {

TEST(GraphCommand, DrawsQuotesAndReturnsAsTheWindowWould) {
  TempDir dir;
  // The two series, formed here from the file's quotes: the quotes, and 0 followed by the
  // logarithmic returns.
  const std::vector<double> quotes = LoadDataFile(ExampleFile("dax.txt")).value().Values;
  // The leading 0 makes the returns as long as the quotes, so both cases expect the same point
  // count.
  std::vector<double> returns{0.0};
  for (std::size_t i = 1; i < quotes.size(); ++i)
    returns.push_back(std::log(quotes[i] / quotes[i - 1]));
  const auto summary = [](const std::string& title, const std::vector<double>& series) {
    const auto [low, high] = std::minmax_element(series.begin(), series.end());
    return "title: " + title + "\npoints: " + std::to_string(series.size()) +
           "\nlow: " + FormatGeneral(*low) + "\nhigh: " + FormatGeneral(*high) + "\n";
  };
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::string out;
  };
  const Case cases[] = {
      {"quotes", {}, summary("DAX daily close 1991-1998", quotes)},
      {"returns", {"--returns"}, summary("Returns of DAX daily close 1991-1998", returns)}};
  // Compares the texts from "low" onwards, past the titles, which differ anyway. If the two ranges
  // were equal, the numbers could not show whether --returns had changed the series.
  ASSERT_NE(cases[0].out.substr(cases[0].out.find("low")),
            cases[1].out.substr(cases[1].out.find("low")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words = {"graph", ExampleFile("dax.txt"), "--png", dir.file("g.png")};
    words.insert(words.end(), c.extra.begin(), c.extra.end());
    const BatchRun run = RunBatchWords(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    const QImage image = ReadPng(dir.file("g.png"));
    ASSERT_EQ(image.width(), kGraphClientWidth);
    ASSERT_EQ(image.height(), kGraphClientHeight);
    // Only exact colour matches count, so pixels blended at the edge of a line add to neither
    // total.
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
