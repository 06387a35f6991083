#pragma once

#include <vector>

namespace krv {

// How far an evaluation of ln L differentiates.
enum class DerivativeOrder { Value, Gradient, Hessian };

// ln L of one parameter line and its derivatives with respect to the parameters in the order of
// the line (ParameterLayout), as ModelLogLikelihood gives them. Vectors are empty where the
// evaluation did not go that far; matrices are k x k by rows.
struct LikelihoodDerivatives {
  bool Valid = false;  // false: the recursion rejected the parameters; nothing else is set
  double LnL = 0;
  std::vector<double> Gradient;       // d ln L / d theta
  std::vector<double> Hessian;        // d2 ln L / d theta d theta^T
  std::vector<double> ScoreProducts;  // sum_t s_t s_t^T of the scores s_t of the returns
};

}  // namespace krv
