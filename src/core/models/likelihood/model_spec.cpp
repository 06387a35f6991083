/*
 * Fixes where each parameter of a composed model sits in the parameter line, and converts the
 * model options to and from words. LayoutOf is the source of the indices, which ParameterName and
 * the likelihood code both use. The parsers compare against the output of the matching word
 * functions, so a written word reads back as the same option.
 */
#include "core/models/likelihood/model_spec.h"

#include <algorithm>
#include <cctype>

namespace krv {
namespace {

// Only word is folded, so lower must already be in lower case: "GED" matches "ged". The size test
// comes first because std::equal reads as many characters of lower as word has.
bool SameWord(std::string_view word, std::string_view lower) {
  return word.size() == lower.size() &&
         std::equal(word.begin(), word.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

// Blocks are appended in the order c, b, gamma, mu, nu. GJR with p = 1, a mean and a shape gives B
// = 2, Gamma = 3, Mu = 4, Nu = 5 and Count = 6. ModelVarianceRecursion relies on nu being last.
ParameterLayout LayoutOf(ModelFamily family, int p, const ModelOptions& options) {
  ParameterLayout layout;
  layout.Count = p + 1;
  if (family != ModelFamily::ARCH) {
    layout.B = layout.Count;
    layout.Count += p;
  }
  if (family == ModelFamily::GJR) {
    layout.Gamma = layout.Count;
    layout.Count += p;
  }
  if (options.HasMean()) layout.Mu = layout.Count++;
  if (options.HasShape()) layout.Nu = layout.Count++;
  return layout;
}

std::string ParameterName(ModelFamily family, int p, const ModelOptions& options, int m) {
  const ParameterLayout layout = LayoutOf(family, p, options);
  if (m == layout.Mu) return "mu";
  if (m == layout.Nu) return "nu";
  // CoefficientName is not given the options, so mu and nu have to be answered before this call.
  return CoefficientName(family, p, m);
}

std::string_view DensityWord(InnovationDensity density) {
  switch (density) {
    case InnovationDensity::StudentT: return "t";
    case InnovationDensity::GED: return "ged";
    case InnovationDensity::Normal: break;
  }
  return "normal";
}

std::string_view MeanWord(MeanModel mean) {
  return mean == MeanModel::Constant ? "constant" : "zero";
}

std::string_view StartWord(VarianceStart start) {
  return start == VarianceStart::Sample ? "sample" : "c0";
}

std::optional<InnovationDensity> DensityNamed(std::string_view word) {
  // A new density must be added to this list as well as to DensityWord, or its word would not be
  // recognized.
  for (InnovationDensity density :
       {InnovationDensity::Normal, InnovationDensity::StudentT, InnovationDensity::GED}) {
    if (SameWord(word, DensityWord(density))) return density;
  }
  return std::nullopt;
}

std::optional<MeanModel> MeanNamed(std::string_view word) {
  for (MeanModel mean : {MeanModel::Zero, MeanModel::Constant}) {
    if (SameWord(word, MeanWord(mean))) return mean;
  }
  return std::nullopt;
}

std::optional<VarianceStart> StartNamed(std::string_view word) {
  for (VarianceStart start : {VarianceStart::C0, VarianceStart::Sample}) {
    if (SameWord(word, StartWord(start))) return start;
  }
  return std::nullopt;
}

// Text for display, not for parsing: DensityNamed accepts "t" but not "Student t".
std::string DescribeOptions(const ModelOptions& options) {
  std::string text;
  switch (options.Density) {
    case InnovationDensity::Normal: text = "normal"; break;
    case InnovationDensity::StudentT: text = "Student t"; break;
    case InnovationDensity::GED: text = "GED"; break;
  }
  text += " innovations, ";
  text += options.HasMean() ? "constant mean, " : "zero mean, ";
  text += options.Start == VarianceStart::Sample ? "sample variance start" : "h1 = c0";
  return text;
}

}  // namespace krv
