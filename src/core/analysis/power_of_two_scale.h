#pragma once

#include <cmath>

namespace krv {

// Multiplies by 2^k, giving std::ldexp(x, k) bit for bit: where 2^k is a normal double the
// product x 2^k is rounded once, as ldexp rounds it (exact unless it under- or overflows), so
// one multiplication replaces the library call; other k go through ldexp itself. Long series
// are scaled by one power of two, and the call cost more than the rest of their loops.
class PowerOfTwoScale {
 public:
  explicit PowerOfTwoScale(int k)
      : k_(k), factor_(k >= -1022 && k <= 1023 ? std::ldexp(1.0, k) : 0.0) {}

  double operator()(double x) const { return factor_ != 0 ? x * factor_ : std::ldexp(x, k_); }

 private:
  int k_;
  double factor_;
};

}  // namespace krv
