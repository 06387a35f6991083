// Writes the calibration table of the DFA interval (src/core/analysis/long_memory/
// dfa_calibration.cpp): the mean and standard deviation of the DFA slope of order 1 and 2 over
// `replications` series of fractional Gaussian noise (Davies-Harte, tests/core/fractional_noise.h)
// for n = 2^7 .. 2^16 and H = 0.05 .. 0.95 by 0.05. Seeds are fixed per cell, so the table
// reproduces. Usage: dfa_calibration OUTPUT.cpp [replications] [threads]
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/analysis/long_memory/detrended_fluctuation.h"
#include "core/fractional_noise.h"

// Threads draw jobs from one shared counter and add slopes to sums of their own; once all have
// joined, the sums are merged and printed as C++ source.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dfa_calibration OUTPUT.cpp [replications] [threads]\n");
    return 2;
  }
  const int replications = argc > 2 ? std::atoi(argv[2]) : 600;
  const int threads = argc > 3 ? std::atoi(argv[3]) : 6;
  std::vector<int> logLengths;
  for (int e = 7; e <= 16; ++e) logLengths.push_back(e);
  std::vector<double> hursts;
  for (int k = 1; k <= 19; ++k) hursts.push_back(0.05 * k);
  // Cells run through every H of one length before the next length: 10 lengths times 19 values of
  // H give 190 cells, and cell 20 is length index 1 (2^8) with H index 1 (0.10).
  const std::size_t cells = logLengths.size() * hursts.size();
  // sums[order][cell]: sum and sum of squares of the slope.
  std::vector<double> sum[2], squares[2];
  for (int o = 0; o < 2; ++o) sum[o].assign(cells, 0), squares[o].assign(cells, 0);
  std::atomic<std::size_t> next{0};
  const std::size_t jobs = cells * replications;
  // Each thread's array holds four blocks of `cells` values: slopes of order 1, their squares,
  // slopes of order 2, their squares. No two threads write to the same array, so the additions
  // need no lock.
  std::vector<std::vector<double>> partial(threads, std::vector<double>(4 * cells, 0));
  auto work = [&](int id) {
    std::vector<double>& mine = partial[id];
    for (;;) {
      // The atomic increment gives each job number to exactly one thread.
      const std::size_t job = next.fetch_add(1);
      if (job >= jobs) return;
      // Large series first keeps the threads busy to the end.
      const std::size_t cell = cells - 1 - job / replications;
      const int replication = static_cast<int>(job % replications);
      // With 600 replications, job 0 falls in cell 189: 189 / 19 = 9 selects 2^16 and 189 % 19 =
      // 18 selects H = 0.95. Job 600 moves on to cell 188, H = 0.90.
      const std::size_t n = std::size_t(1) << logLengths[cell / hursts.size()];
      const double h = hursts[cell % hursts.size()];
      // The seed depends on the cell and replication alone, so a series is the same whichever
      // thread draws it.
      const std::vector<double> noise = krv::test::FractionalGaussianNoise(
          n, h, 0x5eed0000ull + cell * 100003ull + static_cast<std::uint64_t>(replication));
      for (int order = 1; order <= 2; ++order) {
        const auto fit = krv::FitDetrendedFluctuation(noise, order);
        if (!fit) std::abort();
        // For order 2 the slope goes to 380 + cell and its square to 570 + cell.
        mine[(order - 1) * 2 * cells + cell] += fit->Slope;
        mine[(order - 1) * 2 * cells + cells + cell] += fit->Slope * fit->Slope;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int id = 0; id < threads; ++id) pool.emplace_back(work, id);
  // The partial sums may be read only after every thread has ended.
  for (std::thread& t : pool) t.join();
  for (const auto& mine : partial)
    for (int o = 0; o < 2; ++o)
      for (std::size_t c = 0; c < cells; ++c) {
        sum[o][c] += mine[o * 2 * cells + c];
        squares[o][c] += mine[o * 2 * cells + cells + c];
      }

  // Opened after all fits, so a run that aborts in one leaves an existing table untouched.
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out,
               "// The calibration of the DFA slope over fractional Gaussian noise, written by\n"
               "// bench/dfa_calibration.cpp with %d series per cell (see detrended_fluctuation.h).\n"
               "#include \"core/analysis/long_memory/dfa_calibration.h\"\n\nnamespace krv {\n\n"
               "const DfaCalibrationGrid& DfaCalibration(int order) {\n",
               replications);
  for (int o = 0; o < 2; ++o) {
    std::fprintf(out, "  static const DfaCalibrationGrid order%d{\n      {", o + 1);
    for (std::size_t i = 0; i < logLengths.size(); ++i)
      std::fprintf(out, "%s%d", i ? ", " : "", logLengths[i]);
    std::fprintf(out, "},\n      {");
    for (std::size_t j = 0; j < hursts.size(); ++j)
      std::fprintf(out, "%s%.2f", j ? ", " : "", hursts[j]);
    // The first part writes the means, the second the standard deviations; each begins by closing
    // the list before it.
    for (int part = 0; part < 2; ++part) {
      std::fprintf(out, "},\n      {");
      for (std::size_t c = 0; c < cells; ++c) {
        const double mean = sum[o][c] / replications;
        const double variance =
            (squares[o][c] - replications * mean * mean) / (replications - 1);
        // Rounding can leave a tiny negative variance, whose square root would be NaN, hence the
        // floor at 0.
        const double value = part == 0 ? mean : std::sqrt(std::max(variance, 0.0));
        // A new row starts at every 19th value, so each row holds one length.
        std::fprintf(out, "%s%s%.6f", c ? "," : "", c % hursts.size() == 0 && c ? "\n       " : " ",
                     value);
      }
    }
    std::fprintf(out, "}};\n");
  }
  std::fprintf(out, "  return order == 1 ? order1 : order2;\n}\n\n}  // namespace krv\n");
  std::fclose(out);
  return 0;
}
