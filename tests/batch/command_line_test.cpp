/*
 * Checks how the batch program reads its words: numbers, lists, options with bounds and fallbacks,
 * and the exits for help and usage. The parsers and option readers answer with an optional, where
 * an empty one means the text was refused. The option tests fill the Options map of a CommandLine
 * by hand, so they do not depend on how words are split into options. The last test goes through
 * RunBatch itself, with string streams in place of the standard ones.
 */
#include "batch/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace krv::batch {
namespace {

TEST(CommandLine, ParseRealAcceptsOnlyWholeFiniteNumbers) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // One sign is accepted, two are not, and 1e999 is refused because it overflows a double. The
  // values are compared exactly, so the parser must give the same double as the literal.
  const Case cases[] = {{"0.5", 0.5},      {"+2", 2.0},         {"-1e-3", -1e-3},
                        {"", std::nullopt}, {"+", std::nullopt}, {"+-5", std::nullopt},
                        {"1x", std::nullopt}, {" 1", std::nullopt}, {"nan", std::nullopt},
                        {"inf", std::nullopt}, {"1e999", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseReal(c.text), c.value);
  }
}

TEST(CommandLine, SplitListKeepsEveryItemInOrder) {
  using Items = std::vector<std::string>;
  EXPECT_EQ(SplitList("ARCH1,GARCH11"), (Items{"ARCH1", "GARCH11"}));
  EXPECT_EQ(SplitList("1:1:0.1"), (Items{"1:1:0.1"}));
  // Three commas give four items, the empty ones included; by the same rule an empty text is one
  // empty item.
  EXPECT_EQ(SplitList("a,,b,"), (Items{"a", "", "b", ""}));
  EXPECT_EQ(SplitList(""), (Items{""}));
}

TEST(CommandLine, ParseRealListRefusesAnyBadItem) {
  EXPECT_EQ(ParseRealList("0.1,-2,3"), (std::vector<double>{0.1, -2, 3}));
  // An empty item is not a number, so a doubled or trailing comma refuses the whole list and no
  // partial list comes back.
  EXPECT_EQ(ParseRealList("0.1,,3"), std::nullopt);
  EXPECT_EQ(ParseRealList("0.1,"), std::nullopt);
  EXPECT_EQ(ParseRealList(""), std::nullopt);
}

TEST(CommandLine, IntegerOptionKeepsItsBoundsAndFallback) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::optional<long long> value;
  };
  // Both bounds belong to the range: 3 and 20 pass, 2 and 21 do not. The fallback 7 stands in for
  // a missing option only, never for a bad or empty one.
  const Case cases[] = {{"absent", std::nullopt, 7},  {"lowest", "3", 3},
                        {"highest", "20", 20},        {"below", "2", std::nullopt},
                        {"above", "21", std::nullopt}, {"real", "5.0", std::nullopt},
                        {"empty", "", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandLine line;
    // Without a text the key stays out of the map, which is not the same as an empty value.
    if (c.text) line.Options["block"] = *c.text;
    EXPECT_EQ(IntegerOption(line, "block", 3, 20, 7), c.value);
  }
}

TEST(CommandLine, InterpretationOptionFallsBackOnlyWhenAbsent) {
  CommandLine line;
  EXPECT_EQ(InterpretationOption(line, Interpretation::Return), Interpretation::Return);
  line.Options["interp"] = "absolute";
  EXPECT_EQ(InterpretationOption(line, Interpretation::Return), Interpretation::AbsoluteReturn);
  line.Options["interp"] = "";
  EXPECT_EQ(InterpretationOption(line, Interpretation::Return), std::nullopt);
}

TEST(CommandLine, HelpIsOutputAndAMissingCommandAUsageError) {
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    bool usageOnStdout;
  };
  const Case cases[] = {{{"--help"}, kExitOk, true},
                        {{"-h"}, kExitOk, true},
                        {{}, kExitUsage, false},
                        {{"no-such-command"}, kExitUsage, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "(no words)" : c.words[0]);
    std::ostringstream out, err;
    EXPECT_EQ(RunBatch(c.words, out, err), c.exitCode);
    // str() returns a temporary; binding it to a const reference keeps it alive to the end of the
    // loop body.
    const std::string& usage = c.usageOnStdout ? out.str() : err.str();
    const std::string& other = c.usageOnStdout ? err.str() : out.str();
    EXPECT_NE(usage.find("usage:\n  korvane-batch correlation FILE"), std::string::npos) << usage;
    // The usage goes to one stream only: a script reading standard output gets no usage text from
    // a failed call.
    EXPECT_EQ(other, "");
  }
}

}  // namespace
}  // namespace krv::batch
