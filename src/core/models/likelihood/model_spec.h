#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/models/likelihood/garch_likelihood.h"
#include "core/result.h"

namespace krv {

// A fitted model is composed of three parts, each a unit of its own:
//   the mean        r_t = mu + e_t (mu = 0, or a constant estimated with the rest);
//   the variance    h_t of the residuals e_t (ARCH, GARCH or GJR, see ModelFamily), started
//                   either at h_1 = c0 or from the sample variance (VarianceStart);
//   the innovations z_t = e_t / sqrt(h_t), independent with unit variance (InnovationDensity).
// The defaults are the model the grid search evaluates: zero mean, h_1 = c0, normal innovations.

enum class InnovationDensity {
  Normal,
  // Student's t standardised to unit variance, nu > 2 degrees of freedom estimated.
  StudentT,
  // The generalised error distribution with unit variance and shape nu > 0 estimated; nu = 2 is
  // the normal, nu < 2 has fatter tails.
  GED,
};

enum class MeanModel { Zero, Constant };

enum class VarianceStart {
  // h_1 = c0: lags before t = 1 are absent, and the density's constant counts the n quotes (for
  // the normal the -(n/2) ln(2 pi) of GarchLogLikelihood).
  C0,
  // As gretl and R's fGarch: every squared residual and variance before t = 1 is the mean of the
  // squared residuals e_t^2 over the sample (with the current mu); an asymmetric term takes its
  // expectation (c_j + gamma_j / 2); ln L sums over the n - 1 returns alone.
  Sample,
};

struct ModelOptions {
  InnovationDensity Density = InnovationDensity::Normal;
  MeanModel Mean = MeanModel::Zero;
  VarianceStart Start = VarianceStart::C0;

  bool operator==(const ModelOptions&) const = default;
  bool IsDefault() const { return *this == ModelOptions{}; }
  bool HasShape() const { return Density != InnovationDensity::Normal; }
  bool HasMean() const { return Mean == MeanModel::Constant; }
};

// Where each parameter sits on a model's line:
//   c0, c1 .. cp, then b1 .. bp (GARCH, GJR), then gamma1 .. gammap (GJR), then mu (constant
//   mean), then nu (Student t, GED).
// An index is -1 where the model has no such parameter.
struct ParameterLayout {
  int Count = 0;
  int B = -1;      // index of b1
  int Gamma = -1;  // index of gamma1
  int Mu = -1;
  int Nu = -1;
};

ParameterLayout LayoutOf(ModelFamily family, int p, const ModelOptions& options);

inline int ParameterCount(ModelFamily family, int p, const ModelOptions& options) {
  return LayoutOf(family, p, options).Count;
}

// The largest line: GARCH(4,4) with a mean and a shape.
inline constexpr int MaxParameterCount = 2 * MaxModelOrder + 1 + 2;

// The name of parameter m of the line: "c0", "c1", "b1", "gamma1", "mu", "nu".
std::string ParameterName(ModelFamily family, int p, const ModelOptions& options, int m);

// The words of korvane-batch's options and Python's arguments, and their parsers:
// "normal", "t", "ged"; "zero", "constant"; "c0", "sample". A word is taken in any case.
std::string_view DensityWord(InnovationDensity density);
std::string_view MeanWord(MeanModel mean);
std::string_view StartWord(VarianceStart start);
std::optional<InnovationDensity> DensityNamed(std::string_view word);
std::optional<MeanModel> MeanNamed(std::string_view word);
std::optional<VarianceStart> StartNamed(std::string_view word);

// The options as a reader sees them, for a window's status or a summary:
// "normal innovations, zero mean, h1 = c0", "Student t innovations, constant mean, sample
// variance start".
std::string DescribeOptions(const ModelOptions& options);

// The orders a family can be fitted with: 1 .. 4 for ARCH and GARCH, 1 .. 2 for GJR.
inline constexpr int MaxGjrOrder = 2;
inline int MaxOrder(ModelFamily family) {
  return family == ModelFamily::GJR ? MaxGjrOrder : MaxModelOrder;
}

// Bounds of the shape nu the estimation keeps to: Student t needs nu > 2 for a variance; GED's
// shape below 0.2 or above 50 changes the likelihood by less than a return's rounding.
inline constexpr double MinStudentShape = 2.05;
inline constexpr double MaxStudentShape = 500;
inline constexpr double MinGedShape = 0.2;
inline constexpr double MaxGedShape = 50;

}  // namespace krv
