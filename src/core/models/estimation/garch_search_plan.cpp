/*
 * Builds the grid for each pass of a coarse-to-fine search. The constructor lays out the first
 * grid; each Recentre then narrows the ranges around the point it is given and rebuilds the axes.
 * The step and the c0 width carry over from one pass to the next, so each grid depends on all the
 * calls before it.
 */
#include "core/models/estimation/garch_search_plan.h"

#include <cassert>
#include <cmath>

namespace krv {
namespace {

// Share of the c0 range taken as the c0 step, in the first pass and in later passes. The
// larger models get coarser c0 grids to keep the grid size within reach.
struct TC0Shares {
  double First;
  double Later;
};

TC0Shares C0Shares(ModelFamily family, int p) {
  static constexpr TC0Shares kArch[] = {{1.0 / 300, 0.05}, {0.005, 0.05}, {0.01, 0.05},
                                        {0.01, 0.05}};
  static constexpr TC0Shares kGarch[] = {{0.01, 0.05}, {0.01, 0.05}, {1.0 / 30, 0.1},
                                         {1.0 / 12, 0.1}};
  // The tables hold one entry per order, p = 1 to 4. Any family but GARCH reads the ARCH row, so
  // GJR has to go through GridFamily first.
  return family == ModelFamily::GARCH ? kGarch[p - 1] : kArch[p - 1];
}

constexpr double kC0Low = 1e-7;
constexpr double kClippedLow = 1e-8;

}  // namespace

ModelFamily GridFamily(ModelFamily family) {
  return family == ModelFamily::GJR ? ModelFamily::GARCH : family;
}

SearchPlan::SearchPlan(ModelFamily family, int p) : family_(family), p_(p) {
  assert(p >= 1 && p <= MaxModelOrder);
  const TC0Shares shares = C0Shares(family, p);
  laterC0Share_ = shares.Later;
  for (int j = 1; j <= p; ++j) cRanges_[j] = bRanges_[j] = {0.5 - step_, 0.5 + step_};
  cRanges_[0] = {kC0Low, GridC0High};
  c0Step_ = (GridC0High - kC0Low) * shares.First;
  BuildAxes();
}

void SearchPlan::Recentre(std::span<const double> c, std::span<const double> b) {
  // Halved before centred reads it: in the second pass the step is 1/6, so a best value of 1/2
  // gives the range 1/3 to 2/3.
  step_ /= 2;
  const auto centred = [this](double beta) {
    Range range{beta - step_, beta + step_};
    if (range.Low < 0) range.Low = kClippedLow;
    if (range.High > 1) range.High = 1;
    return range;
  };
  for (int j = 1; j <= p_; ++j) {
    cRanges_[j] = centred(c[j]);
    if (family_ == ModelFamily::GARCH) bRanges_[j] = centred(b[j - 1]);
  }
  // Read before the assignment through c0 below overwrites the old range.
  const double width = cRanges_[0].High - cRanges_[0].Low;
  Range& c0 = cRanges_[0];
  c0 = {c[0] - width / 4, c[0] + width / 4};
  if (c0.Low < 0) c0.Low = kClippedLow;
  if (c0.High > GridC0High) c0.High = GridC0High;
  c0Step_ = (c0.High - c0.Low) * laterC0Share_;
  BuildAxes();
}

std::int64_t SearchPlan::LaterPassPointsAtMost() const {
  const int lags = family_ == ModelFamily::GARCH ? 2 * p_ : p_;
  // Rounded, since 1 / 0.05 need not come out as exactly 20; GARCH(2,2) then gives 21 * 3^4 = 1701
  // points.
  std::int64_t points = 1 + std::lround(1 / laterC0Share_);
  for (int j = 0; j < lags; ++j) points *= 3;
  return points;
}

void SearchPlan::BuildAxes() {
  axes_.clear();
  if (family_ == ModelFamily::GARCH) {
    for (int j = 1; j <= p_; ++j) {
      axes_.push_back(AxisValues(bRanges_[j].Low, bRanges_[j].High, step_));
    }
  }
  for (int j = 1; j <= p_; ++j) {
    axes_.push_back(AxisValues(cRanges_[j].Low, cRanges_[j].High, step_));
  }
  axes_.push_back(AxisValues(cRanges_[0].Low, cRanges_[0].High, c0Step_));
}

}  // namespace krv
