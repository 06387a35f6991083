#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv {

// The messages of a data set on which no R/S analysis can be made.
namespace rs_messages {
// No length in the scanned range has at least three divisors in [10, length/2]: 20 to 48 quotes.
inline constexpr std::string_view kTooShort =
    "Data set too short for RS analysis (at least 49 values are needed)...";
// Every usable subperiod length has R/S = 0: the analysed returns are constant.
inline constexpr std::string_view kNoPositiveRs =
    "RS analysis impossible: no subperiod length has a positive R/S (constant returns)...";
}  // namespace rs_messages

// One row of the segment table: the range text "c_s..c_e", the least-squares slope of
// log10 (R/S)_n against log10 n over the segment's candidates (H empirical), the slope of the chord
// of log10 E(R/S)_n between the segment's ends (H theoretical), their difference, and "!" when
// |difference| > sqrt(1/N) (otherwise empty).
struct RsSegmentRow {
  std::string Flag;
  std::string Range;
  double HEmpirical = 0;
  double HTheoretical = 0;
  double Difference = 0;
};

// Everything an R/S analysis has computed, as the window, its charts and its exports read it.
// The per-length tables are indexed by the subperiod length n and hold N entries (n = 0 .. N-1);
// entries below 10 are not used and hold 0.
struct RsResults {
  int QuoteCount = 0;      // Q, the number of quotes of the data set
  int AnalysedLength = 0;  // N, the "optimal length of set": the last N returns are analysed

  std::vector<double> RS;     // average rescaled range (R/S)_n, -1 where n is not usable
  std::vector<double> ERS;    // expected rescaled range E(R/S)_n of an independent series
  std::vector<double> V;      // V statistic (R/S)_n / sqrt(n), 0 where RS[n] is -1
  std::vector<double> RATIO;  // (R/S)_n / E(R/S)_n, 0 where RS[n] is -1
  std::vector<double> HE;     // H empirical of the segment holding n (0 above the last candidate)
  std::vector<double> HT;     // H theoretical of the segment holding n (0 outside the segments)
  std::vector<double> DIFF;   // HE[n] - HT[n]

  std::vector<int> Candidates;          // c_0 < ... < c_M: every n in [10, N) with RS[n] > 0
  std::vector<int> Boundaries;          // c_0, then the last candidate of every segment
  std::vector<RsSegmentRow> Segments;  // one row per segment, left to right
  bool Calculated = false;              // true once the statistics have been computed

  // sqrt(1/N): the tolerance of the difference and the half width of the H plot's band.
  double SqrtInverseLength() const;
};

// The range of the "Move" up-down: the candidate indices the last-added breakpoint may take.
struct RsMoveRange {
  int Minimum = 0;
  int Maximum = 0;
  int Position = 0;
};

// Rescaled-range (R/S) analysis of a series of quotes with a piecewise Hurst exponent.
//
// Set up once with the quotes (PrepareSeries), which chooses the analysed length N near the
// number of returns with many divisors; ComputeStatistics then fills the per-length tables and
// fits the segments. The user splits the candidate lengths into segments with breakpoints
// (AddPoint, RemovePoint, MoveBreakpoint), and every change refits at once.
//
// Costs: the set-up takes O(N log N); the statistics O(N) for E(R/S) (an asymptotic expansion,
// a dozen terms per length) and, for R/S, O(N) for each divisor of N (at most 100 subperiods
// each): O(N d) for d divisors, d growing slower than any power of N. Both are split over the
// cores; a refit takes O(N).
class RsAnalysis {
 public:
  static constexpr int kFirstLength = 10;  // the shortest subperiod length analysed

  // From the quotes (each positive) forms the simple returns r_i = (x_{i+1} - x_i) / x_i,
  // chooses N with FindOptimalLength and keeps the last N returns as the analysed series.
  // Returns N. Fails with rs_messages::kTooShort when no length qualifies (fewer than 49 quotes)
  // and with rs_messages::kNoPositiveRs when no subperiod length has a positive R/S; a failure
  // leaves the object as it was. `progress` is called once per length scanned by
  // FindOptimalLength with (lengths scanned, lengths to scan); when it returns false PrepareSeries
  // returns Stopped() (core/progress.h).
  Result<int> PrepareSeries(std::span<const double> values, const Progress& progress = {});

  // As PrepareSeries, on the squared or absolute returns (formed in extended precision) when
  // `interpretation` asks for them; Quote and Return both analyse the returns.
  Result<int> PrepareSeries(std::span<const double> values, Interpretation interpretation,
                            const Progress& progress = {});

  // As PrepareSeries, on a derived series already formed (returns, squared or absolute returns
  // of size + 1 quotes): N = FindOptimalLength(size + 1) and the last N values are analysed.
  Result<int> PrepareDerivedSeries(std::span<const double> series, const Progress& progress = {});

  // The analysed series w_1 .. w_N in double precision (empty before the set-up).
  std::vector<double> AnalysedSeries() const;

  // The analysed length for Q quotes: scanning i from Q - 1 down to ceil(0.98 Q - 20), the first
  // length, then any with more than two divisors more than the best so far, counting divisors
  // j with 10 <= j <= i/2. 0 when no length qualifies (Q <= 48).
  static int FindOptimalLength(int quoteCount);

  // The number of divisors j of `length` with 10 <= j <= length/2, the score of a length in
  // FindOptimalLength. O(sqrt(length)).
  static int DivisorCount(int length);

  // (R/S)_n of the analysed series: the mean over the first min(N/n, 100) subperiods of length n
  // of range(cumulative deviations from the mean) / standard deviation (divisor n - 1; a zero
  // deviation counts as 0.0001). -1 when n < 2, n does not divide N or N/n < 2. The subperiods
  // are summed in extended precision, or in double precision for N above 49 998 when no return
  // exceeds 1e100 in magnitude.
  double RescaledRange(int n) const;

  // E(R/S)_n = ((n - 0.5)/n) * sqrt(2n / (pi (n-1)^2)) * sum_{i=1}^{n-1} sqrt((n-i)/i), n >= 2;
  // 0 for n < 2. Relative accuracy better than 1e-15 for every n.
  static double ExpectedRescaledRange(int n);

  // Fills RS, ERS and V for n = 10 .. N-1, then runs FitSegments. Fails without changing
  // anything when the series has not been prepared or no length has a positive R/S. The tables
  // are computed on every core; once computed they are kept, and a repeated call only refits.
  // `progress` is called after each length n with (n - 9, N - 10); for N above 49 998 it is
  // called instead while the tables are computed, with (done, N - 10), done rising with the work
  // to N - 10. When it returns false the statistics return Stopped() (core/progress.h) and
  // nothing changes.
  Status ComputeStatistics(const Progress& progress = {});

  // Recomputes the candidates, the segment fits, HE, HT, DIFF, RATIO, the boundaries and the
  // segment table from RS, ERS and the points, and marks the analysis calculated. The first fit
  // appends the last candidate c_M as the last point. Does nothing before ComputeStatistics.
  void FitSegments();

  // "+": when a candidate lies strictly between the last two points, inserts the one just after
  // the last breakpoint (or after c_0's index 0) before the last point; the up-down then ranges
  // from its index to index(c_M) - 1 and sits at its minimum. Refits. False when nothing changed.
  bool AddPoint();
  // "-": removes the last-added breakpoint when there is one; the up-down then ranges between
  // the neighbours of the breakpoint that is last-added now. Refits. False when nothing changed.
  bool RemovePoint();
  // Move: puts the last-added breakpoint on the candidate with index `position`, clamped to the
  // up-down's range (the up-down does not wrap). Refits. False when there is no breakpoint.
  bool MoveBreakpoint(int position);
  // Places the breakpoints at the lengths given, in ascending order, as the window's user does:
  // "+" inserts a breakpoint after the last one and Move carries it to the wanted candidate. Each
  // must be a candidate strictly between c_0 and c_M, all different; otherwise the error says which
  // is not, and the breakpoints placed before it stay. Call after ComputeStatistics.
  Status SetBreakpoints(std::span<const int> lengths);

  const RsResults& Results() const { return results_; }
  // p_0 = 10 < p_1 < ... < p_{K-1}; after the first fit p_{K-1} = c_M.
  const std::vector<int>& Points() const { return points_; }
  // Meaningful while a breakpoint exists (more than two points).
  const RsMoveRange& MoveRange() const { return moveRange_; }
  // The index of `length` in the candidate list, -1 when it is not a candidate.
  int CandidateIndex(int length) const;

 private:
  // The index used for a point: p_0 counts as index 0 whether or not it is a candidate.
  int PointIndex(std::size_t pointPosition) const;

  // RS, ERS and V of the analysed series for n = 0 .. N-1, split over the cores.
  struct Tables {
    std::vector<double> RS, ERS, V;
    bool AnyPositive = false;  // some RS[n] > 0
  };
  // Nothing when `poll`, asked with the share of the calling thread's work done, returns false.
  std::optional<Tables> ComputeTables(const std::function<bool(double share)>& poll) const;

  // FindOptimalLength, reporting each scanned length to `progress`; nothing when stopped.
  static std::optional<int> ScanOptimalLength(int quoteCount, const Progress& progress);

  // The rest of the set-up once the analysed series is formed: fails without positive R/S.
  Result<int> AdoptSeries(RsAnalysis& prepared, int quoteCount, int length);

  // w_1 .. w_N, the last N returns, in extended precision: a jump from 1e-300 to 1e15 gives a
  // return beyond the double range.
  std::vector<long double> series_;
  // The same returns in double precision, in place of series_, for N above 49 998 when every
  // |return| is at most 1e100: summed in the processor's double unit, which is three times as
  // fast, at a relative rounding error of 1e-15 or so in (R/S)_n.
  std::vector<double> compact_;
  std::vector<int> candidateIndex_;  // by length, -1 for a length that is not a candidate
  std::vector<int> points_{kFirstLength};
  RsMoveRange moveRange_;
  RsResults results_;
};

}  // namespace krv
