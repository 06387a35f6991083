/*
 * Reads model lists by cutting the text at commas outside parentheses and looking up each piece in
 * EstimateModels after dropping its spaces and case. Matches are collected in the order given, and
 * the first unknown or repeated one ends the parse with an error. Results are copies of table
 * entries, so the table decides what can be named.
 */
#include "core/models/estimation/estimate_models.h"

#include <cctype>
#include <string>

namespace krv {
namespace {

// The word without spaces, in capitals.
std::string Normalised(std::string_view word) {
  std::string text;
  for (const char letter : word) {
    // The casts matter: isspace and toupper are undefined for negative char values.
    if (std::isspace(static_cast<unsigned char>(letter)) == 0) {
      text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    }
  }
  return text;
}

std::string_view Trimmed(std::string_view word) {
  while (!word.empty() && std::isspace(static_cast<unsigned char>(word.front())) != 0) {
    word.remove_prefix(1);
  }
  while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back())) != 0) {
    word.remove_suffix(1);
  }
  return word;
}

}  // namespace

std::optional<ModelChoice> ModelNamed(std::string_view word) {
  const std::string text = Normalised(word);
  for (const ModelChoice& model : EstimateModels) {
    // Both names must be capitals without spaces to match: " garch (1, 1)" arrives here as
    // "GARCH(1,1)".
    if (text == model.Word || text == ModelName(model.Family, model.Order)) return model;
  }
  return std::nullopt;
}

Result<std::vector<ModelChoice>> ParseModelList(std::string_view text) {
  if (Normalised(text) == "ALL") {
    std::vector<ModelChoice> all;
    for (const ModelChoice& model : EstimateModels) {
      if (model.Family != ModelFamily::GJR) all.push_back(model);
    }
    return all;
  }
  std::vector<std::string_view> words;
  int depth = 0;
  std::size_t start = 0;
  // Runs one step past the end so that the last word is cut by the same branch as the others.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '(') ++depth;
    // A stray ")" must not take the depth below 0, or later commas would no longer separate.
    if (i < text.size() && text[i] == ')' && depth > 0) --depth;
    if (i == text.size() || (text[i] == ',' && depth == 0)) {
      words.push_back(Trimmed(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  if (words.size() == 1 && words[0].empty()) return Error{"no model named"};
  std::vector<ModelChoice> chosen;
  for (const std::string_view word : words) {
    const std::optional<ModelChoice> match = ModelNamed(word);
    if (!match) {
      return Error{"unknown model '" + std::string(word) +
                   "': models are ARCH1 .. ARCH4, GARCH11, GARCH22, GARCH33, GARCH44 and GJR11, "
                   "GJR22"};
    }
    // Compares family and order, not spelling, so "GARCH11, GARCH(1,1)" is a repeat.
    for (const ModelChoice& earlier : chosen) {
      if (earlier.Family == match->Family && earlier.Order == match->Order) {
        return Error{"model " + std::string(word) + " named twice"};
      }
    }
    chosen.push_back(*match);
  }
  return chosen;
}

std::vector<ModelChoice> DefaultModels() { return ParseModelList(kDefaultModelList).value(); }

}  // namespace krv
