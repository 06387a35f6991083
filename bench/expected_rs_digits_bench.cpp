// A kept check, run by hand: E(R/S)_n from the asymptotic expansion (RsAnalysis::
// ExpectedRescaledRange) against the sum of its n - 1 terms (tests/core/rs_reference.h) for
// every n from 10 to 49 999, in the numbers the program prints from it: E(R/S)_n itself,
// log10 E(R/S)_n (the R/S chart and "rs.prn") and E(R/S)_n / sqrt(n) (the V chart), each in the
// general number format of 15 significant digits. Counters: `lengths`, `same_bits` (lengths whose
// two doubles are equal), and per printed number the lengths whose texts differ
// (`printed_ers_differ`, `printed_log_differ`, `printed_v_differ`) and `max_rel_diff`. Both are
// also set beside E(R/S)_n summed with compensation (`expansion_printed_off_compensated`,
// `plain_printed_off_compensated`: the lengths whose printed E(R/S) differs from it), which tells
// which of the two sits nearer the exact value where they differ. The sums take about 2.5e9
// extended-precision terms, split over two threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/analysis/rs_analysis.h"
#include "core/number_format.h"
#include "core/rs_reference.h"

namespace krv {
namespace {

constexpr int kFirst = 10;
constexpr int kLast = 49999;

struct Tally {
  int lengths = 0, sameBits = 0, ers = 0, log = 0, v = 0;
  // Lengths whose printed E(R/S) differs from that of the compensated sum, for the expansion and
  // for the plain sum.
  int expansionOff = 0, plainOff = 0;
  double worst = 0;
};

double CompensatedExpectedRescaledRange(int n) {
  return static_cast<double>(reference::CompensatedExpectedRescaledRange(n));
}

// Lengths first, first + stride, ... up to kLast: interleaved so that two threads share the work.
Tally Check(int first, int stride) {
  Tally tally;
  for (int n = first; n <= kLast; n += stride) {
    const double fast = RsAnalysis::ExpectedRescaledRange(n);
    const double plain = reference::PlainExpectedRescaledRange(n);
    ++tally.lengths;
    tally.sameBits += fast == plain;
    tally.ers += FormatGeneral(fast) != FormatGeneral(plain);
    tally.log += FormatGeneral(std::log10(fast)) != FormatGeneral(std::log10(plain));
    const double root = std::sqrt(static_cast<double>(n));
    tally.v += FormatGeneral(fast / root) != FormatGeneral(plain / root);
    tally.worst = std::max(tally.worst, std::fabs(fast / plain - 1));
    const std::string truth = FormatGeneral(CompensatedExpectedRescaledRange(n));
    tally.expansionOff += FormatGeneral(fast) != truth;
    tally.plainOff += FormatGeneral(plain) != truth;
  }
  return tally;
}

void BM_ExpectedRsPrintedDigits(benchmark::State& state) {
  Tally total;
  for (auto _ : state) {
    Tally other;
    std::thread second([&other] { other = Check(kFirst + 1, 2); });
    total = Check(kFirst, 2);
    second.join();
    total.lengths += other.lengths;
    total.sameBits += other.sameBits;
    total.ers += other.ers;
    total.log += other.log;
    total.v += other.v;
    total.worst = std::max(total.worst, other.worst);
    total.expansionOff += other.expansionOff;
    total.plainOff += other.plainOff;
  }
  state.counters["lengths"] = total.lengths;
  state.counters["same_bits"] = total.sameBits;
  state.counters["printed_ers_differ"] = total.ers;
  state.counters["printed_log_differ"] = total.log;
  state.counters["printed_v_differ"] = total.v;
  state.counters["max_rel_diff"] = total.worst;
  state.counters["expansion_printed_off_compensated"] = total.expansionOff;
  state.counters["plain_printed_off_compensated"] = total.plainOff;
}
BENCHMARK(BM_ExpectedRsPrintedDigits)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace krv
