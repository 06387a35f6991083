#pragma once

#include <span>

#include "core/result.h"

namespace krv {

// Whether `values` could be the quotes of a loaded data set: MinValues to MaxValues - 1 of them,
// each with 0 < v <= 1e15. Values that come from elsewhere than a data file (a caller's array)
// are checked with it before an analysis reads them. The first fault in value order gives the
// loader's message for it (a value that is not a number counts as too large), then too many
// values, then too few.
Status CheckDataSetValues(std::span<const double> values);

}  // namespace krv
