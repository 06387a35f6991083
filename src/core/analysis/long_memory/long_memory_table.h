#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/analysis/long_memory/detrended_fluctuation.h"
#include "core/analysis/long_memory/local_whittle.h"
#include "core/analysis/long_memory/lo_modified_rs.h"
#include "core/analysis/long_memory/log_periodogram.h"
#include "core/analysis/long_memory/periodogram.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv {

// The methods of the long-memory table, in the order of its rows.
enum class LongMemoryMethod { CorrectedRs, Lo, Gph, LocalWhittle, Dfa1, Dfa2 };

// The row label: "R/S corrected", "Lo", "GPH", "local Whittle", "DFA-1", "DFA-2".
std::string_view LongMemoryMethodName(LongMemoryMethod method);
// The command-line and Python name: "rs", "lo", "gph", "local_whittle", "dfa1", "dfa2".
std::string_view LongMemoryMethodKey(LongMemoryMethod method);

// The plain verdict of a row's test at the 5 % level.
enum class LongMemoryVerdict { NoEvidence, LongMemory, AntiPersistence };
// "no evidence of long memory", "long memory", "anti-persistence".
std::string_view LongMemoryVerdictText(LongMemoryVerdict verdict);

// One row: the estimate of H with its 95 % interval, the test statistic of no long-range
// dependence and its two-sided p-value, and the verdict at 5 %: "long memory" when p < 0.05 and
// the estimate lies on the persistent side (H > 1/2, or for Lo's V above the median of its null
// distribution), "anti-persistence" when p < 0.05 on the other side, else "no evidence of long
// memory". NaN marks a figure the method does not give (Lo's test gives no H). D,
// StandardError and Bandwidth are set for GPH and local Whittle (d = H - 1/2).
struct LongMemoryRow {
  LongMemoryMethod Method = LongMemoryMethod::Lo;
  double H = 0, Lower = 0, Upper = 0;
  double Statistic = 0, PValue = 1;
  std::optional<double> D, StandardError;
  std::optional<int> Bandwidth;
  LongMemoryVerdict Verdict = LongMemoryVerdict::NoEvidence;
};

// The row of an estimate of H with its interval and a test whose statistic is oriented so that
// H > 1/2 is persistence; the verdict follows from `pvalue` and the side of 1/2 that `h` is on.
LongMemoryRow MakeHurstRow(LongMemoryMethod method, double h, double lower, double upper,
                           double statistic, double pvalue);

// The settings of one table.
struct LongMemorySettings {
  Interpretation Series = Interpretation::Return;  // return, squared or absolute return
  double Bandwidth = kDefaultBandwidthExponent;    // alpha of m = floor(n^alpha), 0.5 .. 0.8
  std::optional<int> LoLag;                        // Lo's q; Andrews' automatic lag when absent
  // Whether the table holds the R/S row, whose calibration and shuffles are most of its work.
  bool CorrectedRs = true;
  int Permutations = 199;                          // for the permutation test of the R/S row
  std::uint64_t Seed = 0;                          // of the permutations
};

// The series' table and what its charts draw.
struct LongMemoryTable {
  int Length = 0;                  // n, the length of the derived series
  std::vector<LongMemoryRow> Rows; // R/S corrected, Lo, GPH, local Whittle, DFA-1, DFA-2
  LoModifiedRs Lo;
  LogPeriodogramEstimate Gph;
  LocalWhittleEstimate LocalWhittle;
  DetrendedFluctuation Dfa1, Dfa2;

  // The row of `method`; nullptr when the table holds none.
  const LongMemoryRow* Find(LongMemoryMethod method) const;
};

// The shortest derived series the table accepts (DFA's minimum).
inline constexpr int kLongMemoryMinimumLength = kDfaMinimumLength;

// Checks the settings; the message names the setting at fault.
Status CheckLongMemorySettings(const LongMemorySettings& settings);

// A seed for the permutations drawn from the program stream (two draws).
std::uint64_t DrawLongMemorySeed();

// The table of the series that `interpretation` derives from `quotes` (core interpretation.h:
// returns, squared or absolute returns; the quote interpretation is refused). The R/S row is
// EstimateCorrectedRsHurst (core/analysis/rs_hurst_test.h) with Permutations and Seed; the other
// rows are deterministic. `progress` is called with (step, 10): steps 0 to 5 through the R/S
// row's calibration and permutations, then before each method and inside DFA, and may stop the
// computation
// (core/progress.h). A series shorter than kLongMemoryMinimumLength, or one without variance,
// gives an error.
Result<LongMemoryTable> ComputeLongMemoryTable(std::span<const double> quotes,
                                               const LongMemorySettings& settings,
                                               const Progress& progress);

// The same for a series already derived.
Result<LongMemoryTable> ComputeLongMemoryTableOfSeries(std::span<const double> series,
                                                       const LongMemorySettings& settings,
                                                       const Progress& progress);

}  // namespace krv
