#pragma once

#include <span>
#include <vector>

#include "core/models/likelihood/garch_likelihood.h"

namespace krv {

// How far an evaluation of ln L differentiates.
enum class DerivativeOrder { Value, Gradient, Hessian };

// ln L of one coefficient set and its derivatives with respect to the coefficients in the order
// of the model line (c0, c1 .. cp, then b1 .. bp for GARCH). Vectors are empty where the
// evaluation did not go that far; matrices are k x k by rows.
struct LikelihoodDerivatives {
  bool Valid = false;  // false: the recursion rejected the coefficients; nothing else is set
  double LnL = 0;
  std::vector<double> Gradient;       // d ln L / d theta
  std::vector<double> Hessian;        // d2 ln L / d theta d theta^T
  std::vector<double> ScoreProducts;  // sum_t s_t s_t^T of the scores s_t of the returns
};

// The variance process of ARCH(p) and GARCH(p,p) with its derivatives: one step t gives
//   h_t   = c0 + sum_j c_j e_{t-j} + sum_j b_j h_{t-j},
//   dh_t  = x_t + sum_j b_j dh_{t-j},   x_t = (1, e_{t-1} .. e_{t-p}, h_{t-1} .. h_{t-p}),
//   d2h_t = sum_j b_j d2h_{t-j} + (dh_{t-i} in the row and column of b_i),
// with lags before t = 1 absent, as in GarchLogLikelihood. A density adds its own terms on top
// (see DifferentiateLogLikelihood), so another variance process only needs its own unit.
class GarchVarianceRecursion {
 public:
  // `padded` from PadSquaredReturns; `line` the coefficients in model-line order.
  GarchVarianceRecursion(std::span<const double> padded, ModelFamily family, int p,
                         std::span<const double> line, DerivativeOrder order);

  int Count() const { return k_; }
  // Advances to step t = 1, 2, ... n-1 in turn. False when a lagged sum exceeds
  // VarianceSumBound or the variance is not positive: the coefficients are rejected.
  bool Step(std::ptrdiff_t t);
  double Variance() const { return h_[Presample + t_]; }
  // dh_t and d2h_t (k x k by rows) of the last step; only as far as the order asks.
  std::span<const double> Slope() const;
  std::span<const double> Curvature() const;

 private:
  std::span<const double> padded_;
  bool garch_;
  int p_;
  int k_;
  DerivativeOrder order_;
  std::span<const double> line_;
  std::ptrdiff_t t_ = 0;
  std::vector<double> h_;          // Presample zeros, then h_1 ..
  std::vector<double> slopes_;     // dh of the last p + 1 steps, step t in slot t mod (p + 1)
  std::vector<double> curvatures_;  // d2h likewise
};

// ln L of GarchLogLikelihood (the Gaussian density over GarchVarianceRecursion) and, by the
// chain rule,
//   d ln L    = sum_t (e_t - h_t) / (2 h_t^2) dh_t,
//   d2 ln L   = sum_t (e_t - h_t) / (2 h_t^2) d2h_t + (h_t - 2 e_t) / (2 h_t^3) dh_t dh_t^T,
//   s_t       = (e_t - h_t) / (2 h_t^2) dh_t.
// Every derivative of the likelihood in the program comes from here: the refinement's gradient
// and the standard errors' Hessian.
LikelihoodDerivatives DifferentiateLogLikelihood(std::span<const double> padded,
                                                 ModelFamily family, int p,
                                                 std::span<const double> line,
                                                 DerivativeOrder order);

}  // namespace krv
