/*
 * Checks how work is divided among threads: RunParts executes numbered parts and returns when they
 * have all ended, PartsForWork picks the thread count, and PartsToCut picks the number of parts.
 * The tests count runs in atomics, which parts on different threads may update at once, and read
 * them after the calls have returned. The last test applies this to real analyses, whose results
 * must not depend on the thread count.
 */
#include "core/parallel_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "analysis_series.h"
#include "core/analysis/interpretation.h"
#include "core/analysis/rs_analysis.h"
#include "core/analysis/variance_plot.h"
#include "core/analysis/variogram.h"

namespace krv {
namespace {

// Sets the program's thread choice for a scope and restores the default after it.
class ScopedThreadChoice {
 public:
  explicit ScopedThreadChoice(int threads) { SetThreadChoice(threads); }
  ~ScopedThreadChoice() { SetThreadChoice(0); }
};

TEST(RunParts, RunsEveryPartOnceWithPartZeroOnTheCaller) {
  for (int parts : {1, 2, 3, 16, 64}) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
    std::thread::id partZeroThread;
    RunParts(parts, [&](int part) {
      if (part == 0) partZeroThread = std::this_thread::get_id();
      runs[static_cast<std::size_t>(part)].fetch_add(1);
    });
    for (int part = 0; part < parts; ++part)
      EXPECT_EQ(runs[static_cast<std::size_t>(part)].load(), 1) << parts << " parts, part " << part;
    EXPECT_EQ(partZeroThread, std::this_thread::get_id()) << parts << " parts";
  }
}

TEST(RunParts, RethrowsAPartsExceptionAfterEveryPartEnded) {
  for (int failing : {0, 1, 7}) {
    std::atomic<int> ended = 0;
    const auto run = [&] {
      RunParts(8, [&](int part) {
        if (part == failing) {
          ended.fetch_add(1);
          throw std::runtime_error("part failed");
        }
        // The sleep keeps other parts busy when the exception is thrown; a call that returned at
        // once would leave the count below 8, and its parts would go on using a counter that has
        // gone out of scope.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ended.fetch_add(1);
      });
    };
    EXPECT_THROW(run(), std::runtime_error) << "failing part " << failing;
    EXPECT_EQ(ended.load(), 8) << "failing part " << failing;
  }
  // The pool serves later calls as well.
  std::atomic<int> runs = 0;
  RunParts(8, [&](int) { runs.fetch_add(1); });
  EXPECT_EQ(runs.load(), 8);
}

// Parts that split again, and callers on several threads at once, share the one pool: every call
// ends, since a caller runs whatever part no worker has taken.
TEST(RunParts, NestedAndConcurrentCallsEnd) {
  std::atomic<long> sum = 0;
  std::vector<std::thread> callers;
  for (int caller = 0; caller < 4; ++caller) {
    callers.emplace_back([&] {
      RunParts(6, [&](int outer) {
        // Each inner part adds its own number, from 0 * 5 + 0 + 1 = 1 to 5 * 5 + 4 + 1 = 30, so
        // one caller adds 465 and the four add 1860. A lost part lowers the sum.
        RunParts(5, [&](int inner) { sum.fetch_add(outer * 5 + inner + 1); });
      });
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(sum.load(), 4L * (30 * 31 / 2));
}

TEST(PartsForWork, ThreadsFromTheWorkAndTheChoice) {
  const int all = AnalysisThreadCount();
  struct Case {
    double operations;
    std::int64_t parts;
    int choice;
    int expected;
  };
  // A second thread needs a full second share of work: 1.9 shares still give one. Zero parts give
  // 1, not 0.
  const Case cases[] = {
      {0, 100, 0, 1},
      {kOperationsPerThread * 1.9, 100, 0, 1},
      {kOperationsPerThread * 2, 100, 0, std::min(all, 2)},
      {kOperationsPerThread * 1e6, 100, 0, std::min(all, 100)},
      {kOperationsPerThread * 1e6, 3, 0, std::min(all, 3)},
      {kOperationsPerThread * 1e6, 0, 0, 1},
      {0, 100, 1, 1},
      {0, 100, 7, 7},           // a chosen count holds whatever the work
      {1e12, 5, 40, 5},         // but never exceeds the parts
      {1e12, 100, -3, std::min(all, 100)},  // negative: the default
  };
  for (const Case& c : cases) {
    const ScopedThreadChoice choice(c.choice);
    EXPECT_EQ(PartsForWork(c.operations, c.parts), c.expected)
        << c.operations << " operations, " << c.parts << " parts, choice " << c.choice;
  }
}

// One thread gets the work uncut. Three threads get several parts each, but 5 units of work are
// not cut into more than 5 parts.
TEST(PartsToCut, SomePartsPerThreadWithinTheWork) {
  EXPECT_EQ(PartsToCut(1, 1000), 1);
  EXPECT_EQ(PartsToCut(0, 1000), 1);
  EXPECT_EQ(PartsToCut(3, 1000), 3 * kPartsPerThread);
  EXPECT_EQ(PartsToCut(3, 5), 5);
}

// The analyses give the same bits on any number of threads.
TEST(PartsForWork, AnalysesIndependentOfTheThreads) {
  const std::vector<double> quotes = testing::RandomWalkQuotes(12000, 77);
  const auto compute = [&](int threads) {
    // This choice lasts until the return expression has been evaluated, so the variance plot and
    // the variogram run under it too.
    const ScopedThreadChoice choice(threads);
    RsAnalysis rs;
    EXPECT_TRUE(rs.PrepareSeries(quotes).ok());
    EXPECT_TRUE(rs.ComputeStatistics().ok());
    return std::tuple(rs.Results().RS, rs.Results().ERS,
                      ComputeVariancePlot(quotes, Interpretation::Return).value().Variance,
                      ComputeVariogram(quotes, Interpretation::AbsoluteReturn, nullptr).value().V);
  };
  const auto one = compute(1);
  // The comparison is exact. Floating-point addition depends on its order, so sums have to be
  // combined in an order that the thread count does not change.
  for (int threads : {0, 3, 16}) EXPECT_TRUE(compute(threads) == one) << threads << " threads";
}

}  // namespace
}  // namespace krv
