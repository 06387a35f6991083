/*
 * Checks the two steps that turn a line into numbers: FieldSplitter cuts it into field texts
 * without their quotes, and ReadValue reads one such text under a given decimal mark.
 */
#include "core/data/delimited_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace krv {
namespace {

TEST(DelimitedFields, ReadValuesWithEitherDecimalMark) {
  struct Case {
    const char* text;
    // The decimal mark. The other one of "." and "," then groups thousands, so "1.234,56" under
    // ',' is 1234.56.
    char mark;
    std::optional<double> value;
  };
  // A group after a separator needs three digits and the first group one to three: "1,234,567" is
  // read, "1,23" and "1234,567" are not.
  const Case cases[] = {
      {"1234.56", '.', 1234.56},
      {"1,234.56", '.', 1234.56},
      {"1,234,567", '.', 1234567},
      {" 7.5 ", '.', 7.5},
      {"+2", '.', 2},
      {"-0.5e-3", '.', -0.0005},
      {".5", '.', 0.5},
      {"5.", '.', 5},
      {"1234,56", ',', 1234.56},
      {"1.234,56", ',', 1234.56},
      {"12,34,5", ',', std::nullopt},
      {"1,23", '.', std::nullopt},
      {"1234,567", '.', std::nullopt},
      {",123", '.', std::nullopt},
      {"1e", '.', std::nullopt},
      {"", '.', std::nullopt},
      {"-", '.', std::nullopt},
      {"nan", '.', std::nullopt},
      {"0x10", '.', std::nullopt},
      // As providers write values: currency signs and codes, a percent sign, blanks and
      // apostrophes grouping thousands.
      {"$202.33", '.', 202.33},
      {"-$5.5", '.', -5.5},
      {"$-5.5", '.', -5.5},
      {"US$ 12", '.', 12},
      {"\xE2\x82\xAC 1.234,50", ',', 1234.5},
      {"1 234,50 \xE2\x82\xAC", ',', 1234.5},
      {"\xC2\xA3" "7", '.', 7},
      {"USD 12.5", '.', 12.5},
      {"12.5 CHF", '.', 12.5},
      {"12%", '.', 12},
      {"-0.89 %", '.', -0.89},
      {"1'234.50", '.', 1234.5},
      {"1'234'567", '.', 1234567},
      {"1 234,5", ',', 1234.5},
      {"1\xC2\xA0" "234,5", ',', 1234.5},
      {"1\xE2\x80\xAF" "234,5", ',', 1234.5},
      {"1 234 567.5", '.', 1234567.5},
      {"1 23", '.', std::nullopt},
      {"1234 567", '.', std::nullopt},
      {"7 8", '.', std::nullopt},
      {"$", '.', std::nullopt},
      {"USD", '.', std::nullopt},
      {"$$5", '.', std::nullopt},
      {"5 apples", '.', std::nullopt},
      {"Usd 5", '.', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadValue(c.text, c.mark), c.value);
  }
}

TEST(DelimitedFields, SplitQuotedFields) {
  FieldSplitter splitter(',');
  ASSERT_TRUE(splitter.Split(R"(a, "b,c" ,"say ""hi""",,"x"y)"));
  // Blanks around a quoted field fall away with its quotes, and a doubled quote becomes one. In
  // the last field text follows the closing quote, so its quotes stay as ordinary characters.
  EXPECT_EQ(splitter.Texts(), (std::vector<std::string>{"a", "b,c", "say \"hi\"", "", "\"x\"y"}));
  EXPECT_FALSE(splitter.Split(R"(a,"open,b)"));
  // The open quote swallows the comma behind it, so the rest of the line counts as one second
  // field.
  EXPECT_EQ(splitter.FieldCount(), 2);
  // With 0 as the delimiter the whole line is one field, still trimmed and unquoted.
  FieldSplitter single(0);
  ASSERT_TRUE(single.Split(" \"1,5\" "));
  EXPECT_EQ(single.Texts(), (std::vector<std::string>{"1,5"}));
}

}  // namespace
}  // namespace krv
