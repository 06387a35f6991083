/*
 * Checks how a series is counted into equal sections between its minimum and maximum, and how many
 * sections a given number of quotes gets by default. Tests on valid input unwrap their result
 * through Histogram, while the refusal test calls ComputeFrequencyDistribution itself to read the
 * message. Counts holds one entry more than there are sections, because the maximum lies on the
 * upper edge of the last one.
 */
#include "core/analysis/frequency_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "core/analysis/interpretation.h"

namespace krv {
namespace {

// A refusal is recorded as a non-fatal failure and gives an empty distribution, so check the size
// of Counts before indexing it.
FrequencyDistribution Histogram(const std::vector<double>& series, int sections) {
  const Result<FrequencyDistribution> result = ComputeFrequencyDistribution(series, sections);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? *result : FrequencyDistribution{};
}

TEST(DefaultSections, IsTheRootOfTheQuoteCountWithin5To175) {
  // The root is cut, not rounded: 168 has the root 12.96 and gives 12. 30625 is 175 squared, the
  // first count to reach the upper limit.
  const std::pair<int, int> cases[] = {{0, 5},     {20, 5},    {35, 5},      {36, 6},
                                       {144, 12},  {168, 12},  {30624, 174}, {30625, 175},
                                       {49999, 175}};
  for (const auto& [count, sections] : cases) EXPECT_EQ(DefaultSections(count), sections) << count;
}

TEST(FrequencyDistribution, CountsElementsPerSection) {
  struct Case {
    const char* name;
    std::vector<double> series;
    int sections;
    double minimum, spread;
    std::vector<int> counts;
  };
  // The section is the offset from the minimum divided by the width, cut to a whole number. In the
  // negative range the width is 1 / 8, so 0.1 has the offset 0.6 and lands in section 4 (4.8).
  const Case cases[] = {
      // Width 2: 0 1 | 2 3 | 4 5 | | | 10 (the maximum alone in the extra section).
      {"integers", {3, 0, 1, 2, 10, 4, 5}, 5, 0, 10, {2, 2, 2, 0, 0, 1}},
      {"negative range", {-0.5, -0.4, 0, 0.1, 0.5}, 8, -0.5, 1, {2, 0, 0, 0, 2, 0, 0, 0, 1}},
      {"one element", {42}, 5, 42, 0, {1, 0, 0, 0, 0, 0}},
      {"constant series all in section 0", std::vector<double>(19, 0.0), 6, 0, 0,
       {19, 0, 0, 0, 0, 0, 0}},
      // The width underflows to 0: the minimum stays in section 0, the maximum goes to the last.
      {"subnormal spread", {0, 5e-324, 0}, 5, 0, 5e-324, {2, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrequencyDistribution h = Histogram(c.series, c.sections);
    EXPECT_EQ(h.Sections, c.sections);
    EXPECT_EQ(h.Minimum, c.minimum);
    EXPECT_EQ(h.Spread, c.spread);
    EXPECT_EQ(h.Counts, c.counts);
  }
}

TEST(FrequencyDistribution, CountsAddUpToTheElementsAndReachTheTallestBar) {
  std::vector<double> quotes;
  double quote = 1000;
  for (int i = 0; i < 2000; ++i) {
    // The factor stays within 0.98 and 1.02, so the quotes remain positive.
    quote *= 1 + 0.02 * std::sin(i * 1.3) * std::cos(i * 0.17);
    quotes.push_back(quote);
  }
  const std::vector<double> returns = ComputeReturns(quotes);
  for (Interpretation interpretation : {Interpretation::Quote, Interpretation::Return,
                                         Interpretation::SquaredReturn,
                                         Interpretation::AbsoluteReturn}) {
    const std::vector<double> series = DeriveSeries(quotes, returns, interpretation);
    for (int sections : {5, 12, 44, 175}) {
      const FrequencyDistribution h = Histogram(series, sections);
      ASSERT_EQ(h.Counts.size(), static_cast<std::size_t>(sections) + 1);
      // 2000 quotes have 1999 returns, and the quote series drops its first quote to match.
      EXPECT_EQ(std::accumulate(h.Counts.begin(), h.Counts.end(), 0), 1999);
      // Rounding in the width may place the maximum just below the extra section, so either of the
      // last two may hold it.
      EXPECT_GE(h.Counts[sections] + h.Counts[sections - 1], 1);  // the maximum
      EXPECT_GE(h.Counts[0], 1);                                  // the minimum
      EXPECT_EQ(h.CountMaximum(), *std::max_element(h.Counts.begin(), h.Counts.end()));
    }
  }
}

TEST(FrequencyDistribution, RefusesWhatItCannotCount) {
  using namespace histogram_messages;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { const char* name; std::vector<double> series; int sections; std::string_view message; };
  // In the last case both elements are finite, but their distance 2e308 exceeds the largest
  // double, about 1.8e308.
  const Case cases[] = {
      {"too few sections", {1, 2}, 4, kBadSections},
      {"too many sections", {1, 2}, 176, kBadSections},
      {"empty series", {}, 10, kNoElements},
      {"infinite element", {1, inf}, 10, kOutOfRange},
      {"not a number", {std::nan(""), 1}, 10, kOutOfRange},
      {"spread beyond double", {-1e308, 1e308}, 10, kOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<FrequencyDistribution> result = ComputeFrequencyDistribution(c.series, c.sections);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.message);
  }
}

}  // namespace
}  // namespace krv
