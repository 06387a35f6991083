#pragma once

#include <vector>

namespace krv {

// The mean and standard deviation of the DFA slope over fractional Gaussian noise
// (core detrended_fluctuation.h), on the grid log2 n x H, row-major (one row per length).
struct DfaCalibrationGrid {
  std::vector<double> LogLengths;  // log2 n
  std::vector<double> Hursts;      // H
  std::vector<double> Mean;        // LogLengths.size() x Hursts.size()
  std::vector<double> Deviation;
};

// The grid of order 1 or 2.
const DfaCalibrationGrid& DfaCalibration(int order);

}  // namespace krv
