#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/data/series_pairing.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv {

// Which correlation array is shown: the autocorrelation of data set 1 ("1 -> 1"), data set 1 now
// against data set 2 k steps earlier ("2 -> 1"), data set 2 now against data set 1 k steps
// earlier ("1 -> 2"), or the autocorrelation of data set 2 ("2 -> 2"). The values are the item
// indices of the window's "Between..." group.
enum class CorrelationChoice { OneToOne = 0, TwoToOne = 1, OneToTwo = 2, TwoToTwo = 3 };

// The command-line names "1-1", "2-1", "1-2", "2-2"; nothing for other text.
std::optional<CorrelationChoice> ParseCorrelationChoice(std::string_view name);

// Sample auto- and lagged cross-correlations of one or two series of quotes, as functions of the
// lag. Each series is interpreted on its own (quote, return, squared or absolute return; only
// the elements x[1] .. x[n-1] take part, so under "quote" the first quote does not). The
// autocorrelations use the whole of each series. The cross-correlations use the pairs of
// elements that PairSeries (series_pairing.h) gives: the elements of the rows paired there, the
// first row of either series left out, as it has no element. Element t of the paired series x'
// and y' (t = 1 .. m-1) thus belongs to one date (or one position) in both sets, and a return is
// always the return from its own series' previous quote, so a date missing from one set loses
// one pair and shifts nothing. By position m = min(N1, N2) and the pairs are x[t], y[t],
// t = 1 .. m-1; by date m - 1 is the number of pairs. With N1 and N2 the counts of quotes
// (N2 = 0 without data set 2, when m = N1):
//   rho11[k] = sum_{t=k+1}^{N1-1} (x[t] - mu1)(x[t-k] - mu1) / S1,  k = 0 .. N1/2 - 1,
//   rho21[k] = sum_{t=k+1}^{m-1} (x'[t] - mux)(y'[t-k] - muy) / sqrt(Sx Sy),  k = 0 .. m/2 - 1,
//   rho12[k] = sum_{t=k+1}^{m-1} (y'[t] - muy)(x'[t-k] - mux) / sqrt(Sy Sx),  k = 0 .. m/2 - 1,
//   rho22[k] as rho11 for y, mu2, S2 and N2,
// where mu1, S1 are the mean and the sum of squared deviations of x[1 .. N1-1], and mux, muy,
// Sx, Sy those of the paired x'[1 .. m-1] and y'[1 .. m-1]; a lag k is k pairs back. The
// numerator at lag k has L - 1 - k terms, the denominator always covers the whole series, so
// rho11[0] = rho22[0] = 1. A series without variance (all its elements equal) has correlations
// of 0 at every lag, for every array it takes part in.
//
// The four arrays are computed together through Fourier transforms, O(n log n) instead of the
// O(n^2) of summing each lag; the absolute error of a correlation stays near 1e-15. Lag 0 is
// summed directly.
class CorrelationAnalysis {
 public:
  // Copies the quotes of data set 1 and of data set 2 (empty when it is not loaded) and
  // interprets them with the current interpretation (squared return until Interpret is called).
  // The correlations are then not computed. A data set of fewer than two quotes, or with a quote
  // CheckQuotes refuses, gives an error and leaves the analysis as it was. `calendar1` and
  // `calendar2`, the dates (and times) of the quotes, decide the pairing through PairSeries; two
  // empty calendars pair by position. Fewer than one pair of elements (fewer than two common
  // dates) is an error naming the pairing.
  Status SetupData(std::span<const double> quotes1, std::span<const double> quotes2,
                   QuoteCalendar calendar1 = {}, QuoteCalendar calendar2 = {});

  // Re-reads both series under `interpretation`; the correlations are then not computed.
  void Interpret(Interpretation interpretation);

  // Fills rho11 and, with data set 2, rho21, rho12 and rho22, and sets Computed. The
  // autocorrelations and the lagged correlations are computed side by side on two cores; the
  // arrays of an interpretation are kept, so computing it again (after a change of
  // interpretation and back) only reports the progress. `progress` is
  // called with (p, PassCount()) as pass p + 1 starts and with (PassCount(), PassCount()) at the
  // end; a dialog shows PassMessage(p + 1). When it returns false the computation returns
  // Stopped() (core/progress.h) and the previous arrays and Computed stay. (The transforms serve
  // several passes at once, so a pass may take no time of its own.)
  Status ComputeCorrelations(const Progress& progress);

  // 1 without data set 2, else 4.
  int PassCount() const { return HasSecond() ? 4 : 1; }
  // The progress message of pass 1 .. PassCount(): "Autocorrelation is calculating..." without
  // data set 2, otherwise "Pass 1/4...", "Pass 2/4...", "Pass 3/4...", "Pass 4/4...".
  std::string PassMessage(int pass) const;

  // Asks for a choice. Without data set 2 every choice falls back to "1 -> 1". Returns whether the
  // shown choice changed.
  bool SetChoice(CorrelationChoice choice);

  // Whether the arrays of `interpretation` are kept, so that computing them takes no time.
  bool Keeps(Interpretation interpretation) const { return kept_.contains(interpretation); }

  CorrelationChoice Choice() const { return choice_; }
  Interpretation DataInterpretation() const { return interpretation_; }
  bool Computed() const { return computed_; }
  int N1() const { return static_cast<int>(quotes1_.size()); }
  int N2() const { return static_cast<int>(quotes2_.size()); }
  bool HasSecond() const { return !quotes2_.empty(); }
  // m: one more than the number of paired elements (min(N1, N2) by position), or N1 without
  // data set 2.
  int CommonLength() const;
  // How the two series were paired; by position with no rows without data set 2.
  const SeriesPairing& Pairing() const { return pairing_; }

  // The number of lags of a choice's array (N1/2, m/2, m/2, N2/2), the largest number of lags
  // the chart can show. 0 for a choice that needs data set 2 when there is none.
  int LagCount(CorrelationChoice choice) const;
  // The half-width h of the 95 % band: 1.96 / sqrt(N1), 1.96 / sqrt(m), 1.96 / sqrt(m),
  // 1.96 / sqrt(N2). 0 for a choice that needs data set 2 when there is none.
  double BandHalfWidth(CorrelationChoice choice) const;
  // The heteroskedasticity-robust half-widths of a choice's band, LagCount(choice) values
  // (ComputeRobustCorrelationBand over the series the choice correlates: x or y for the
  // autocorrelations, the paired x' now and y' earlier for "2 -> 1", y' now and x' earlier for
  // "1 -> 2"). Empty for a choice that needs data set 2 when there is none.
  std::vector<double> RobustBandHalfWidths(CorrelationChoice choice) const;
  // A choice's array, LagCount(choice) values; empty before ComputeCorrelations.
  std::span<const double> Correlations(CorrelationChoice choice) const;

 private:
  struct CorrelationArrays {
    std::vector<double> rho11, rho21, rho12, rho22;
  };
  // rho11 and rho22 (passes 1 and 4), and rho21 and rho12 (passes 2 and 3) of the current
  // interpretation; the two write different arrays and may run side by side.
  void ComputeAutocorrelations(CorrelationArrays& out) const;
  void ComputeLaggedCorrelations(CorrelationArrays& out) const;
  // All four arrays at once, for data sets of equal length.
  void ComputeAllCorrelations(CorrelationArrays& out) const;

  std::vector<double> quotes1_, quotes2_;
  std::vector<double> x_, y_;  // the interpreted series x[1 ..] and y[1 ..], scaled
  SeriesPairing pairing_;
  // The element indices of x_ and y_ paired: pairs of rows, the first row of either left out.
  std::vector<int> pairedElements1_, pairedElements2_;
  std::vector<double> pairedX_, pairedY_;  // x'[1 .. m-1] and y'[1 .. m-1]
  Interpretation interpretation_ = Interpretation::SquaredReturn;
  CorrelationChoice choice_ = CorrelationChoice::OneToOne;
  bool computed_ = false;
  std::vector<double> rho11_, rho21_, rho12_, rho22_;
  // The arrays of every interpretation computed since SetupData.
  std::map<Interpretation, CorrelationArrays> kept_;
};

}  // namespace krv
