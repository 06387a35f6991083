#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/models/simulation/garch_model.h"
#include "core/models/simulation/harch_model.h"
#include "core/models/simulation/tarch_model.h"

namespace krv {

// What the simulation windows do with their controls before a generation, shared by the windows
// and korvane-batch: the initial settings, the clean-up of typed numbers, the repair of the HARCH
// range table and the titles of saved series.

// Shown on both charts of a Failed series, and by korvane-batch instead of saving it.
inline constexpr std::string_view kBadParametersMessage = "Bad parameters... (try decrease)";

// "Length of sample": 50 .. MaxSampleLength (simulated_series.h), 4000 at start.
inline constexpr int MinSampleLength = 50;
inline constexpr int DefaultSampleLength = 4000;

// "Model size" of HARCH: 2 .. 16 ranges, 4 at start.
inline constexpr int MinHarchRanges = 2;
inline constexpr int MaxHarchRanges = 16;
inline constexpr int DefaultHarchRanges = 4;

// The text an edit shows after it is left: the absolute value of the number it holds
// (ReadFieldNumber) in the general number format ("-0.3" gives "0.3", "0,2" gives "0.2", text
// that is not a number "0").
std::string AbsoluteNumberText(std::string_view text);
// The same with the sign kept ("-0.5" stays "-0.5").
std::string SignedNumberText(std::string_view text);

// A number as an edit holds it once it has been left: |value| (or value with its sign) rounded
// to the 15 significant digits of the general number format.
double AbsoluteCoefficient(double value);
double SignedCoefficient(double value);

enum class GarchModelType { Arch, Garch };

// The record a generation of the ARCH / GARCH window uses: every coefficient as its absolute
// value, and b1 .. b4 zero when ARCH is chosen. The order is taken as it is.
GarchParams NormaliseGarchParams(const GarchParams& params, GarchModelType type);

// The title line of a saved ARCH / GARCH series: the model's ModelName.
std::string GarchSeriesTitle(GarchModelType type, int order);

// The HARCH range table made consistent, as the window repairs its grid: every From, To and C
// becomes its absolute value, the first From becomes 1, and row by row a To below its From is
// raised to that From and the next From is set to this To plus 1. The result covers the lags
// 1 .. L contiguously.
std::vector<HarchRange> NormaliseHarchRanges(std::vector<HarchRange> ranges);

// The table with `count` rows: rows beyond the old count start at 0, rows beyond `count` are
// dropped, then the table is normalised.
std::vector<HarchRange> ResizeHarchRanges(std::vector<HarchRange> ranges, int count);

// The HARCH window's initial record: c0 = 0.0001 and the ranges [1,1], [2,2], [3,3], [4,4] with
// weight 0 (an empty table of four rows, normalised).
HarchParams DefaultHarchParams();

// "HARCH(L)", L being the To of the last range in the general number format.
std::string HarchSeriesTitle(const HarchParams& params);

// The delay a typed number gives: the integer part of its absolute value (toward zero). Not a
// number gives 0; values beyond the int range saturate, which keeps the high regime throughout.
int TarchDelay(double typed);

// Weights resized to `order` + 1 entries, new entries 0.
std::vector<double> ResizeTarchWeights(std::vector<double> weights, int order);

// "TARCH(m1,m2,m3)" from the three orders.
std::string TarchSeriesTitle(int m1, int m2, int m3);

}  // namespace krv
