#include "core/models/inference/fit_inference.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/analysis/interpretation.h"
#include "core/analysis/distribution_tails.h"
#include "core/models/likelihood/likelihood_derivatives.h"
#include "core/models/likelihood/model_likelihood.h"

namespace krv {
namespace {

// Below this eigenvalue of the information scaled to a unit diagonal (whose eigenvalues lie in
// (0, k] when it is positive definite) the matrix counts as singular; below its negative, as
// indefinite. Far above the rounding of the sums behind it, far below any usable fit.
constexpr double kEigenvalueTolerance = 1e-10;

// A square matrix of doubles stored by rows.
class Matrix {
 public:
  explicit Matrix(int size) : size_(size), values_(static_cast<std::size_t>(size) * size, 0.0) {}
  int Size() const { return size_; }
  void Clear() { std::fill(values_.begin(), values_.end(), 0.0); }
  double& operator()(int row, int column) { return values_[row * size_ + column]; }
  double operator()(int row, int column) const { return values_[row * size_ + column]; }

 private:
  int size_;
  std::vector<double> values_;
};

// Eigenvalues and eigenvectors (the columns of Vectors) of a symmetric matrix by cyclic Jacobi
// rotations (C. G. J. Jacobi, "Ueber ein leichtes Verfahren, die in der Theorie der
// Säcularstörungen vorkommenden Gleichungen numerisch aufzulösen", 1846).
struct EigenSystem {
  std::vector<double> Values;
  Matrix Vectors;
};

EigenSystem SymmetricEigen(Matrix a) {
  const int k = a.Size();
  Matrix v(k);
  for (int i = 0; i < k; ++i) v(i, i) = 1;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0, diagonal = 0;
    for (int i = 0; i < k; ++i) {
      diagonal += a(i, i) * a(i, i);
      for (int j = i + 1; j < k; ++j) off += a(i, j) * a(i, j);
    }
    if (off <= 1e-32 * diagonal) break;
    for (int p = 0; p < k; ++p) {
      for (int q = p + 1; q < k; ++q) {
        if (a(p, q) == 0) continue;
        // The rotation that zeroes a(p, q): tan phi = t, the smaller root of t^2 + 2 theta t = 1.
        const double theta = (a(q, q) - a(p, p)) / (2 * a(p, q));
        const double t = std::copysign(1.0, theta) / (std::fabs(theta) + std::hypot(theta, 1.0));
        const double cosine = 1 / std::hypot(t, 1.0);
        const double sine = t * cosine;
        for (int r = 0; r < k; ++r) {
          const double rp = a(r, p), rq = a(r, q);
          a(r, p) = cosine * rp - sine * rq;
          a(r, q) = sine * rp + cosine * rq;
        }
        for (int r = 0; r < k; ++r) {
          const double pr = a(p, r), qr = a(q, r);
          a(p, r) = cosine * pr - sine * qr;
          a(q, r) = sine * pr + cosine * qr;
        }
        for (int r = 0; r < k; ++r) {
          const double rp = v(r, p), rq = v(r, q);
          v(r, p) = cosine * rp - sine * rq;
          v(r, q) = sine * rp + cosine * rq;
        }
      }
    }
  }
  EigenSystem system{std::vector<double>(k), v};
  for (int i = 0; i < k; ++i) system.Values[i] = a(i, i);
  return system;
}

}  // namespace

std::string_view DescribeInformation(InformationState state) {
  if (state == InformationState::Singular) return "singular information matrix";
  return state == InformationState::Indefinite ? "indefinite information matrix" : "";
}

Result<FitInference> InferCoefficients(std::span<const double> quotes, const ModelFit& fit) {
  const int p = fit.Order;
  assert(p >= 1 && p <= MaxOrder(fit.Family));
  if (quotes.size() < 2) return Error{"Standard errors need at least two quotes."};
  const int k = fit.Count();
  const CoefficientLine line = fit.Line();
  LikelihoodDerivatives derivatives = ModelLogLikelihood(
      ComputeReturns(quotes), ModelSpec{fit.Family, p, fit.Options},
      std::span<const double>(line.data(), k), DerivativeOrder::Hessian, {},
      GedResidualCurvature::Expected);
  if (!derivatives.Valid) return Error{std::string(kNoValidLikelihood)};
  // GJR is refined over a_j = c_j + gamma_j in place of gamma_j, whose bound a_j >= 0 the fit's
  // AtBound reports; the information is taken in those coordinates, theta = M y with
  // gamma_j = a_j - c_j, so H_y = M^T H M and s_y = M^T s, and the covariances are carried back
  // by M C M^T.
  const ParameterLayout layout = fit.Layout();
  const bool asymmetric = layout.Gamma >= 0;
  if (asymmetric) {
    for (std::vector<double>* matrix : {&derivatives.Hessian, &derivatives.ScoreProducts}) {
      std::vector<double>& a = *matrix;
      for (int j = 1; j <= p; ++j) {
        const int c = j, g = layout.Gamma + j - 1;
        // Column c of A M is column c minus column g, then row c of M^T (A M) likewise.
        for (int r = 0; r < k; ++r) a[r * k + c] -= a[r * k + g];
        for (int l = 0; l < k; ++l) a[c * k + l] -= a[g * k + l];
      }
    }
  }
  const auto hessian = [&derivatives, k](int m, int l) { return derivatives.Hessian[m * k + l]; };
  const auto products = [&derivatives, k](int m, int l) {
    return derivatives.ScoreProducts[m * k + l];
  };
  FitInference inference;
  inference.Coefficients.resize(k);
  std::vector<int> free;
  for (int m = 0; m < k; ++m) {
    CoefficientInference& coefficient = inference.Coefficients[m];
    coefficient.Estimate = line[m];
    coefficient.OnBound = fit.AtBound[m];
    if (!coefficient.OnBound) free.push_back(m);
  }
  if (free.empty()) return inference;

  const int f = static_cast<int>(free.size());
  // The information of the free coefficients scaled to a unit diagonal, D I D with
  // D = diag(1 / sqrt(I_mm)): c0 is of the order of a variance while the lag weights are of
  // order 0.1, and the eigenvalues of the scaled matrix compare on one scale.
  std::vector<double> scale(f);
  bool zeroDiagonal = false;
  for (int m = 0; m < f; ++m) {
    const double diagonal = -hessian(free[m], free[m]);
    if (!std::isfinite(diagonal)) return Error{"The information matrix of this fit is not finite."};
    if (diagonal < 0) {
      inference.Information = InformationState::Indefinite;
      return inference;
    }
    zeroDiagonal = zeroDiagonal || diagonal == 0;
    scale[m] = diagonal > 0 ? 1 / std::sqrt(diagonal) : 0;
  }
  if (zeroDiagonal) {
    inference.Information = InformationState::Singular;
    return inference;
  }
  Matrix scaled(f);
  for (int m = 0; m < f; ++m) {
    for (int l = 0; l < f; ++l) {
      scaled(m, l) = -hessian(free[m], free[l]) * scale[m] * scale[l];
      if (!std::isfinite(scaled(m, l))) {
        return Error{"The information matrix of this fit is not finite."};
      }
    }
  }
  const EigenSystem eigen = SymmetricEigen(scaled);
  const double smallest = *std::min_element(eigen.Values.begin(), eigen.Values.end());
  if (smallest < -kEigenvalueTolerance) {
    inference.Information = InformationState::Indefinite;
    return inference;
  }
  if (smallest <= kEigenvalueTolerance) {
    inference.Information = InformationState::Singular;
    return inference;
  }
  // I^-1 = D V diag(1 / lambda) V^T D, and the sandwich I^-1 (sum s s^T) I^-1.
  Matrix covariance(f);
  for (int m = 0; m < f; ++m) {
    for (int l = 0; l < f; ++l) {
      double sum = 0;
      for (int i = 0; i < f; ++i) {
        sum += eigen.Vectors(m, i) * eigen.Vectors(l, i) / eigen.Values[i];
      }
      covariance(m, l) = sum * scale[m] * scale[l];
    }
  }
  Matrix middle(f);
  for (int m = 0; m < f; ++m) {
    for (int l = 0; l < f; ++l) {
      double sum = 0;
      for (int i = 0; i < f; ++i) sum += covariance(m, i) * products(free[i], free[l]);
      middle(m, l) = sum;
    }
  }
  Matrix sandwich(f);
  for (int m = 0; m < f; ++m) {
    for (int l = 0; l < f; ++l) {
      if (!asymmetric && l != m) continue;
      double robust = 0;
      for (int i = 0; i < f; ++i) robust += middle(m, i) * covariance(i, l);
      sandwich(m, l) = robust;
    }
  }
  // The variances of the line's parameters: those of the free coordinates, or for GJR
  // var(gamma_j) = var(a_j) - 2 cov(a_j, c_j) + var(c_j) over the free ones.
  std::vector<double> variance(f), robustVariance(f);
  for (int m = 0; m < f; ++m) {
    variance[m] = covariance(m, m);
    robustVariance[m] = sandwich(m, m);
  }
  if (asymmetric) {
    for (int m = 0; m < f; ++m) {
      const int g = free[m] - layout.Gamma + 1;  // j of gamma_j
      if (free[m] < layout.Gamma || g > p) continue;
      const auto c = std::find(free.begin(), free.end(), g);
      if (c == free.end()) continue;
      const auto l = static_cast<int>(c - free.begin());
      variance[m] += covariance(l, l) - 2 * covariance(m, l);
      robustVariance[m] += sandwich(l, l) - 2 * sandwich(m, l);
    }
  }
  for (int m = 0; m < f; ++m) {
    const double robust = robustVariance[m];
    CoefficientInference& coefficient = inference.Coefficients[free[m]];
    coefficient.HasStandardError = true;
    coefficient.StandardError = std::sqrt(std::max(variance[m], 0.0));
    coefficient.RobustStandardError = std::sqrt(std::max(robust, 0.0));
    coefficient.T = coefficient.Estimate / coefficient.StandardError;
    coefficient.P = NormalTwoSidedP(coefficient.T);
    coefficient.RobustT = coefficient.Estimate / coefficient.RobustStandardError;
    coefficient.RobustP = NormalTwoSidedP(coefficient.RobustT);
  }
  return inference;
}

}  // namespace krv
