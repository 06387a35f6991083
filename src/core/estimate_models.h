#pragma once

#include <iterator>
#include <optional>
#include <string_view>

#include "core/garch_likelihood.h"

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
    {"GARCH33", ModelFamily::GARCH, 3}, {"GARCH44", ModelFamily::GARCH, 4}};

// The models of "Calculate all": the first DefaultModelCount of EstimateModels, every ARCH
// order and the two smallest GARCH models.
inline constexpr int DefaultModelCount = 6;

// The model named `word`; nothing for any other word.
inline std::optional<ModelChoice> ModelNamed(std::string_view word) {
  for (const ModelChoice& model : EstimateModels) {
    if (word == model.Word) return model;
  }
  return std::nullopt;
}

}  // namespace krv
