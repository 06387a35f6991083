#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/models/estimation/garch_grid_search.h"
#include "core/models/likelihood/garch_likelihood.h"

namespace krv {

// The largest c0 any grid pass searches.
inline constexpr double GridC0High = 0.01;

// The grids of the successive passes of one model's search. The first pass covers every lag
// coefficient (c_j and b_j, j >= 1) with the three values 1/6, 1/2, 5/6 (the range 1/2 -+ 1/3
// stepped by 1/3) and c0 with [1e-7, 0.01] stepped by a model-dependent share F1 of the range.
// After each pass the lag step is halved and every range is centred on the best point so far:
// lag ranges beta -+ step clipped to [1e-8, 1] (a centre of exactly 0 keeps 0 as its low end),
// the c0 range beta0 -+ width / 4 clipped to [1e-8, 0.01] with the step a share F2 of it.
// Every grid value is reached by repeated addition of its step to the low end.
// The family whose grid a model's search runs: GJR searches GARCH's, with gamma_j = 0.
ModelFamily GridFamily(ModelFamily family);

class SearchPlan {
 public:
  SearchPlan(ModelFamily family, int p);

  // The grid of the current pass (see GridAxes for the axis order).
  const GridAxes& Axes() const { return axes_; }

  // Moves to the next pass, centred on c0 .. cp (c) and b1 .. bp (b, empty for ARCH).
  void Recentre(std::span<const double> c, std::span<const double> b);

  // The most points a later pass holds: three values per lag coefficient and 1 + 1 / F2 of c0.
  std::int64_t LaterPassPointsAtMost() const;

 private:
  struct Range {
    double Low;
    double High;
  };
  void BuildAxes();

  ModelFamily family_;
  int p_;
  double laterC0Share_;
  double step_ = 1.0 / 3;
  std::array<Range, MaxModelOrder + 1> cRanges_{};  // [0] is c0
  std::array<Range, MaxModelOrder + 1> bRanges_{};  // [1] .. [p]
  double c0Step_ = 0;
  GridAxes axes_;
};

}  // namespace krv
