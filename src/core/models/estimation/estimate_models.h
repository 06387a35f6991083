#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/models/likelihood/garch_likelihood.h"
#include "core/result.h"

namespace krv {

// A model the estimate can fit, with the word that names it on a command line ("GARCH11").
struct ModelChoice {
  const char* Word;
  ModelFamily Family;
  int Order;
};

// Every model the estimate fits, in the order its results are listed.
inline constexpr ModelChoice EstimateModels[] = {
    {"ARCH1", ModelFamily::ARCH, 1},    {"ARCH2", ModelFamily::ARCH, 2},
    {"ARCH3", ModelFamily::ARCH, 3},    {"ARCH4", ModelFamily::ARCH, 4},
    {"GARCH11", ModelFamily::GARCH, 1}, {"GARCH22", ModelFamily::GARCH, 2},
    {"GARCH33", ModelFamily::GARCH, 3}, {"GARCH44", ModelFamily::GARCH, 4},
    {"GJR11", ModelFamily::GJR, 1},     {"GJR22", ModelFamily::GJR, 2}};

// The models of "Calculate all" and the default of korvane-batch and Python: every ARCH order
// and the two smallest GARCH models, as a model list.
inline constexpr std::string_view kDefaultModelList = "ARCH1,ARCH2,ARCH3,ARCH4,GARCH11,GARCH22";

// The model one word names: the command-line word ("GARCH11") or the name as the program prints
// it ("GARCH(1,1)"), in any case and with any spaces; nothing for any other word.
std::optional<ModelChoice> ModelNamed(std::string_view word);

// The models a list names, in its order: "all" (the eight ARCH and GARCH models; the GJR models
// are named one by one), or words as ModelNamed takes them separated by commas (a comma inside
// parentheses belongs to its name: "ARCH(1), GARCH(1,1)").
// Fails with a message for an unknown word, a model named twice or an empty list.
Result<std::vector<ModelChoice>> ParseModelList(std::string_view text);

// ParseModelList of kDefaultModelList.
std::vector<ModelChoice> DefaultModels();

}  // namespace krv
