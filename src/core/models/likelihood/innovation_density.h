#pragma once

#include <span>

#include "core/models/likelihood/likelihood_derivatives.h"
#include "core/models/likelihood/model_spec.h"

namespace krv {

// The log-density of one residual e with conditional variance h under an innovation density of
// unit variance with shape nu (unused for the normal), and its derivatives:
//   l(e, h, nu) = ln f(e / sqrt(h); nu) - ln(h) / 2.
//   normal:    -ln(2 pi)/2 - ln(h)/2 - e^2 / (2h)
//   Student t: ln G((nu+1)/2) - ln G(nu/2) - ln(pi (nu-2))/2 - ln(h)/2
//              - (nu+1)/2 ln(1 + e^2 / (h (nu-2)))
//   GED:       ln nu - ln lambda - (1 + 1/nu) ln 2 - ln G(1/nu) - ln(h)/2
//              - |e / (lambda sqrt h)|^nu / 2,   lambda^2 = 2^(-2/nu) G(1/nu) / G(3/nu)
// (G the gamma function). Derivatives past `order` are left 0; those with respect to nu are 0
// for the normal. At e = 0 the derivatives in e of the GED are taken as 0 (the density's kink).
struct DensityTerms {
  double Value = 0;
  // The part of Value that depends on e: Value = DensityConstant(nu).Value - ln(h)/2 + Kernel
  // (the normal's -e^2 / (2h)). A sum over many returns adds the three parts apart, so that
  // the normal's ln L is GarchLogLikelihood's to the last bit.
  double Kernel = 0;
  // First derivatives.
  double E = 0, H = 0, Nu = 0;
  // Second derivatives.
  double EE = 0, EH = 0, ENu = 0, HH = 0, HNu = 0, NuNu = 0;
};

DensityTerms LogDensity(InnovationDensity density, double e, double h, double nu,
                        DerivativeOrder order);

// LogDensity at one shape nu, with the terms that depend on nu alone (gamma functions and their
// derivatives) computed once for a loop over many residuals. Outside the shape's domain (Student
// t: nu > 2; GED: nu > 0) Valid() is false and the terms are not numbers.
class ShapedDensity {
 public:
  ShapedDensity(InnovationDensity density, double nu, DerivativeOrder order);

  bool Valid() const { return valid_; }
  // LogDensity(density, e, h, nu, order), given logVariance = ln(h).
  DensityTerms Terms(double e, double h, double logVariance) const;
  // `sum` plus Terms(e_i, h_i, ln h_i).Kernel for each i of a block in turn: what ln L needs
  // without derivatives, rounded as a sum step by step.
  double AddKernels(double sum, std::span<const double> residuals,
                    std::span<const double> variances,
                    std::span<const double> logVariances) const;
  // DensityConstant(density, nu, order).
  const DensityTerms& Constant() const { return constant_; }
  // The GED's curvature in the residual e, d2l/de2, by its expectation given h: minus the
  // location's Fisher information E[(dl/de)^2],
  //   -(nu^2 / 4) 2^(2 - 2/nu) G(2 - 1/nu) / (G(1/nu) lambda^2 h),
  // -1/h at nu = 2 as for the normal. The observed curvature nu (nu - 1) |e|^(nu - 2) / ... has
  // infinite variance for nu <= 1.5, so a few residuals near 0 would decide it; the information
  // is infinite for nu <= 1/2 (-infinity then). Only meaningful for the GED.
  double ExpectedResidualCurvature(double h) const { return -locationInformation_ / h; }

 private:
  InnovationDensity density_;
  DerivativeOrder order_;
  double nu_;
  bool valid_ = true;
  DensityTerms constant_;
  // Student t: nu - 2. GED: ln lambda and its first two derivatives in nu.
  double shift_ = 0;
  double logScale_ = 0, logScaleSlope_ = 0, logScaleCurvature_ = 0;
  // GED: the location's Fisher information at h = 1.
  double locationInformation_ = 0;
};

// The part of LogDensity that depends on neither e nor h (the normal's -ln(2 pi)/2), with its
// first and second derivatives in nu: what VarianceStart::C0 counts once more for the first
// quote.
DensityTerms DensityConstant(InnovationDensity density, double nu, DerivativeOrder order);

// The density, distribution function and quantile of the innovation z itself (unit variance),
// for the tests and Value-at-Risk. Probability in (0, 1).
double InnovationPdf(InnovationDensity density, double z, double nu);
double InnovationCdf(InnovationDensity density, double z, double nu);
double InnovationQuantile(InnovationDensity density, double probability, double nu);

}  // namespace krv
