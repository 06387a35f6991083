/*
 * Checks how a typed list of models is turned into model choices. Accepted texts are parsed by
 * ParseModelList and compared through the printed names that Names builds, which keeps the tables
 * readable and checks the order too. Refused texts are compared with their whole error message.
 */
#include "core/models/estimation/estimate_models.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krv {
namespace {

std::vector<std::string> Names(const std::vector<ModelChoice>& models) {
  std::vector<std::string> names;
  for (const ModelChoice& model : models) names.push_back(ModelName(model.Family, model.Order));
  return names;
}

TEST(ParseModelList, TakesWordsAndPrintedNamesInAnyCaseWithSpaces) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // A comma inside parentheses does not end an entry: "GARCH(1, 1),GARCH44" is two models, not
  // three. "All" gives the eight ARCH and GARCH models and leaves out GJR.
  const Case cases[] = {
      {"ARCH1,GARCH11", {"ARCH(1)", "GARCH(1,1)"}},
      {"GARCH(2,2), arch(1)", {"GARCH(2,2)", "ARCH(1)"}},
      {" garch 3 3 ,Arch( 4 )", {"GARCH(3,3)", "ARCH(4)"}},
      {"GARCH(1, 1),GARCH44", {"GARCH(1,1)", "GARCH(4,4)"}},
      {"gjr11, GJR(2,2),ARCH1", {"GJR(1,1)", "GJR(2,2)", "ARCH(1)"}},
      {"All", {"ARCH(1)", "ARCH(2)", "ARCH(3)", "ARCH(4)", "GARCH(1,1)", "GARCH(2,2)",
               "GARCH(3,3)", "GARCH(4,4)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<std::vector<ModelChoice>> parsed = ParseModelList(c.text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(Names(*parsed), c.names);
  }
  EXPECT_EQ(Names(DefaultModels()), (std::vector<std::string>{"ARCH(1)", "ARCH(2)", "ARCH(3)",
                                                                "ARCH(4)", "GARCH(1,1)",
                                                                "GARCH(2,2)"}));
}

TEST(ParseModelList, RefusesUnknownRepeatedAndMissingModels) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The message quotes the entry as it was typed. Repeats are found on the parsed model, so
  // "arch(1)" after "ARCH1" counts as the same one. An empty entry between commas is an unknown
  // model, while a blank text has its own message.
  const Case cases[] = {
      {"GARCH12",
       "unknown model 'GARCH12': models are ARCH1 .. ARCH4, GARCH11, GARCH22, GARCH33, "
       "GARCH44 and GJR11, GJR22"},
      {"ARCH1,,ARCH2",
       "unknown model '': models are ARCH1 .. ARCH4, GARCH11, GARCH22, GARCH33, GARCH44 and "
       "GJR11, GJR22"},
      {"GARCH(1,2)",
       "unknown model 'GARCH(1,2)': models are ARCH1 .. ARCH4, GARCH11, GARCH22, GARCH33, "
       "GARCH44 and GJR11, GJR22"},
      {"GJR33",
       "unknown model 'GJR33': models are ARCH1 .. ARCH4, GARCH11, GARCH22, GARCH33, GARCH44 "
       "and GJR11, GJR22"},
      {"ARCH1,arch(1)", "model arch(1) named twice"},
      {"  ", "no model named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<std::vector<ModelChoice>> parsed = ParseModelList(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.message);
  }
}

}  // namespace
}  // namespace krv
