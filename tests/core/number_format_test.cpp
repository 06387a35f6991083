/*
 * Checks the conversions between numbers and text: writing a double in the general format, reading
 * the number at the start of a text, and reading a typed field that may use a decimal comma. Each
 * test is a table of inputs and exact results, with the text as the trace so that a failing row
 * can be found. Reading never reports an error here: text without a leading number gives 0.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/field_number.h"

namespace krv {
namespace {

TEST(FormatGeneral, WritesFifteenSignificantDigitsInFixedOrExponentForm) {
  struct Case { double value; const char* text; };
  // Fixed notation runs from 0.0001 to just below 1E15, and the choice is made after rounding to
  // 15 digits: 999999999999999.9 rounds to 1E15 and so takes the exponent form. Trailing zeros are
  // dropped, which turns 0.1 + 0.2 into 0.3. Exponents carry no plus sign or padding, and negative
  // zero loses its sign.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-3.0, "-3"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {100.0, "100"},
      {1628.75, "1628.75"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00009999999999999999, "0.0001"},  // rounds up into fixed notation
      {2.5e-5, "2.5E-5"},
      {-2.5e-5, "-2.5E-5"},
      {1e-300, "1E-300"},
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.9, "1E15"},  // rounds up out of fixed notation
      {123456789012345678.0, "1.23456789012346E17"},
      {1.5e20, "1.5E20"},
      {0.1 + 0.2, "0.3"},
      {4.12861411922385, "4.12861411922385"},
      {0.0009765625, "0.0009765625"},
      {std::pow(2.0, -40), "9.09494701772928E-13"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {0.00001, "1E-5"},
      {-0.0001, "-0.0001"},
      {0.000099999, "9.9999E-5"},
      {12345.678, "12345.678"},
      {100000.0, "100000"},
      {1e14, "100000000000000"},
      {-1e15, "-1E15"},
      {123456789012345.6, "123456789012346"},
      {0.1234567890123456, "0.123456789012346"},
      {1.05, "1.05"},
      {1e100, "1E100"},
      {-1.5e-10, "-1.5E-10"},
      {1234567.0e10, "1.234567E16"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatGeneral(c.value), c.text);
  }
}

TEST(ReadNumber, ReadsTheLongestLeadingDecimalNumber) {
  struct Case { const char* text; double value; };
  // An exponent counts only when a digit follows it, so "2e-" is 2, and a sign must touch the
  // number, so "- 5" is 0. Values too large become infinity and values too small become 0:
  // "123456e-330" is about 1.2e-325, less than half the smallest double. A zero stays 0 however
  // large its exponent. The comma is no decimal mark here, so "1,5" is 1.
  const Case cases[] = {
      {"1", 1},          {"  \t2.5", 2.5},   {"-3", -3},        {"+4", 4},
      {"7 8", 7},        {"7-8", 7},         {"1e3", 1000},     {"1E-3", 0.001},
      {"2e", 2},         {"2e-", 2},         {"2E+", 2},        {".5", 0.5},
      {"5.", 5},         {"-.25x", -0.25},   {"", 0},           {"-", 0},
      {".", 0},          {"E5", 0},          {"abc", 0},        {"   ", 0},
      {"0.000", 0},      {"1.0000001e15", 1.0000001e15},       {"12a", 12},
      {"1e400", std::numeric_limits<double>::infinity()},
      {"-1e400", -std::numeric_limits<double>::infinity()},
      {"1e-400", 0},     {"0.0001e-400", 0}, {"123456e-330", 0},
      {"0e99999999999999999999", 0},
      {"1.5e+3", 1500},  {"\t-7", -7},       {"007", 7},         {"1..2", 1},
      {"1e5e3", 1e5},    {"--5", 0},         {"-.", 0},          {"-e5", 0},
      {"1 e5", 1},       {".5e1", 5},        {"5.e1", 50},       {"- 5", 0},
      {"1,5", 1},        {"2.5E-5", 2.5e-5}, {"1e15", 1e15},
      {"0.1000000000000000055511151231257827", 0.1},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No tolerance: the long form of 0.1 has to round to the very same double as the literal.
    // Infinities compare equal as well.
    EXPECT_EQ(ReadNumber(c.text), c.value);
  }
}

// A typed field reads a single decimal comma as the decimal mark; everything else as ReadNumber.
TEST(ReadFieldNumber, TakesOneDecimalCommaAsTheDecimalMark) {
  struct Case { const char* text; double value; };
  // The comma is always a decimal mark, never a thousands separator, so "1,000" is 1. With two
  // commas neither is converted, and "1,2,3" stops at the first and gives 1.
  const Case cases[] = {
      {"0,2", 0.2},      {"-0,3", -0.3},     {",5", 0.5},        {" 0,05", 0.05},
      {"2,5E-5", 2.5e-5}, {"1,000", 1},      {"0,2x", 0.2},      {"7", 7},
      {"0.2", 0.2},      {"1.5,3", 1.5},     {"1,2,3", 1},       {"abc", 0},
      {"", 0},           {",", 0},           {"x,5", 0},         {"-,25", -0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadFieldNumber(c.text), c.value);
  }
}

}  // namespace
}  // namespace krv
