/*
 * Checks which quote series are accepted and what is said of the rest. Two tables drive it: one
 * expects the loader's message for a whole series from CheckDataSetValues, the other the first bad
 * element from FindValueFault, worded by DescribeValueFault. SeriesWith supplies most inputs,
 * valid but for one chosen element, so that a failure points at one rule.
 */
#include "core/data/data_set_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/data/data_file.h"

namespace krv {
namespace {

// A series of `count` valid quotes with `value` at position `at`.
std::vector<double> SeriesWith(int count, std::size_t at, double value) {
  std::vector<double> values(static_cast<std::size_t>(count), 100.0);
  // A position past the end leaves the series all 100.0 instead of writing out of bounds.
  if (at < values.size()) values[at] = value;
  return values;
}

TEST(DataSetValues, RefusesWhatTheLoaderRefusesWithItsMessage) {
  struct Case {
    const char* name;
    std::vector<double> values;
    std::string_view message;  // empty: accepted
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The cases sit on both sides of each limit: 1e15 passes and 1.000001e15 does not, MinValues
  // quotes pass and one fewer does not. Not-a-number shares the too-large message here, while the
  // element description below tells the two apart.
  const Case cases[] = {
      {"twenty quotes", SeriesWith(MinValues, 0, 100.0), ""},
      {"the largest quote", SeriesWith(MinValues, 3, 1e15), ""},
      {"200 000 quotes", SeriesWith(200000, 0, 1e-300), ""},
      {"nineteen quotes", SeriesWith(MinValues - 1, 0, 100.0), load_messages::kTooShort},
      {"no quotes", {}, load_messages::kTooShort},
      {"a quote above 1e15", SeriesWith(MinValues, 5, 1.000001e15), load_messages::kTooLarge},
      {"an infinite quote", SeriesWith(MinValues, 5, INFINITY), load_messages::kTooLarge},
      {"a quote that is not a number", SeriesWith(MinValues, 5, nan), load_messages::kTooLarge},
      {"a zero quote", SeriesWith(MinValues, 5, 0.0), load_messages::kZero},
      {"a negative quote", SeriesWith(MinValues, 5, -1.0), load_messages::kNegative},
      // The value faults come first, as the loader meets them before the end of the file.
      {"a short series with a zero", SeriesWith(3, 1, 0.0), load_messages::kZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status status = CheckDataSetValues(c.values);
    if (c.message.empty()) {
      EXPECT_TRUE(status.ok());
    } else {
      // ASSERT leaves the test at once, so error() is not read from an accepted status; the
      // remaining cases are then not run.
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error(), c.message);
    }
  }
}

TEST(DataSetValues, TheFirstFaultyValueIsNamedWithItsIndexAndValue) {
  struct Case {
    std::vector<double> values;
    std::string_view description;  // empty: no fault
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Sign is judged before size, so -INFINITY is "not positive". In {100, -1, nan} index 1 is
  // reported, not the later nan, and the short length plays no part.
  const Case cases[] = {
      {SeriesWith(MinValues, 17, nan), "values[17] is not a number"},
      {SeriesWith(MinValues, 3, -2.0), "values[3] = -2 is not positive"},
      {SeriesWith(MinValues, 0, 0.0), "values[0] = 0 is not positive"},
      {SeriesWith(MinValues, 4, -INFINITY), "values[4] = -INF is not positive"},
      {SeriesWith(MinValues, 5, 2e15), "values[5] = 2E15 is too large (> 1e15)"},
      {SeriesWith(MinValues, 6, INFINITY), "values[6] = INF is too large (> 1e15)"},
      {{100.0, -1.0, nan}, "values[1] = -1 is not positive"},
      // Too few values is no fault of an element.
      {SeriesWith(3, 0, 100.0), ""},
      {SeriesWith(MinValues, 2, 1e15), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const std::optional<ValueFault> fault = FindValueFault(c.values);
    if (c.description.empty()) {
      EXPECT_FALSE(fault.has_value());
    } else {
      // Must stop here when there is no fault, since the next line dereferences the optional.
      ASSERT_TRUE(fault.has_value());
      EXPECT_EQ(DescribeValueFault("values", *fault), c.description);
    }
  }
}

}  // namespace
}  // namespace krv
