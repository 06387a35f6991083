/*
 * Runs several tests for long memory on one series and collects them as rows under a common
 * verdict rule. The entry point for quotes checks the settings, derives the series and passes it
 * on to the function that does the work. There the optional R/S row comes first, then Lo's test,
 * then two spectral estimates that share one periodogram and one coherence, and last two DFA
 * orders that take a ratio from the local Whittle result. An error or a stop requested through the
 * progress callback ends the run without a table.
 */
#include "core/analysis/long_memory/long_memory_table.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/analysis/long_memory/periodogram.h"
#include "core/analysis/rs_hurst_test.h"
#include "core/random_stream.h"

namespace krv {
namespace {

// The 97.5 % quantile of the standard normal, which leaves 2.5 % in each tail of a 95 % interval.
constexpr double kZ975 = 1.959963984540054;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLevel = 0.05;

LongMemoryVerdict VerdictOf(double pvalue, bool persistent) {
  // A permutation p-value takes discrete values: p <= level is the test of size level.
  if (!(pvalue <= kLevel)) return LongMemoryVerdict::NoEvidence;
  return persistent ? LongMemoryVerdict::LongMemory : LongMemoryVerdict::AntiPersistence;
}

// Equals 2 (1 - Phi(|z|)), but erfc keeps its precision for large |z|, where subtracting from 1
// would cancel to zero. z = 1.96 gives about 0.05.
double NormalTwoSided(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

LongMemoryRow SpectralRow(LongMemoryMethod method, double d, double se, int m) {
  const double z = d / se;
  LongMemoryRow row = MakeHurstRow(method, d + 0.5, d + 0.5 - kZ975 * se, d + 0.5 + kZ975 * se,
                                   z, NormalTwoSided(z));
  row.D = d;
  row.StandardError = se;
  row.Bandwidth = m;
  return row;
}

}  // namespace

std::string_view LongMemoryMethodName(LongMemoryMethod method) {
  switch (method) {
    case LongMemoryMethod::CorrectedRs: return "R/S corrected";
    case LongMemoryMethod::Lo: return "Lo";
    case LongMemoryMethod::Gph: return "GPH";
    case LongMemoryMethod::LocalWhittle: return "local Whittle";
    case LongMemoryMethod::Dfa1: return "DFA-1";
    case LongMemoryMethod::Dfa2: return "DFA-2";
  }
  // Reached for a value outside the enumerators. The switch has no default, so compilers can warn
  // when a new method lacks a case; the key function and the verdict text work the same way.
  return "";
}

std::string_view LongMemoryMethodKey(LongMemoryMethod method) {
  switch (method) {
    case LongMemoryMethod::CorrectedRs: return "rs";
    case LongMemoryMethod::Lo: return "lo";
    case LongMemoryMethod::Gph: return "gph";
    case LongMemoryMethod::LocalWhittle: return "local_whittle";
    case LongMemoryMethod::Dfa1: return "dfa1";
    case LongMemoryMethod::Dfa2: return "dfa2";
  }
  return "";
}

std::string_view LongMemoryVerdictText(LongMemoryVerdict verdict) {
  switch (verdict) {
    case LongMemoryVerdict::NoEvidence: return "no evidence of long memory";
    case LongMemoryVerdict::LongMemory: return "long memory";
    case LongMemoryVerdict::AntiPersistence: return "anti-persistence";
  }
  return "";
}

LongMemoryRow MakeHurstRow(LongMemoryMethod method, double h, double lower, double upper,
                           double statistic, double pvalue) {
  LongMemoryRow row;
  row.Method = method;
  row.H = h;
  row.Lower = lower;
  row.Upper = upper;
  row.Statistic = statistic;
  row.PValue = pvalue;
  // The side is decided by a strict comparison, so a significant result with h exactly 0.5 counts
  // as anti-persistence.
  row.Verdict = VerdictOf(pvalue, h > 0.5);
  return row;
}

// The pointer refers into Rows, so adding rows or destroying the table can invalidate it.
const LongMemoryRow* LongMemoryTable::Find(LongMemoryMethod method) const {
  for (const LongMemoryRow& row : Rows)
    if (row.Method == method) return &row;
  return nullptr;
}

Status CheckLongMemorySettings(const LongMemorySettings& settings) {
  if (settings.Series == Interpretation::Quote)
    return Error{"Long memory is measured on returns, squared or absolute returns."};
  // The negated range test also refuses a NaN exponent.
  if (!(settings.Bandwidth >= kMinBandwidthExponent && settings.Bandwidth <= kMaxBandwidthExponent))
    return Error{"The bandwidth exponent must lie between 0.5 and 0.8."};
  if (settings.Permutations < 19 || settings.Permutations > 100000)
    return Error{"The number of permutations must lie between 19 and 100000."};
  // The upper limit of the lag, n - 1, depends on the series length, which is not known here.
  if (settings.LoLag && *settings.LoLag < 0)
    return Error{"The lag of Lo's modified R/S must not be negative."};
  return Success();
}

std::uint64_t DrawLongMemorySeed() {
  RandomStream& stream = ProgramRandomStream();
  // Drawn in its own statement so that the first draw goes to the high bits; two calls within one
  // expression would have no fixed order. Both draws advance the shared program stream and so
  // shift what its later users get.
  const std::uint64_t high = stream.NextDraw();
  return (high << 31) | stream.NextDraw();
}

Result<LongMemoryTable> ComputeLongMemoryTableOfSeries(std::span<const double> series,
                                                       const LongMemorySettings& settings,
                                                       const Progress& progress) {
  // Checked here as well as in ComputeLongMemoryTable, because callers may enter with a derived
  // series directly.
  if (const Status checked = CheckLongMemorySettings(settings); !checked)
    return Error{checked.error()};
  const int n = static_cast<int>(series.size());
  if (n < kLongMemoryMinimumLength)
    return Error{"Long memory needs a series of at least " +
                 std::to_string(kLongMemoryMinimumLength) + " values."};
  for (double value : series)
    if (!std::isfinite(value)) return Error{"The series holds a value that is not finite."};
  // The corrected R/S row, with its calibration and permutations, is most of the work: its
  // own progress fills the first kRsSteps of the kSteps steps.
  constexpr std::int64_t kRsSteps = 5;
  // After the R/S share, Lo starts at 5, GPH at 6, local Whittle at 7, DFA-1 at 8 and DFA-2 at 9,
  // and 10 marks the end. A new method needs this total raised.
  constexpr std::int64_t kSteps = kRsSteps + 5;
  LongMemoryTable table;
  table.Length = n;

  if (!ReportProgress(progress, 0, kSteps)) return Stopped();
  // Maps the inner count onto steps 0 to 5 by integer division: 120 of 200 gives 3. A total of
  // zero reports step 0 instead of dividing by it. The callback's answer is passed back, so a stop
  // also works inside the R/S row.
  const Progress rsProgress = [&progress](std::int64_t done, std::int64_t total) {
    return ReportProgress(progress, total > 0 ? kRsSteps * done / total : 0, kSteps);
  };
  if (settings.CorrectedRs) {
    Result<CorrectedRsHurst> rs =
        EstimateCorrectedRsHurst(series, settings.Permutations, settings.Seed, rsProgress);
    // The cancelled flag travels with the message so that the caller can tell a stop from a
    // failure.
    if (!rs) return Error{rs.error(), rs.cancelled()};
    table.Rows.push_back(MakeHurstRow(LongMemoryMethod::CorrectedRs, rs->H, rs->Lower,
                                      rs->Upper, rs->Statistic, rs->PValue));
  }

  if (!ReportProgress(progress, kRsSteps, kSteps)) return Stopped();
  Result<LoModifiedRs> lo = ComputeLoModifiedRs(series, settings.LoLag);
  if (!lo) return Error{lo.error()};
  table.Lo = *lo;
  {
    // Filled by hand because Lo's test has no H. MakeHurstRow would compare NaN > 0.5, which is
    // false, and label each significant result anti-persistence; the side comes from F(V) against
    // 1/2 instead.
    LongMemoryRow row;
    row.Method = LongMemoryMethod::Lo;
    row.H = row.Lower = row.Upper = kNaN;
    row.Statistic = lo->V;
    row.PValue = lo->PValue;
    row.Verdict = VerdictOf(lo->PValue, lo->Distribution > 0.5);
    table.Rows.push_back(row);
  }

  if (!ReportProgress(progress, kRsSteps + 1, kSteps)) return Stopped();
  const int m = SpectralBandwidth(n, settings.Bandwidth);
  const std::vector<double> periodogram = Periodogram(series, m);
  const std::vector<double> coherence = VolatilityCoherence(series, m - 1);
  Result<LogPeriodogramEstimate> gph = EstimateLogPeriodogram(periodogram, n, m, coherence);
  if (!gph) return Error{gph.error()};
  table.Gph = std::move(gph).value();
  // Reads from table.Gph because the result object has just been moved from.
  table.Rows.push_back(
      SpectralRow(LongMemoryMethod::Gph, table.Gph.D, table.Gph.StandardError, m));

  if (!ReportProgress(progress, kRsSteps + 2, kSteps)) return Stopped();
  Result<LocalWhittleEstimate> whittle = EstimateLocalWhittle(periodogram, n, coherence);
  if (!whittle) return Error{whittle.error()};
  table.LocalWhittle = *whittle;
  table.Rows.push_back(SpectralRow(LongMemoryMethod::LocalWhittle, whittle->D,
                                   whittle->StandardError, m));

  // Must follow the local Whittle step, whose ratio of robust to finite-sample error is passed to
  // both orders. The ratio is 1 when the coherence adds nothing; errors of 0.06 and 0.05 would
  // give 1.2.
  for (int order = 1; order <= 2; ++order) {
    const std::int64_t step = kRsSteps + 2 + order;
    // Ignores DFA's own counts and repeats the fixed step, 8 or 9, so the display stands still
    // while the caller can still stop the work.
    auto inner = [&](std::int64_t, std::int64_t) { return ReportProgress(progress, step, kSteps); };
    Result<DetrendedFluctuation> dfa = AnalyseDetrendedFluctuation(
        series, order, inner, whittle->StandardError / whittle->FiniteSampleStandardError);
    if (!dfa) return Error{dfa.error(), dfa.cancelled()};
    (order == 1 ? table.Dfa1 : table.Dfa2) = *dfa;
    table.Rows.push_back(MakeHurstRow(order == 1 ? LongMemoryMethod::Dfa1 : LongMemoryMethod::Dfa2,
                                      dfa->H, dfa->Lower, dfa->Upper, dfa->Statistic,
                                      dfa->PValue));
  }
  if (!ReportProgress(progress, kSteps, kSteps)) return Stopped();
  return table;
}

Result<LongMemoryTable> ComputeLongMemoryTable(std::span<const double> quotes,
                                               const LongMemorySettings& settings,
                                               const Progress& progress) {
  // Comes before the derivation so that a refused interpretation or a bad setting costs no work.
  if (const Status checked = CheckLongMemorySettings(settings); !checked)
    return Error{checked.error()};
  const std::vector<double> returns = ComputeReturns(quotes);
  const std::vector<double> series = DeriveSeries(quotes, returns, settings.Series);
  return ComputeLongMemoryTableOfSeries(series, settings, progress);
}

}  // namespace krv
