#include "core/analysis/rs_analysis.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <limits>

#include "core/analysis/interpretation.h"
#include "core/parallel_parts.h"

namespace krv {

namespace {

// pi as the E(R/S) factor takes it, to double precision; and pi to extended precision, the
// integral pi/2 that the expansion of the sum of square roots starts from (the sum itself knows
// nothing of the factor's rounded pi).
constexpr long double kPi = 3.141592653589793L;
constexpr long double kExactPi = 3.14159265358979323846264338327950288L;

// Below this length E(R/S) sums its terms directly; above it the asymptotic expansion is exact
// to far better than double precision (its error at n = 32 is below 1e-19 relative).
constexpr int kDirectSumLimit = 32;

// The cost of the tables in elementary operations (see parallel_parts.h), measured on one
// thread: per return that enters an R/S value, and per length of E(R/S).
constexpr double kOperationsPerRsReturn = 4;
constexpr double kOperationsPerExpectedValue = 40;
// Up to this analysed length "Calculate" reports its progress length by length.
constexpr int kLongestReportedByLength = 49998;

// Coefficients C_j of the expansion
//   S(n) = sum_{i=1}^{n-1} sqrt((n-i)/i) ~ n pi/2 + sum_j C_j n^(1/2 - j).
// S(n) is n times the midpoint-free Riemann sum of f(x) = x^(-1/2) (1-x)^(1/2) on (0, 1), whose
// integral is pi/2. By the generalised Euler-Maclaurin formula for algebraic end-point
// singularities (I. Navot, "A further extension of the Euler-Maclaurin summation formula", 1962),
// each term a_k x^(k-1/2) of f's expansion at 0 contributes a_k zeta(1/2-k) n^(1/2-k), and each
// term b_k (1-x)^(k+1/2) at 1 contributes b_k zeta(-1/2-k) n^(-1/2-k). Both meet at the same
// powers, so C_j = (a_j + b_{j-1}) zeta(1/2 - j) with a_j = (-1)^j binom(1/2, j) and
// b_j = binom(2j, j) / 4^j. Values computed to 25 digits with arbitrary-precision zeta.
constexpr long double kExpansion[] = {
    -1.460354508809586812889499L,     -0.1039431124886772830086534L,
    -0.00955695070868738848107862L,   0.002661540243078228294487052L,
    0.001214339037045157176161821L,   -0.0007608404788070216102497194L,
    -0.0006026433619108602366845022L, 0.0005753727763971272936345111L,
    0.000641976002492749506828352L,   -0.0008190441829128179263459878L,
    -0.001175617089086523704201438L,  0.001874645106563193145199914L,
};

long double ExpectedRangeSum(int n) {
  if (n < kDirectSumLimit) {
    long double sum = 0;
    for (int i = 1; i <= n - 1; ++i)
      sum += std::sqrt(static_cast<long double>(n - i) / static_cast<long double>(i));
    return sum;
  }
  const long double length = n;
  const long double inverse = 1.0L / length;
  long double power = std::sqrt(length);  // n^(1/2 - j), starting at j = 0
  long double sum = 0;
  for (long double coefficient : kExpansion) {
    sum += coefficient * power;
    power *= inverse;
  }
  return length * kExactPi / 2 + sum;
}

// How many of the divisors j and length / j (j at most the square root of `length`) count as
// subperiod lengths: those in [10, length/2], a square root once.
int CountedOfDivisorPair(int length, int j) {
  const int partner = length / j;
  const int half = length / 2;
  int counted = 0;
  if (j >= RsAnalysis::kFirstLength && j <= half) ++counted;
  if (partner != j && partner >= RsAnalysis::kFirstLength && partner <= half) ++counted;
  return counted;
}

// Least-squares slope of y on x over the points; 0 when it is undefined (fewer than two distinct
// x values), so that a degenerate segment never writes NaN.
double LeastSquaresSlope(std::span<const double> x, std::span<const double> y) {
  long double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += static_cast<long double>(x[i]) * x[i];
    sxy += static_cast<long double>(x[i]) * y[i];
  }
  const long double count = static_cast<long double>(x.size());
  const long double denominator = sxx - sx * sx / count;
  if (x.size() < 2 || !(denominator > 0)) return 0;
  return static_cast<double>((sxy - sx * sy / count) / denominator);
}

// GCC turns the extremes' tests below into conditional moves, which chain every step to the
// previous extreme. A new extreme of a cumulative sum is rare after the first few steps, so a
// predicted branch is faster: about a fifth of the subperiod ratios' time on the x87 unit.
#if defined(__GNUC__) && !defined(__clang__)
#define KRV_KEEP_BRANCHES __attribute__((optimize("no-if-conversion", "no-if-conversion2")))
#else
#define KRV_KEEP_BRANCHES
#endif

// range(cumulative deviations from the mean) / standard deviation (divisor n - 1; a zero
// deviation counts as 0.0001) of the subperiod w[0 .. n-1] whose elements sum to `sum`.
KRV_KEEP_BRANCHES long double SubperiodRatio(const long double* w, int n, long double sum) {
  const long double mean = sum / n;
  long double squares = 0, cumulative = 0;
  constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
  long double highest = -kInfinity, lowest = kInfinity;
  for (int t = 0; t < n; ++t) {
    const long double deviation = w[t] - mean;
    squares += deviation * deviation;
    cumulative += deviation;
    if (cumulative > highest) [[unlikely]] highest = cumulative;
    if (cumulative < lowest) [[unlikely]] lowest = cumulative;
  }
  long double deviation = std::sqrt(squares / (n - 1));
  if (deviation == 0) deviation = 0.0001L;
  return (highest - lowest) / deviation;
}

// Above this analysed length the subperiods are summed in double precision when every return
// allows it (CompactSeries): the extended-precision sums take the x87 unit, a third as fast.
constexpr int kLongestExtendedSeries = 49998;
// The largest return the double-precision sums take: the squares of deviations of a subperiod
// stay far inside the double range.
constexpr long double kLargestCompactReturn = 1e100L;

// SubperiodRatio in double precision for two subperiods w and v of length n at once, whose
// sums are sumW and sumV: the two chains of additions run side by side.
struct RatioPair {
  double First, Second;
};
KRV_KEEP_BRANCHES RatioPair CompactSubperiodRatios(const double* w, const double* v, int n,
                                                   double sumW, double sumV) {
  const double meanW = sumW / n, meanV = sumV / n;
  double squaresW = 0, cumulativeW = 0, squaresV = 0, cumulativeV = 0;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double highestW = -kInfinity, lowestW = kInfinity, highestV = -kInfinity, lowestV = kInfinity;
  for (int t = 0; t < n; ++t) {
    const double deviationW = w[t] - meanW;
    const double deviationV = v[t] - meanV;
    squaresW += deviationW * deviationW;
    squaresV += deviationV * deviationV;
    cumulativeW += deviationW;
    cumulativeV += deviationV;
    if (cumulativeW > highestW) [[unlikely]] highestW = cumulativeW;
    if (cumulativeW < lowestW) [[unlikely]] lowestW = cumulativeW;
    if (cumulativeV > highestV) [[unlikely]] highestV = cumulativeV;
    if (cumulativeV < lowestV) [[unlikely]] lowestV = cumulativeV;
  }
  double deviationW = std::sqrt(squaresW / (n - 1));
  if (deviationW == 0) deviationW = 0.0001;
  double deviationV = std::sqrt(squaresV / (n - 1));
  if (deviationV == 0) deviationV = 0.0001;
  return {(highestW - lowestW) / deviationW, (highestV - lowestV) / deviationV};
}

// (R/S)_n from the double-precision series: the subperiods two at a time, the last one, when
// their count is odd, paired with itself.
double CompactRescaledRange(const std::vector<double>& series, int n) {
  const int length = static_cast<int>(series.size());
  const int subperiods = std::min(length / n, 100);
  long double total = 0;
  for (int k = 0; k < subperiods; k += 2) {
    const double* w = series.data() + static_cast<std::size_t>(k) * n;
    const double* v = k + 1 < subperiods ? w + n : w;
    double sumW = 0, sumV = 0;
    for (int t = 0; t < n; ++t) {
      sumW += w[t];
      sumV += v[t];
    }
    const RatioPair ratios = CompactSubperiodRatios(w, v, n, sumW, sumV);
    total += ratios.First;
    if (k + 1 < subperiods) total += ratios.Second;
  }
  return static_cast<double>(total / subperiods);
}

}  // namespace

double RsResults::SqrtInverseLength() const {
  return AnalysedLength > 0 ? std::sqrt(1.0 / AnalysedLength) : 0.0;
}

int RsAnalysis::DivisorCount(int length) {
  // Divisors come in pairs (j, length/j) with j at most the square root.
  int count = 0;
  for (int j = 1; j * j <= length; ++j) {
    if (length % j == 0) count += CountedOfDivisorPair(length, j);
  }
  return count;
}

int RsAnalysis::FindOptimalLength(int quoteCount) { return *ScanOptimalLength(quoteCount, {}); }

std::optional<int> RsAnalysis::ScanOptimalLength(int quoteCount, const Progress& progress) {
  // The lower bound 0.98 Q - 20 = (49 Q - 1000) / 50, rounded up in integers so that a bound
  // that is a whole number (Q = 1000 gives 960) is scanned exactly.
  const long long numerator = 49LL * quoteCount - 1000;
  const long long lowest = numerator >= 0 ? (numerator + 49) / 50 : -((-numerator) / 50);
  const int first = std::max<long long>(lowest, 1);
  const int last = quoteCount - 1;
  // The divisor counts of the whole window at once: each j up to the square root of the largest
  // length visits its multiples i in the window and counts the pair j, i/j as DivisorCount does
  // for one length.
  std::vector<int> counts(static_cast<std::size_t>(std::max(last - first + 1, 0)), 0);
  for (int j = 1; j <= last / j; ++j) {
    for (int i = std::max(j * j, (first + j - 1) / j * j); i <= last; i += j)
      counts[static_cast<std::size_t>(i - first)] += CountedOfDivisorPair(i, j);
  }
  int bestCount = 0;
  int bestLength = 0;
  for (int i = last; i >= first; --i) {
    if (!ReportProgress(progress, quoteCount - i, quoteCount - first)) return std::nullopt;
    const int count = counts[static_cast<std::size_t>(i - first)];
    if (count > bestCount + 2) {
      bestCount = count;
      bestLength = i;
    }
  }
  return bestLength;
}

Result<int> RsAnalysis::PrepareSeries(std::span<const double> values, const Progress& progress) {
  return PrepareSeries(values, Interpretation::Return, progress);
}

Result<int> RsAnalysis::PrepareSeries(std::span<const double> values,
                                      Interpretation interpretation, const Progress& progress) {
  const int quoteCount = static_cast<int>(values.size());
  const std::optional<int> scanned = ScanOptimalLength(quoteCount, progress);
  if (!scanned) return Stopped();
  const int length = *scanned;
  if (length == 0) return Error{std::string(rs_messages::kTooShort)};

  // The returns are kept in extended precision: a jump from 1e-300 to 1e15 gives a return far
  // beyond the double range, which the range and deviation sums still handle.
  RsAnalysis prepared;
  prepared.series_.resize(length);
  const int offset = quoteCount - 1 - length;  // w_1 = r_{Q-N}, zero-based return index
  for (int j = 0; j < length; ++j)
    prepared.series_[j] = InterpretReturn(
        SimpleReturn<long double>(values[offset + j], values[offset + j + 1]), interpretation);
  return AdoptSeries(prepared, quoteCount, length);
}

Result<int> RsAnalysis::PrepareDerivedSeries(std::span<const double> series,
                                             const Progress& progress) {
  const int quoteCount = static_cast<int>(series.size()) + 1;
  const std::optional<int> scanned = ScanOptimalLength(quoteCount, progress);
  if (!scanned) return Stopped();
  const int length = *scanned;
  if (length == 0) return Error{std::string(rs_messages::kTooShort)};
  RsAnalysis prepared;
  prepared.series_.assign(series.end() - length, series.end());
  return AdoptSeries(prepared, quoteCount, length);
}

std::vector<double> RsAnalysis::AnalysedSeries() const {
  // A long series is kept in double precision alone (compact_), a shorter one in extended.
  if (!compact_.empty()) return compact_;
  return std::vector<double>(series_.begin(), series_.end());
}

Result<int> RsAnalysis::AdoptSeries(RsAnalysis& prepared, int quoteCount, int length) {
  prepared.results_.QuoteCount = quoteCount;
  prepared.results_.AnalysedLength = length;
  if (length > kLongestExtendedSeries &&
      std::all_of(prepared.series_.begin(), prepared.series_.end(),
                  [](long double w) { return std::fabs(w) <= kLargestCompactReturn; })) {
    prepared.compact_.assign(prepared.series_.begin(), prepared.series_.end());
    prepared.series_ = {};
  }

  bool anyPositive = false;
  for (int n = kFirstLength; n <= length / 2 && !anyPositive; ++n)
    anyPositive = length % n == 0 && prepared.RescaledRange(n) > 0;
  if (!anyPositive) return Error{std::string(rs_messages::kNoPositiveRs)};

  *this = std::move(prepared);
  return length;
}

double RsAnalysis::RescaledRange(int n) const {
  const int length = results_.AnalysedLength;
  if (n < 2 || length % n != 0 || length / n < 2) return -1;
  if (!compact_.empty()) return CompactRescaledRange(compact_, n);
  const int subperiods = std::min(length / n, 100);
  // The sums of two subperiods at a time: independent chains the processor runs side by side.
  long double total = 0;
  int k = 0;
  for (; k + 1 < subperiods; k += 2) {
    const long double* w = series_.data() + static_cast<std::size_t>(k) * n;
    const long double* v = w + n;
    long double sumW = 0, sumV = 0;
    for (int t = 0; t < n; ++t) {
      sumW += w[t];
      sumV += v[t];
    }
    total += SubperiodRatio(w, n, sumW);
    total += SubperiodRatio(v, n, sumV);
  }
  if (k < subperiods) {
    const long double* w = series_.data() + static_cast<std::size_t>(k) * n;
    long double sum = 0;
    for (int t = 0; t < n; ++t) sum += w[t];
    total += SubperiodRatio(w, n, sum);
  }
  return static_cast<double>(total / subperiods);
}

double RsAnalysis::ExpectedRescaledRange(int n) {
  if (n < 2) return 0;
  const long double length = n;
  const long double factor =
      ((length - 0.5L) / length) * std::sqrt(2 * length / (kPi * (length - 1) * (length - 1)));
  return static_cast<double>(factor * ExpectedRangeSum(n));
}

std::optional<RsAnalysis::Tables> RsAnalysis::ComputeTables(
    const std::function<bool(double share)>& poll) const {
  const int length = results_.AnalysedLength;
  Tables tables;
  tables.RS.assign(static_cast<std::size_t>(length), 0.0);
  tables.ERS.assign(static_cast<std::size_t>(length), 0.0);
  tables.V.assign(static_cast<std::size_t>(length), 0.0);

  // R/S is computed only for the divisors of N, each over min(N/n, 100) n returns; E(R/S) for
  // every length. Both are cut into runs of about equal work, as many as the work pays for; each
  // value is the same bits whichever thread computes it.
  std::vector<int> divisors;
  for (int n = kFirstLength; n < length; ++n)
    if (length % n == 0) divisors.push_back(n);
  const auto work = [&](std::size_t i) {
    const int n = divisors[i];
    return static_cast<double>(std::min(length / n, 100)) * n;
  };
  double returns = 0;
  for (std::size_t i = 0; i < divisors.size(); ++i) returns += work(i);
  const int threads = PartsForWork(
      kOperationsPerRsReturn * returns + kOperationsPerExpectedValue * length, length);
  const int parts = PartsToCut(threads, length);
  const std::vector<std::size_t> divisorBounds = SplitByWeight(0, divisors.size(), parts, work);
  const std::vector<std::size_t> lengthBounds = SplitByWeight(
      kFirstLength, static_cast<std::size_t>(length), parts, [](std::size_t) { return 1.0; });
  // The calling thread's part asks `poll` after each of its divisors and every kLengthsPerPoll
  // of its lengths, with the share of its work done; the other parts read its answer.
  constexpr std::size_t kLengthsPerPoll = 4096;
  std::atomic<bool> stopped = false;
  RunParts(parts, [&](int part) {
    const auto p = static_cast<std::size_t>(part);
    double done = 0, own = 0;
    for (std::size_t i = divisorBounds[p]; i < divisorBounds[p + 1]; ++i) own += work(i);
    own += static_cast<double>(lengthBounds[p + 1] - lengthBounds[p]);
    const auto goOn = [&] {
      if (part == 0 && !stopped.load(std::memory_order_relaxed) && !poll(done / own))
        stopped = true;
      return !stopped.load(std::memory_order_relaxed);
    };
    for (std::size_t i = divisorBounds[p]; i < divisorBounds[p + 1]; ++i) {
      if (!goOn()) return;
      tables.RS[static_cast<std::size_t>(divisors[i])] = RescaledRange(divisors[i]);
      done += work(i);
    }
    for (std::size_t n = lengthBounds[p]; n < lengthBounds[p + 1]; ++n) {
      if ((n - lengthBounds[p]) % kLengthsPerPoll == 0 && !goOn()) return;
      tables.ERS[n] = ExpectedRescaledRange(static_cast<int>(n));
      done += 1;
    }
  }, threads);
  if (stopped) return std::nullopt;
  for (int n = kFirstLength; n < length; ++n) {
    // RescaledRange is -1 for every length that does not divide N.
    if (length % n != 0) tables.RS[n] = -1.0;
    const double rs = tables.RS[n];
    tables.V[n] = rs != -1 ? rs / std::sqrt(static_cast<double>(n)) : 0.0;
    tables.AnyPositive = tables.AnyPositive || rs > 0;
  }
  return tables;
}

Status RsAnalysis::ComputeStatistics(const Progress& progress) {
  const int length = results_.AnalysedLength;
  if (length == 0) return Error{std::string(rs_messages::kTooShort)};
  // The tables depend on the analysed series alone, so a repeated "Calculate" keeps them and
  // only refits; the progress is reported length by length all the same.
  const int total = length - kFirstLength;
  // A long series is reported while its tables are computed, by the share of the work done; a
  // shorter one length by length once they are done (they take milliseconds).
  const bool reportWhileComputing = length > kLongestReportedByLength;
  const auto poll = [&](double share) {
    return !reportWhileComputing ||
           ReportProgress(progress, static_cast<std::int64_t>(share * total), total);
  };
  std::optional<Tables> tables;
  if (!results_.Calculated) {
    tables = ComputeTables(poll);
    if (!tables) return Stopped();
  }
  if (reportWhileComputing) {
    if (!ReportProgress(progress, total, total)) return Stopped();
  } else {
    for (int n = kFirstLength; n < length; ++n) {
      if (!ReportProgress(progress, n - kFirstLength + 1, total)) return Stopped();
    }
  }
  if (tables) {
    if (!tables->AnyPositive) return Error{std::string(rs_messages::kNoPositiveRs)};
    results_.RS = std::move(tables->RS);
    results_.ERS = std::move(tables->ERS);
    results_.V = std::move(tables->V);
  }
  results_.Calculated = true;  // the tables are complete; FitSegments may run
  FitSegments();
  return Success();
}

int RsAnalysis::CandidateIndex(int length) const {
  if (length < 0 || length >= static_cast<int>(candidateIndex_.size())) return -1;
  return candidateIndex_[length];
}

int RsAnalysis::PointIndex(std::size_t pointPosition) const {
  return pointPosition == 0 ? 0 : CandidateIndex(points_[pointPosition]);
}

void RsAnalysis::FitSegments() {
  if (!results_.Calculated) return;
  RsResults& r = results_;
  const int length = r.AnalysedLength;

  r.Candidates.clear();
  candidateIndex_.assign(length, -1);
  std::vector<double> logLength, logRs;
  for (int n = kFirstLength; n < length; ++n) {
    if (!(r.RS[n] > 0)) continue;
    candidateIndex_[n] = static_cast<int>(r.Candidates.size());
    r.Candidates.push_back(n);
    logLength.push_back(std::log10(static_cast<double>(n)));
    logRs.push_back(std::log10(r.RS[n]));
  }
  assert(!r.Candidates.empty());
  const int last = static_cast<int>(r.Candidates.size()) - 1;
  if (points_.size() == 1) points_.push_back(r.Candidates[last]);

  r.HE.assign(length, 0.0);
  r.HT.assign(length, 0.0);
  r.DIFF.assign(length, 0.0);
  r.RATIO.assign(length, 0.0);
  r.Segments.clear();
  r.Boundaries.assign(1, r.Candidates[0]);
  const double tolerance = r.SqrtInverseLength();
  int start = 0;
  for (std::size_t p = 1; p < points_.size(); ++p) {
    const int end = CandidateIndex(points_[p]);
    assert(end >= start);
    const int from = r.Candidates[start];
    const int to = r.Candidates[end];
    const std::size_t count = static_cast<std::size_t>(end - start + 1);
    const double empirical = LeastSquaresSlope(std::span(logLength).subspan(start, count),
                                               std::span(logRs).subspan(start, count));
    // The chord of log10 E(R/S) between the ends; a one-candidate segment has none (0).
    const double theoretical = end > start ? (std::log10(r.ERS[to]) - std::log10(r.ERS[from])) /
                                                 (logLength[end] - logLength[start])
                                           : 0.0;
    for (int n = from; n <= to; ++n) {
      r.HE[n] = empirical;
      r.HT[n] = theoretical;
    }
    const double difference = empirical - theoretical;
    r.Segments.push_back({std::fabs(difference) > tolerance ? "!" : "",
                          std::to_string(from) + ".." + std::to_string(to), empirical, theoretical,
                          difference});
    r.Boundaries.push_back(to);
    start = end;
    if (end == last) break;
  }
  for (int n = kFirstLength; n <= r.Candidates[0]; ++n) r.HE[n] = r.Segments.front().HEmpirical;
  for (int n = kFirstLength; n < length; ++n) {
    r.DIFF[n] = r.HE[n] - r.HT[n];
    r.RATIO[n] = r.RS[n] != -1 ? r.RS[n] / r.ERS[n] : 0.0;
  }
}

bool RsAnalysis::AddPoint() {
  if (!results_.Calculated) return false;
  const std::size_t count = points_.size();
  const int lastIndex = PointIndex(count - 1);
  const int previousIndex = PointIndex(count - 2);
  if (lastIndex - previousIndex <= 1) return false;
  const int inserted = previousIndex + 1;
  points_.insert(points_.end() - 1, results_.Candidates[inserted]);
  moveRange_ = {inserted, lastIndex - 1, inserted};
  FitSegments();
  return true;
}

bool RsAnalysis::RemovePoint() {
  if (!results_.Calculated || points_.size() <= 2) return false;
  points_.erase(points_.end() - 2);
  const std::size_t count = points_.size();
  if (count > 2)
    moveRange_ = {PointIndex(count - 3) + 1, PointIndex(count - 1) - 1, PointIndex(count - 2)};
  FitSegments();
  return true;
}

bool RsAnalysis::MoveBreakpoint(int position) {
  if (!results_.Calculated || points_.size() <= 2) return false;
  position = std::clamp(position, moveRange_.Minimum, moveRange_.Maximum);
  moveRange_.Position = position;
  points_[points_.size() - 2] = results_.Candidates[position];
  FitSegments();
  return true;
}

Status RsAnalysis::SetBreakpoints(std::span<const int> lengths) {
  const std::vector<int>& candidates = results_.Candidates;
  for (int length : lengths) {
    const int index = CandidateIndex(length);
    if (index < 1 || index >= static_cast<int>(candidates.size()) - 1)
      return Error{"breakpoint " + std::to_string(length) +
                   " is not a candidate length between the first and the last"};
    if (points_.size() > 2 && length <= points_[points_.size() - 2])
      return Error{"breakpoint " + std::to_string(length) + " given twice"};
    if (!AddPoint() || !MoveBreakpoint(index) || points_[points_.size() - 2] != length)
      return Error{"breakpoint " + std::to_string(length) + " cannot be placed"};
  }
  return Success();
}

}  // namespace krv
