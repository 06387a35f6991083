/*
 * Checks how the results of an R/S analysis become chart data, export files and a scroll bar. An
 * RsAnalysis goes through PrepareSeries and ComputeStatistics, and in some tests AddPoint; its
 * Results() are then handed to the builders. Expected values are recomputed from the same results,
 * so the tests hold for any seed. Most of them rest on 1000 quotes being analysed over N = 960,
 * whose lengths run from 10 to N/2 = 480 and carry an R/S value only where they divide 960.
 */
#include "chart/rs_chart_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/export_compare.h"
#include "core/analysis_series.h"
#include "core/rs_reference.h"

namespace krv {
namespace {

// Only the comparison with the plain transcription walks this list, so a mode missing here would
// go uncompared there; the other tests keep tables of their own.
constexpr RsChartMode kModes[] = {RsChartMode::LogRs, RsChartMode::LogRatio,
                                   RsChartMode::VAnalysis};

// The checks are EXPECT because ASSERT returns without a value, which a function with a result
// does not allow. A failed step is therefore reported and the test goes on with whatever the
// analysis holds.
RsAnalysis CalculatedThousand(std::uint64_t seed) {
  RsAnalysis analysis;
  EXPECT_TRUE(analysis.PrepareSeries(testing::RandomWalkQuotes(1000, seed)).ok());
  EXPECT_TRUE(analysis.ComputeStatistics().ok());
  return analysis;
}

// N = 40 by hand: lengths 10 and 20 divide it with R/S and R/S / E(R/S) of exactly 1, so every
// main value is log10 1 = 0.
RsResults FlatRatioResults() {
  RsResults r;
  r.QuoteCount = 41;
  r.AnalysedLength = 40;
  // Each array is indexed by the length itself, so 40 entries reach past the longest plotted
  // length, N/2 = 20. The -1 marks lengths that do not divide N.
  r.RescaledRanges.assign(40, -1);
  r.ExpectedRescaledRanges.assign(40, 1);
  r.V.assign(40, 0);
  r.RatiosToExpected.assign(40, 0);
  r.HDifferences.assign(40, 0);
  for (int n : {10, 20}) {
    r.RescaledRanges[n] = 1;
    r.RatiosToExpected[n] = 1;
    // V is R/S over the root of the length, so R/S = 1 gives 1/sqrt(n).
    r.V[n] = 1 / std::sqrt(double(n));
  }
  r.Candidates = {10, 20};
  r.Boundaries = {10, 20};
  r.Calculated = true;
  return r;
}

// PrepareSeries alone leaves nothing to draw: the builders must give empty data, and an export
// still renders its header line with the CRLF ending.
TEST(RsChartData, NothingBeforeTheFirstCalculation) {
  RsAnalysis analysis;
  ASSERT_TRUE(analysis.PrepareSeries(testing::RandomWalkQuotes(1000, 20)).ok());
  const RsResults& r = analysis.Results();
  EXPECT_TRUE(BuildRsLogPlot(r, RsChartMode::LogRs).Lengths.empty());
  EXPECT_TRUE(BuildRsHPlot(r).Steps.empty());
  EXPECT_EQ(RenderExport(BuildRsExport(r, RsChartMode::LogRs)),
            "log10(n)  log10(E(R/S))  log10(R/S)\r\n");
  EXPECT_TRUE(BuildHPlotExport(r).Rows.empty());
}

TEST(RsChartData, LogPlotRangesAndValuesByMode) {
  const RsAnalysis analysis = CalculatedThousand(21);
  const RsResults& r = analysis.Results();
  struct Case {
    RsChartMode mode;
    const char* title;
    bool reference;
  };
  const Case cases[] = {{RsChartMode::LogRs, "log(R/S)", true},
                        {RsChartMode::LogRatio, "log(R/S / E(R/S))", false},
                        {RsChartMode::VAnalysis, "V", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const RsLogPlotData chart = BuildRsLogPlot(r, c.mode);
    EXPECT_EQ(chart.YTitle, c.title);
    EXPECT_EQ(chart.XTitle, "log(n)");
    EXPECT_EQ(chart.DrawReference, c.reference);
    // The axis is in log10 of the length: log10 10 = 1 on the left, log10 480, about 2.68, on the
    // right.
    EXPECT_DOUBLE_EQ(chart.XMin, 1);
    EXPECT_DOUBLE_EQ(chart.XMax, std::log10(480.0));
    ASSERT_EQ(chart.Lengths.size(), 471u);  // n = 10 .. 480
    // The length 10 divides 960, so its B is a real value and can start both extremes.
    double low = chart.Lengths[0].B, high = low;
    for (const RsLengthPoint& p : chart.Lengths) {
      EXPECT_EQ(p.Valid, 960 % p.Length == 0);
      // The reference curve A counts at every length, but only where it is drawn; B counts at
      // divisors alone. Otherwise the filler at the other lengths, 0 in the ratio mode, could
      // stretch the axis.
      if (c.reference) low = std::min(low, p.A), high = std::max(high, p.A);
      if (p.Valid) low = std::min(low, p.B), high = std::max(high, p.B);
    }
    EXPECT_EQ(chart.YMin, low);
    EXPECT_EQ(chart.YMax, high);
    ASSERT_EQ(chart.Boundaries.size(), 2u);
    // No point has been added, so there are just two boundaries, the second at the longest length.
    EXPECT_DOUBLE_EQ(chart.Boundaries[1].X, std::log10(480.0));
  }
  const RsLogPlotData v = BuildRsLogPlot(r, RsChartMode::VAnalysis);
  EXPECT_DOUBLE_EQ(v.Lengths[0].A, r.ExpectedRescaledRanges[10] / std::sqrt(10.0));
  EXPECT_DOUBLE_EQ(v.Lengths[0].B, std::fabs(r.V[10]));
  const RsLogPlotData ratio = BuildRsLogPlot(r, RsChartMode::LogRatio);
  // Entry i belongs to length 10 + i: entry 2 is n = 12, which divides 960, and entry 1 is n = 11,
  // which does not.
  EXPECT_DOUBLE_EQ(ratio.Lengths[2].B,
                   std::log10(r.RescaledRanges[12] / r.ExpectedRescaledRanges[12]));
  EXPECT_EQ(ratio.Lengths[1].B, 0);  // 11 does not divide 960
}

TEST(RsChartData, AnEmptyYRangeWidensToATenth) {
  // All values are 0, so lowest and highest coincide and the axis would have no height; 0.1 is
  // added on each side.
  const RsLogPlotData chart = BuildRsLogPlot(FlatRatioResults(), RsChartMode::LogRatio);
  EXPECT_EQ(chart.YMin, -0.1);
  EXPECT_EQ(chart.YMax, 0.1);
}

TEST(RsChartData, HPlotBandStepsAndRange) {
  RsAnalysis analysis = CalculatedThousand(22);
  ASSERT_TRUE(analysis.AddPoint());
  const RsResults& r = analysis.Results();
  const RsHPlotData chart = BuildRsHPlot(r);
  // The band is 1/sqrt(N), about 0.0323 for N = 960, and the axis reaches twice that far, about
  // 0.0645, whatever the differences are.
  const double u = std::sqrt(1.0 / 960);
  EXPECT_DOUBLE_EQ(chart.Band, u);
  EXPECT_DOUBLE_EQ(chart.YMin, -2 * u);
  EXPECT_DOUBLE_EQ(chart.YMax, 2 * u);
  EXPECT_EQ(chart.ZeroLineXStart, 1);
  EXPECT_DOUBLE_EQ(chart.ZeroLineXEnd, std::log10(480.0));
  ASSERT_EQ(chart.Steps.size(), r.Candidates.size());  // every valid length is a candidate here
  EXPECT_EQ(chart.Steps[0].Difference, r.HDifferences[10]);
  EXPECT_EQ(chart.Steps[1].Difference, r.HDifferences[r.Candidates[1]]);
}

TEST(RsChartData, ExportsHaveALineForEveryLengthUpToHalfN) {
  RsAnalysis analysis = CalculatedThousand(23);
  const RsResults& r = analysis.Results();
  struct Case {
    RsChartMode mode;
    const char* header;
    // Words expected on a line whose length divides 960 and on any other. The other lines leave
    // out the R/S value, so they are one word shorter.
    std::size_t divisorWords, otherWords;
  };
  const Case cases[] = {{RsChartMode::LogRs, "log10(n)  log10(E(R/S))  log10(R/S)", 3, 2},
                        {RsChartMode::LogRatio, "log10(n)  log10(R/S)-log10(E(R/S))", 2, 1},
                        {RsChartMode::VAnalysis, "log10(n)  E(R/S)/sqrt(n) V", 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const std::vector<std::string> lines = testing::Lines(RenderExport(BuildRsExport(r, c.mode)));
    ASSERT_EQ(lines.size(), 472u);  // header and n = 10 .. 480
    // Lines splits at the line feed and keeps the carriage return, hence the added "\r". The
    // header is compared literally, down to the single space before V.
    EXPECT_EQ(lines[0], std::string(c.header) + "\r");
    for (int n = 10; n <= 480; ++n)
      EXPECT_EQ(testing::Words(lines[n - 9]).size(), 960 % n == 0 ? c.divisorWords : c.otherWords)
          << n;
  }

  const ExportFile h = BuildHPlotExport(r);
  EXPECT_EQ(h.Name, "h_plot.prn");
  EXPECT_EQ(h.Header, "log10(n)  h_plot  lower_ci  upper_ci");
  ASSERT_EQ(h.Rows.size(), 471u);
  const double u = std::sqrt(1.0 / 960);
  // The starting 0 is never compared, as n = 10 divides 960 and replaces it at once.
  double last = 0;
  for (int n = 10; n <= 480; ++n) {
    const std::vector<double>& row = h.Rows[n - 10];
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[2], -u);
    EXPECT_EQ(row[3], u);
    // Values are held within the chart's axis of two bands. Between divisors the row repeats: n =
    // 11 shows the value of 10, 12 brings its own, and 13 and 14 repeat that.
    if (960 % n == 0) last = std::clamp(r.HDifferences[n], -2 * u, 2 * u);
    EXPECT_EQ(row[1], last) << n;  // lengths that do not divide N repeat the last value
  }
}

TEST(RsChartData, GridScrollBarStartsAtPointFortySix) {
  const RsGridScrollBar bar = RsGridScrollBarFor(960);
  EXPECT_EQ(bar.Minimum, 30);
  EXPECT_EQ(bar.Maximum, 268);  // floor(100 log10 480)
  EXPECT_EQ(bar.Position, 46);
}

TEST(RsChartData, GridScrollBarStaysAtItsMinimumForShortSeries) {
  // At N = 2, log10(N/2) is 0, and at N = 0 it has no finite value, so the formula for the maximum
  // would fall below the minimum. The maximum stays at 30 and pulls the position down from its
  // usual 46.
  for (const int analysedLength : {0, 1, 2}) {
    SCOPED_TRACE(analysedLength);
    const RsGridScrollBar bar = RsGridScrollBarFor(analysedLength);
    EXPECT_EQ(bar.Maximum, 30);
    EXPECT_EQ(bar.Position, 30);
  }
}

TEST(RsChartData, ExportsMatchThoseOfThePlainTranscription) {
  for (const std::vector<double>& quotes :
       {testing::RandomWalkQuotes(2000, 24), testing::ExampleQuotes("cac.txt")}) {
    RsAnalysis analysis;
    ASSERT_TRUE(analysis.PrepareSeries(quotes).ok());
    ASSERT_TRUE(analysis.ComputeStatistics().ok());
    ASSERT_TRUE(analysis.AddPoint());
    ASSERT_TRUE(analysis.MoveBreakpoint(6));
    // The breakpoint is read back after the move, so the plain computation splits the lengths
    // exactly where the analysis does; a position written out here could differ and make the
    // exports disagree.
    const RsResults plain = reference::PlainRsAnalysis(quotes, {analysis.Points()[1]});
    for (RsChartMode mode : kModes)
      testing::ExpectSameExport(RenderExport(BuildRsExport(analysis.Results(), mode)),
                                RenderExport(BuildRsExport(plain, mode)));
    testing::ExpectSameExport(RenderExport(BuildHPlotExport(analysis.Results())),
                              RenderExport(BuildHPlotExport(plain)));
  }
}

}  // namespace
}  // namespace krv
