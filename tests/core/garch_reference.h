/*
 * Squares the returns of the quotes once, scores coefficient sets by their Gaussian log-likelihood
 * and searches a grid that narrows around the best set from pass to pass. Estimate writes each
 * grid point into c_ and b_ and hands it to LogLikelihood, which rebuilds the variances h_ from
 * e_. These buffers are members, so two threads must not share one object.
 */
#pragma once

// A plain sequential transcription of the ARCH / GARCH likelihood and grid search: one
// coefficient set at a time, nested loops over the coefficients, no SIMD and no threads.
// The tests and benchmarks hold the fast search against it.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace krv::reference {

struct PlainFit {
  double LnL = -1e10;
  std::array<double, 5> C{};  // c0 .. cp
  std::array<double, 5> B{};  // B[1] .. B[p]
  std::vector<std::int64_t> PointsPerPass;
};

class PlainGarchSearch {
 public:
  explicit PlainGarchSearch(const std::vector<double>& quotes)
      : n_(static_cast<int>(quotes.size())), N_(static_cast<double>(quotes.size())),
        e_(quotes.size() + 1, 0.0), h_(quotes.size() + 1, 0.0) {
    // e_[t] belongs to the step from quote t-1 to quote t, so index 0 stays unused: quotes 100 and
    // 110 give e_[1] = 0.01. A zero quote yields a zero return instead of a division by zero.
    for (int t = 1; t < n_; ++t) {
      const double r = quotes[t - 1] == 0 ? 0.0 : (quotes[t] - quotes[t - 1]) / quotes[t - 1];
      e_[t] = r * r;
    }
  }

  // Returns false for an invalid coefficient set; c[0..p], b[1..p].
  bool LogLikelihood(bool garch, int p, const double* c, const double* b, double& lnL) {
    // Lags before the first return add nothing, so h_[1] is just c[0]. Later steps read only
    // entries of h_ written earlier in the same call, so an earlier coefficient set leaves no
    // trace. On an invalid set lnL keeps its old value.
    bool valid = true;
    double sl = 0, sr = 0;
    for (int t = 1; t < N_ && valid; ++t) {
      double a = 0;
      for (int j = 1; j <= p; ++j) {
        if (t - j >= 1) a = a + c[j] * e_[t - j];
      }
      double g = 0;
      if (garch) {
        for (int j = 1; j <= p; ++j) {
          if (t - j >= 1) g = g + b[j] * h_[t - j];
        }
      }
      if (std::fabs(a) > 1e50) {
        a = 0;
        valid = false;
      }
      if (garch && std::fabs(g) > 1e50) {
        g = 0;
        valid = false;
      }
      h_[t] = garch ? c[0] + a + g : c[0] + a;
      sl = sl + std::log(h_[t]);
      sr = sr + e_[t] / h_[t];
    }
    if (valid) lnL = -(N_ / 2) * std::log(6.283185307179586) - sl / 2 - sr / 2;
    return valid;
  }

  // `visit`, when set, sees every grid point of the first pass in enumeration order.
  PlainFit Estimate(bool garch, int p, int passes,
                     const std::function<void(const double* c, const double* b)>& visit = {}) {
    // Steps of c0 as fractions of its range, for the first pass (f1) and later ones (f2), indexed
    // by order: p must be 1 to 4.
    static const double f1Arch[] = {1.0 / 300, 0.005, 0.01, 0.01};
    static const double f1Garch[] = {0.01, 0.01, 1.0 / 30, 1.0 / 12};
    static const double f2Garch[] = {0.05, 0.05, 0.1, 0.1};
    const double f1 = garch ? f1Garch[p - 1] : f1Arch[p - 1];
    const double f2 = garch ? f2Garch[p - 1] : 0.05;

    PlainFit fit;
    double best = -1e10;
    double step = 1.0 / 3;
    for (int j = 1; j <= p; ++j) {
      cLow_[j] = bLow_[j] = 0.5 - step;
      cHigh_[j] = bHigh_[j] = 0.5 + step;
    }
    cLow_[0] = 1e-7;
    cHigh_[0] = 0.01;
    double s0 = (0.01 - 1e-7) * f1;
    for (int k = 1; k <= passes; ++k) {
      std::int64_t points = 0;
      // The loops, outermost first: b1 .. bp (GARCH), c1 .. cp, c0.
      std::function<void(int)> loop = [&](int level) {
        const int lags = garch ? 2 * p : p;
        if (level == lags) {
          for (double v = cLow_[0]; v <= cHigh_[0]; v += s0) {
            c_[0] = v;
            ++points;
            if (k == 1 && visit) visit(c_, b_);
            double lnL = 0;
            // The strict comparison lets the first of tied points win, so the loop order is part
            // of the result. As best outlives the pass, a pass without improvement keeps the
            // earlier coefficients.
            if (LogLikelihood(garch, p, c_, b_, lnL) && lnL > best) {
              best = lnL;
              for (int j = 0; j <= p; ++j) fit.C[j] = c_[j];
              for (int j = 1; j <= p; ++j) fit.B[j] = garch ? b_[j] : 0;
            }
          }
          return;
        }
        const bool isB = garch && level < p;
        // For GARCH with p = 2, levels 0 and 1 set b1 and b2, levels 2 and 3 set c1 and c2, and
        // level 4 runs c0.
        const int j = isB ? level + 1 : (garch ? level - p + 1 : level + 1);
        double* value = isB ? &b_[j] : &c_[j];
        const double low = isB ? bLow_[j] : cLow_[j];
        const double high = isB ? bHigh_[j] : cHigh_[j];
        // Repeated addition lets rounding decide whether the upper end is still visited; computing
        // low + i * step could give a different grid.
        for (double v = low; v <= high; v += step) {
          *value = v;
          loop(level + 1);
        }
      };
      loop(0);
      fit.PointsPerPass.push_back(points);
      step = step / 2;
      // A best value of 1/2 after the first pass gives the range 1/3 to 2/3 with step 1/6. Ends
      // outside 0 to 1 are pulled back to 1e-8 or 1.
      for (int j = 1; j <= p; ++j) {
        cLow_[j] = fit.C[j] - step < 0 ? 1e-8 : fit.C[j] - step;
        cHigh_[j] = fit.C[j] + step > 1 ? 1 : fit.C[j] + step;
        if (garch) {
          bLow_[j] = fit.B[j] - step < 0 ? 1e-8 : fit.B[j] - step;
          bHigh_[j] = fit.B[j] + step > 1 ? 1 : fit.B[j] + step;
        }
      }
      // The c0 range shrinks to half its width around the best value, within 1e-8 to 0.01: width
      // 0.008 and best 0.005 give 0.003 to 0.007, and f2 = 0.05 then makes the step 0.0002.
      const double w = cHigh_[0] - cLow_[0];
      cLow_[0] = fit.C[0] - w / 4 < 0 ? 1e-8 : fit.C[0] - w / 4;
      cHigh_[0] = fit.C[0] + w / 4 > 0.01 ? 0.01 : fit.C[0] + w / 4;
      s0 = (cHigh_[0] - cLow_[0]) * f2;
    }
    fit.LnL = best;
    return fit;
  }

 private:
  int n_;
  double N_;
  std::vector<double> e_, h_;
  double c_[5] = {}, b_[5] = {};
  double cLow_[5] = {}, cHigh_[5] = {}, bLow_[5] = {}, bHigh_[5] = {};
};

}  // namespace krv::reference
