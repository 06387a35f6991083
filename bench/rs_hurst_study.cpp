// Seeded study of the calibrated R/S statistics.
//
//   rs_hurst_study size [series]      share of segment p-values below 5 % on i.i.d. normal and
//                                     GARCH(1,1) returns (c0 1e-5, c1 .08, b1 .90) at 1 000,
//                                     10 000 and 49 999 quotes: one segment over the whole range,
//                                     and three segments split at the candidates nearest 100 and
//                                     1 000 (rejection of any of them counted per segment)
//   rs_hurst_study hurst [series]     bias, standard deviation and 95 % coverage of the corrected
//                                     R/S H on fractional Gaussian noise, H = .3 .5 .7 .9,
//                                     N = 10 000 (and 49 999 quotes for the bias)
//   rs_hurst_study band [series]      share of GARCH lags 1-20 outside the i.i.d. and the
//                                     heteroskedasticity-robust 95 % autocorrelation bands
//
// Every series has its own seed (its number), so a row reproduces. The shuffles of one series
// already use every core.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/analysis/correlation_analysis.h"
#include "core/analysis/rs_analysis.h"
#include "core/analysis/rs_hurst_test.h"
#include "core/fractional_noise.h"

namespace {

std::vector<double> NormalReturns(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> normal;
  std::vector<double> r(count);
  for (double& v : r) v = 0.01 * normal(generator);
  return r;
}

std::vector<double> GarchReturns(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> normal;
  const double c0 = 1e-5, c1 = 0.08, b1 = 0.90;
  double variance = c0 / (1 - c1 - b1), previous = 0;
  std::vector<double> r(count + 500);
  for (double& v : r) {
    variance = c0 + c1 * previous * previous + b1 * variance;
    v = std::sqrt(variance) * normal(generator);
    previous = v;
  }
  return {r.end() - static_cast<long>(count), r.end()};
}

// Segment boundaries: the whole range, or split at the candidates nearest 100 and 1 000.
std::vector<int> Boundaries(const std::vector<double>& analysed, bool split) {
  krv::RsAnalysis analysis;
  std::vector<double> quotes{100.0};
  for (double r : analysed) quotes.push_back(quotes.back() * (1 + r));
  (void)analysis.PrepareSeries(quotes);
  (void)analysis.ComputeStatistics();
  const std::vector<int>& c = analysis.Results().Candidates;
  if (!split) return {c.front(), c.back()};
  std::vector<int> b{c.front()};
  for (int target : {100, 1000}) {
    int best = -1;
    for (int n : c)
      if (best < 0 || std::abs(n - target) < std::abs(best - target)) best = n;
    if (best > b.back() && best < c.back()) b.push_back(best);
  }
  b.push_back(c.back());
  return b;
}

void Size(int series) {
  // Rejection at 5 %: p <= 0.05. With 199 shuffles a p-value is a multiple of 0.01, so p < 0.05
  // would be a test at 4 %; both are printed.
  std::printf("| model | quotes | series | one segment: p <= 5 %% (p < 5 %%) | split: segments |"
              " split: p <= 5 %% (p < 5 %%) |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const char* model : {"normal", "garch"}) {
    for (int quotes : {1000, 10000, 49999}) {
      const int length = krv::RsAnalysis::FindOptimalLength(quotes);
      int whole = 0, splitRejections = 0, splitSegments = 0, wholeBelow = 0, splitBelow = 0;
      for (int k = 0; k < series; ++k) {
        const std::uint64_t seed = 1000003ULL * quotes + k + (model[0] == 'g' ? 1ULL << 40 : 0);
        const std::vector<double> r = model[0] == 'g' ? GarchReturns(quotes - 1, seed)
                                                      : NormalReturns(quotes - 1, seed);
        const std::vector<double> analysed(r.end() - length, r.end());
        for (bool split : {false, true}) {
          const std::vector<int> b = Boundaries(analysed, split);
          const auto p = krv::ComputeRsSegmentPValues(analysed, b, krv::kDefaultPermutations,
                                                      seed, {});
          for (double v : p.value()) {
            // A p-value of 199 shuffles is k / 100 up to rounding: compare with a margin.
            const bool atFive = v <= 0.05 + 1e-9, belowFive = v < 0.05 - 1e-9;
            if (split) {
              ++splitSegments;
              splitRejections += atFive;
              splitBelow += belowFive;
            } else {
              whole += atFive;
              wholeBelow += belowFive;
            }
          }
        }
      }
      std::printf("| %s | %d | %d | %.1f %% (%.1f %%) | %d | %.1f %% (%.1f %%) |\n", model, quotes,
                  series, 100.0 * whole / series, 100.0 * wholeBelow / series, splitSegments,
                  100.0 * splitRejections / splitSegments, 100.0 * splitBelow / splitSegments);
      std::fflush(stdout);
    }
  }
}

void Hurst(int series) {
  std::printf("| H | quotes | series | mean H | bias | sd | coverage | mean width | p < 5 %% |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (int quotes : {10000, 49999}) {
    for (double h : {0.3, 0.5, 0.7, 0.9}) {
      double sum = 0, squares = 0, width = 0;
      int covered = 0, rejected = 0;
      const int count = quotes > 10000 ? series / 4 : series;
      for (int k = 0; k < count; ++k) {
        const std::uint64_t seed = 7919ULL * quotes + k + static_cast<std::uint64_t>(h * 1e6);
        const std::vector<double> x = krv::test::FractionalGaussianNoise(quotes - 1, h, seed);
        const auto e = krv::EstimateCorrectedRsHurst(x, 99, seed, {}).value();
        sum += e.H;
        squares += (e.H - h) * (e.H - h);
        covered += e.Lower <= h && h <= e.Upper;
        width += e.Upper - e.Lower;
        rejected += e.PValue < 0.05;
      }
      const double mean = sum / count;
      std::printf("| %.1f | %d | %d | %.4f | %+.4f | %.4f | %.1f %% | %.4f | %.1f %% |\n", h, quotes,
                  count, mean, mean - h, std::sqrt(squares / count - (mean - h) * (mean - h)),
                  100.0 * covered / count, width / count, 100.0 * rejected / count);
      std::fflush(stdout);
    }
  }
}

void Band(int series) {
  std::printf("| quotes | series | correlations | outside i.i.d. band | outside robust band |\n");
  std::printf("|---|---|---|---|---|\n");
  for (int quotes : {1000, 10000, 49999}) {
    int iid = 0, robust = 0, total = 0;
    for (int k = 0; k < series; ++k) {
      const std::uint64_t seed = 3000017ULL * quotes + k;
      const std::vector<double> r = GarchReturns(quotes - 1, seed);
      std::vector<double> q{100.0};
      for (double v : r) q.push_back(q.back() * (1 + v));
      krv::CorrelationAnalysis analysis;
      (void)analysis.SetupData(q, {});
      analysis.Interpret(krv::Interpretation::Return);
      (void)analysis.ComputeCorrelations({});
      const auto rho = analysis.Correlations(krv::CorrelationChoice::OneToOne);
      const double h = analysis.BandHalfWidth(krv::CorrelationChoice::OneToOne);
      const std::vector<double> band =
          analysis.RobustBandHalfWidths(krv::CorrelationChoice::OneToOne);
      for (int lag = 1; lag <= 20; ++lag) {
        ++total;
        iid += std::fabs(rho[lag]) > h;
        robust += std::fabs(rho[lag]) > band[lag];
      }
    }
    std::printf("| %d | %d | %d | %.1f %% | %.1f %% |\n", quotes, series, total,
                100.0 * iid / total, 100.0 * robust / total);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int series = argc > 2 ? std::atoi(argv[2]) : 400;
  if (mode == "size") Size(series);
  else if (mode == "hurst") Hurst(series);
  else if (mode == "band") Band(series);
  else {
    std::fprintf(stderr, "usage: rs_hurst_study size|hurst|band [series]\n");
    return 2;
  }
  return 0;
}
