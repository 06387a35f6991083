#include "core/analysis/rs_hurst_test.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>

#include <kissfft.hh>

#include "core/analysis/rs_analysis.h"
#include "core/parallel_parts.h"
#include "core/random_stream.h"

namespace krv {

namespace {

// The cost of one series value of one shuffled or simulated series (drawn, then summed into the
// R/S of every length) in elementary operations (see parallel_parts.h), estimated.
constexpr double kOperationsPerSeriesValue = 20;

// The calibration grid of the corrected estimate: H_j = 0.05 + 0.1 j.
constexpr int kGridPoints = 10;
constexpr double kGridFirst = 0.05;
constexpr double kGridStep = 0.1;
constexpr double kNormalQuantile = 1.959963984540054;  // 97.5 % point of the standard normal

// Tags that keep the generators of the shuffles and of the calibration apart.
constexpr std::uint64_t kShuffleTag = 1;
constexpr std::uint64_t kCalibrationTag = 2;

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// SplitMix64: the state advances by the golden-ratio increment, each output is the mixed state.
class LocalGenerator {
 public:
  LocalGenerator(std::uint64_t seed, std::uint64_t tag, std::uint64_t index)
      : state_(Mix(seed ^ Mix((tag << 40) + index + 1))) {}
  std::uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    return Mix(state_);
  }
  // Uniform over 0 .. range - 1 by the multiply-shift of Lemire ("Fast random integer generation
  // in an interval", 2019) without its rejection step: the bias is below range / 2^64.
  std::size_t Below(std::size_t range) {
    __extension__ using Wide = unsigned __int128;
    return static_cast<std::size_t>((static_cast<Wide>(Next()) * range) >> 64);
  }
  // Uniform on (0, 1), never 0.
  double Open() { return (static_cast<double>(Next() >> 11) + 0.5) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

// The R/S table of a series of N values at a fixed list of subperiod lengths, in double
// precision: log10 (R/S)_n, NaN where (R/S)_n is not positive.
class RsTable {
 public:
  RsTable(int length, std::vector<int> lengths) : length_(length), lengths_(std::move(lengths)) {
    for (int n : lengths_) logLength_.push_back(std::log10(static_cast<double>(n)));
  }

  const std::vector<int>& Lengths() const { return lengths_; }

  void LogRescaledRanges(const double* w, std::vector<double>& out) const {
    out.resize(lengths_.size());
    for (std::size_t i = 0; i < lengths_.size(); ++i) {
      const double rs = RescaledRange(w, lengths_[i]);
      out[i] = rs > 0 ? std::log10(rs) : std::numeric_limits<double>::quiet_NaN();
    }
  }

  // Least-squares slope of log10 (R/S)_n on log10 n over the lengths first .. last (indices),
  // leaving out NaN; 0 when fewer than two points remain.
  double Slope(const std::vector<double>& logRs, std::size_t first, std::size_t last) const {
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (std::size_t i = first; i <= last; ++i) {
      if (std::isnan(logRs[i])) continue;
      const long double x = logLength_[i];
      sx += x;
      sy += logRs[i];
      sxx += x * x;
      sxy += x * logRs[i];
      ++count;
    }
    if (count < 2) return 0;
    const long double denominator = sxx - sx * sx / count;
    if (!(denominator > 0)) return 0;
    return static_cast<double>((sxy - sx * sy / count) / denominator);
  }

  // The mean over the first min(N/n, 100) subperiods of range / deviation (divisor n - 1, a zero
  // deviation counting as 0.0001), as RsAnalysis::RescaledRange.
  double RescaledRange(const double* w, int n) const {
    const int subperiods = std::min(length_ / n, 100);
    double total = 0;
    for (int k = 0; k < subperiods; ++k) total += SubperiodRatio(w + static_cast<std::size_t>(k) * n, n);
    return total / subperiods;
  }

 private:
  static double SubperiodRatio(const double* w, int n) {
    double sum = 0;
    for (int t = 0; t < n; ++t) sum += w[t];
    const double mean = sum / n;
    double squares = 0, cumulative = 0, highest = 0, lowest = 0;
    // The cumulative deviations end at 0, so starting both extremes at 0 changes nothing.
    for (int t = 0; t < n; ++t) {
      const double deviation = w[t] - mean;
      squares += deviation * deviation;
      cumulative += deviation;
      highest = std::max(highest, cumulative);
      lowest = std::min(lowest, cumulative);
    }
    double deviation = std::sqrt(squares / (n - 1));
    if (deviation == 0) deviation = 0.0001;
    return (highest - lowest) / deviation;
  }

  int length_;
  std::vector<int> lengths_;
  std::vector<double> logLength_;
};

// Every divisor n of `length` in [10, length/2].
std::vector<int> SubperiodLengths(int length) {
  std::vector<int> lengths;
  for (int n = RsAnalysis::kFirstLength; n <= length / 2; ++n)
    if (length % n == 0) lengths.push_back(n);
  return lengths;
}

struct Segment {
  std::size_t First = 0, Last = 0;  // candidate indices
};

Status CheckPermutations(int permutations) {
  if (permutations < 1 || permutations > kMaximumPermutations)
    return Error{"The permutation count must be between 1 and " +
                 std::to_string(kMaximumPermutations) + " (" + std::to_string(permutations) +
                 " given)."};
  return Success();
}

Status CheckFinite(std::span<const double> series) {
  for (double v : series)
    if (!std::isfinite(v)) return Error{"The series holds a value that is not a finite number."};
  return Success();
}

// How many parts `work` (series values times repetitions) is split into.
int PartsFor(double work, int repetitions) {
  return PartsForWork(kOperationsPerSeriesValue * work, repetitions);
}

// Runs task(index, part) for index = 0 .. count - 1 over `parts` parts, each part taking the
// next index left. The calling thread reports (offset, total) before any task, part 0 reports
// (offset + done, total) after each of its tasks, and the calling thread once more when all
// have ended; when the callback asks to stop, no further task starts and false is returned.
template <class Task>
bool RunIndexed(int count, int parts, const Progress& progress, std::int64_t offset,
                std::int64_t total, const Task& task) {
  if (!ReportProgress(progress, offset, total)) return false;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::atomic<bool> stop{false};
  RunParts(parts, [&](int part) {
    while (!stop.load(std::memory_order_relaxed)) {
      const int index = next.fetch_add(1);
      if (index >= count) break;
      task(index, part);
      const int finished = done.fetch_add(1) + 1;
      if (part == 0 && !ReportProgress(progress, offset + finished, total)) stop = true;
    }
  });
  // The workers may have taken every task before the calling thread's first one ended.
  if (!stop.load() && !ReportProgress(progress, offset + done.load(), total)) stop = true;
  return !stop.load();
}

// Counts, per segment, the shuffles whose slope is at most / at least the observed one, and
// turns them into two-sided p-values.
Result<std::vector<double>> PermutationPValues(std::span<const double> series, const RsTable& table,
                                               const std::vector<Segment>& segments,
                                               const std::vector<double>& observed,
                                               int permutations, std::uint64_t seed,
                                               const Progress& progress, std::int64_t offset,
                                               std::int64_t total) {
  const std::size_t length = series.size();
  const int parts =
      PartsFor(static_cast<double>(length) * permutations, permutations);
  std::vector<std::vector<int>> below(parts, std::vector<int>(segments.size(), 0));
  std::vector<std::vector<int>> above(parts, std::vector<int>(segments.size(), 0));
  std::vector<std::vector<double>> buffers(parts), logs(parts);
  const bool finished = RunIndexed(
      permutations, parts, progress, offset, total, [&](int b, int part) {
        std::vector<double>& w = buffers[part];
        w.assign(series.begin(), series.end());
        LocalGenerator generator(seed, kShuffleTag, static_cast<std::uint64_t>(b));
        for (std::size_t i = length - 1; i > 0; --i) std::swap(w[i], w[generator.Below(i + 1)]);
        table.LogRescaledRanges(w.data(), logs[part]);
        for (std::size_t s = 0; s < segments.size(); ++s) {
          const double slope = table.Slope(logs[part], segments[s].First, segments[s].Last);
          if (slope <= observed[s]) ++below[part][s];
          if (slope >= observed[s]) ++above[part][s];
        }
      });
  if (!finished) return Stopped();
  std::vector<double> pvalues(segments.size(), 1.0);
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (segments[s].First == segments[s].Last) continue;
    long long low = 0, high = 0;
    for (int part = 0; part < parts; ++part) {
      low += below[part][s];
      high += above[part][s];
    }
    const double shuffles = permutations + 1.0;
    pvalues[s] = std::min(1.0, 2 * std::min((1 + low) / shuffles, (1 + high) / shuffles));
  }
  return pvalues;
}

// The lengths with a positive (R/S)_n in `series` and their log10 (R/S)_n.
struct ObservedTable {
  std::vector<int> Candidates;
  std::vector<double> LogRs;
};

ObservedTable Observe(std::span<const double> series) {
  const int length = static_cast<int>(series.size());
  const RsTable all(length, SubperiodLengths(length));
  std::vector<double> logs;
  all.LogRescaledRanges(series.data(), logs);
  ObservedTable observed;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    if (std::isnan(logs[i])) continue;
    observed.Candidates.push_back(all.Lengths()[i]);
    observed.LogRs.push_back(logs[i]);
  }
  return observed;
}

// The H at which the piecewise-linear function through (H_j, values[j]) reaches `target`: the
// first crossing, or a linear extrapolation of the end segment on the side the target lies.
double SolveOnGrid(const std::vector<double>& values, double target) {
  const auto at = [](std::size_t j) { return kGridFirst + kGridStep * static_cast<double>(j); };
  for (std::size_t j = 0; j + 1 < values.size(); ++j) {
    const double low = values[j], high = values[j + 1];
    if (high > low && target >= low && target <= high)
      return at(j) + kGridStep * (target - low) / (high - low);
  }
  const std::size_t j = target < values.front() ? 0 : values.size() - 2;
  const double rise = values[j + 1] - values[j];
  if (!(rise > 0)) return target < values.front() ? at(0) : at(values.size() - 1);
  return at(j) + kGridStep * (target - values[j]) / rise;
}

}  // namespace

std::uint64_t DrawTestSeed() {
  RandomStream& stream = ProgramRandomStream();
  const std::uint64_t high = stream.NextDraw();
  return (high << 31) | stream.NextDraw();
}

Result<std::vector<double>> ComputeRsSegmentPValues(std::span<const double> series,
                                                    std::span<const int> boundaries,
                                                    int permutations, std::uint64_t seed,
                                                    const Progress& progress) {
  if (Status checked = CheckPermutations(permutations); !checked) return Error{checked.error()};
  if (Status checked = CheckFinite(series); !checked) return Error{checked.error()};
  const ObservedTable observedTable = Observe(series);
  if (observedTable.Candidates.empty()) return Error{std::string(rs_messages::kNoPositiveRs)};
  const std::vector<int>& candidates = observedTable.Candidates;
  std::vector<std::size_t> indices;
  for (int boundary : boundaries) {
    const auto found = std::lower_bound(candidates.begin(), candidates.end(), boundary);
    if (found == candidates.end() || *found != boundary ||
        (!indices.empty() && static_cast<std::size_t>(found - candidates.begin()) < indices.back()))
      return Error{"Segment boundary " + std::to_string(boundary) +
                   " is not a rising candidate length of the R/S table."};
    indices.push_back(static_cast<std::size_t>(found - candidates.begin()));
  }
  if (indices.size() < 2) return Error{"At least two segment boundaries are needed."};
  const RsTable table(static_cast<int>(series.size()), candidates);
  std::vector<Segment> segments;
  std::vector<double> observed;
  for (std::size_t s = 0; s + 1 < indices.size(); ++s) {
    segments.push_back({indices[s], indices[s + 1]});
    observed.push_back(table.Slope(observedTable.LogRs, indices[s], indices[s + 1]));
  }
  return PermutationPValues(series, table, segments, observed, permutations, seed, progress, 0,
                            permutations);
}

Result<CorrectedRsHurst> EstimateCorrectedRsHurst(std::span<const double> series,
                                                  int permutations, std::uint64_t seed,
                                                  const Progress& progress) {
  if (Status checked = CheckPermutations(permutations); !checked) return Error{checked.error()};
  if (Status checked = CheckFinite(series); !checked) return Error{checked.error()};
  const int length = RsAnalysis::FindOptimalLength(static_cast<int>(series.size()) + 1);
  if (length == 0) return Error{std::string(rs_messages::kTooShort)};
  const std::span<const double> analysed = series.subspan(series.size() - length);
  const ObservedTable observedTable = Observe(analysed);
  if (observedTable.Candidates.empty()) return Error{std::string(rs_messages::kNoPositiveRs)};
  const RsTable table(length, observedTable.Candidates);
  const std::size_t last = observedTable.Candidates.size() - 1;
  const double raw = table.Slope(observedTable.LogRs, 0, last);

  // Calibration: pairs of fGn series (the real and imaginary parts of one circulant-embedding
  // draw) at every grid H, from the same normal draws.
  const std::size_t embedding = 2 * static_cast<std::size_t>(length);
  std::vector<std::vector<double>> scales(kGridPoints, std::vector<double>(embedding));
  {
    const kissfft<double> fft(embedding, false);
    std::vector<std::complex<double>> row(embedding), eigen(embedding);
    for (int j = 0; j < kGridPoints; ++j) {
      const double twiceH = 2 * (kGridFirst + kGridStep * j);
      const auto covariance = [twiceH](double k) {
        return 0.5 * (std::pow(std::fabs(k + 1), twiceH) - 2 * std::pow(std::fabs(k), twiceH) +
                      std::pow(std::fabs(k - 1), twiceH));
      };
      for (std::size_t i = 0; i < embedding; ++i)
        row[i] = covariance(i <= static_cast<std::size_t>(length) ? double(i)
                                                                  : double(embedding - i));
      fft.transform(row.data(), eigen.data());
      for (std::size_t i = 0; i < embedding; ++i)
        scales[j][i] = std::sqrt(std::max(eigen[i].real(), 0.0) / double(embedding));
    }
  }
  constexpr int kPairs = kCalibrationReplicates / 2;
  const std::int64_t total = kPairs + permutations;
  const int parts = PartsFor(static_cast<double>(length) * kCalibrationReplicates * kGridPoints,
                             kPairs);
  std::vector<std::vector<double>> slopes(kGridPoints,
                                          std::vector<double>(kCalibrationReplicates));
  std::vector<kissfft<double>> plans;
  plans.reserve(parts);
  for (int part = 0; part < parts; ++part) plans.emplace_back(embedding, false);
  std::vector<std::vector<std::complex<double>>> normals(parts), weighted(parts), paths(parts);
  std::vector<std::vector<double>> realParts(parts), imaginaryParts(parts), logs(parts);
  const bool calibrated = RunIndexed(kPairs, parts, progress, 0, total, [&](int pair, int part) {
    LocalGenerator generator(seed, kCalibrationTag, static_cast<std::uint64_t>(pair));
    std::vector<std::complex<double>>& z = normals[part];
    z.resize(embedding);
    for (std::complex<double>& value : z) {
      const double radius = std::sqrt(-2 * std::log(generator.Open()));
      const double angle = 2 * std::numbers::pi * generator.Open();
      value = {radius * std::cos(angle), radius * std::sin(angle)};
    }
    weighted[part].resize(embedding);
    paths[part].resize(embedding);
    realParts[part].resize(length);
    imaginaryParts[part].resize(length);
    for (int j = 0; j < kGridPoints; ++j) {
      for (std::size_t i = 0; i < embedding; ++i) weighted[part][i] = scales[j][i] * z[i];
      plans[part].transform(weighted[part].data(), paths[part].data());
      for (int i = 0; i < length; ++i) {
        realParts[part][i] = paths[part][i].real();
        imaginaryParts[part][i] = paths[part][i].imag();
      }
      table.LogRescaledRanges(realParts[part].data(), logs[part]);
      slopes[j][2 * pair] = table.Slope(logs[part], 0, last);
      table.LogRescaledRanges(imaginaryParts[part].data(), logs[part]);
      slopes[j][2 * pair + 1] = table.Slope(logs[part], 0, last);
    }
  });
  if (!calibrated) return Stopped();

  std::vector<double> lowerEdge(kGridPoints), middle(kGridPoints), upperEdge(kGridPoints);
  for (int j = 0; j < kGridPoints; ++j) {
    double sum = 0;
    for (double s : slopes[j]) sum += s;
    const double mean = sum / kCalibrationReplicates;
    double squares = 0;
    for (double s : slopes[j]) squares += (s - mean) * (s - mean);
    const double deviation = std::sqrt(squares / (kCalibrationReplicates - 1));
    middle[j] = mean;
    lowerEdge[j] = mean - kNormalQuantile * deviation;
    upperEdge[j] = mean + kNormalQuantile * deviation;
  }
  CorrectedRsHurst estimate;
  estimate.H = SolveOnGrid(middle, raw);
  estimate.Lower = SolveOnGrid(upperEdge, raw);
  estimate.Upper = SolveOnGrid(lowerEdge, raw);
  estimate.Statistic = estimate.H - 0.5;

  const std::vector<Segment> whole{{0, last}};
  const Result<std::vector<double>> pvalues = PermutationPValues(
      analysed, table, whole, {raw}, permutations, seed, progress, kPairs, total);
  if (!pvalues) return Error{pvalues.error(), pvalues.cancelled()};
  estimate.PValue = pvalues->front();
  return estimate;
}

}  // namespace krv
