// The run-time dispatched kernels give the same bits on every instruction set: each is run on
// every target this processor supports and the outputs are compared bit for bit, and the sum of
// squared differences is checked against its documented order written out in scalar code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/analysis_series.h"
#include "core/models/estimation/garch_grid_kernel.h"
#include "core/models/likelihood/garch_likelihood.h"
#include "core/analysis/squared_differences.h"
#include "core/analysis/variogram.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/simd_targets_test.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

// The target the dispatch picks, seen from a function compiled for every target.
HWY_BEFORE_NAMESPACE();
namespace krv::testing {
namespace HWY_NAMESPACE {
std::int64_t CompiledTarget() { return HWY_TARGET; }
}  // namespace HWY_NAMESPACE
}  // namespace krv::testing
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace krv::testing {

HWY_EXPORT(CompiledTarget);

namespace {

// The bits of a series of doubles, so that -0 and 0, or two NaNs, compare as what they are.
std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits(values.size());
  std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
  return bits;
}

// Every output of every dispatched kernel on a set of inputs, in one series.
std::vector<double> KernelOutputs() {
  std::vector<double> out;
  std::mt19937_64 engine(7);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (std::size_t n : {0, 1, 15, 16, 17, 33, 100, 1001, 4099}) {
    std::vector<double> a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) {
      a[i] = normal(engine) * (i % 7 == 0 ? 1e6 : 1e-3);
      b[i] = normal(engine);
    }
    out.push_back(SumSquaredDifferences(a.data(), b.data(), n));
  }
  for (Interpretation interpretation : {Interpretation::Quote, Interpretation::Return}) {
    const Variogram variogram =
        ComputeVariogram(ExampleQuotes("dax.txt"), interpretation, {}).value();
    out.insert(out.end(), variogram.V.begin(), variogram.V.end());
  }
  const std::vector<double> padded = PadSquaredReturns(ExampleQuotes("cac.txt", 700));
  for (ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
    for (int p = 1; p <= MaxModelOrder; ++p) {
      GridBlock block{};
      for (int i = 0; i < GridBlockSize; ++i) {
        block.C[0][i] = 1e-6 * (1 + i);
        for (int j = 1; j <= MaxModelOrder; ++j) {
          block.C[j][i] = 0.05 * j + 0.01 * i;
          block.B[j][i] = 0.3 / j + 0.02 * i;  // the last lanes are explosive and invalid
        }
      }
      double lnL[GridBlockSize];
      EvaluateGridBlock(padded, family, p, block, lnL);
      out.insert(out.end(), lnL, lnL + GridBlockSize);
    }
  }
  return out;
}

TEST(SimdTargets, EveryTargetGivesTheSameBits) {
  const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  std::vector<std::uint64_t> first;
  for (std::int64_t target : targets) {
    SCOPED_TRACE(hwy::TargetName(target));
    hwy::SetSupportedTargetsForTest(target);
    ASSERT_EQ(HWY_DYNAMIC_DISPATCH(CompiledTarget)(), target);
    const std::vector<std::uint64_t> bits = Bits(KernelOutputs());
    if (first.empty()) {
      first = bits;
    } else {
      ASSERT_EQ(bits.size(), first.size());
      for (std::size_t i = 0; i < bits.size(); ++i) EXPECT_EQ(bits[i], first[i]) << i;
    }
  }
  hwy::SetSupportedTargetsForTest(0);
  std::string names;
  for (std::int64_t target : targets) names += std::string(" ") + hwy::TargetName(target);
  RecordProperty("targets", names);
}

// The grid kernel refuses exactly the coefficient sets GarchLogLikelihood refuses, on every
// target: here sets whose variances are zero, negative or NaN, beside valid ones.
TEST(SimdTargets, GridKernelRefusesWhatTheLikelihoodRefuses) {
  std::vector<double> spiked = ExampleQuotes("dax.txt", 300);
  spiked[150] = 4.9e-324;  // the next return is beyond the double range: an infinite square
  int valid = 0, refused = 0;
  for (const std::vector<double>& quotes : {ExampleQuotes("dax.txt", 300), spiked}) {
    const std::vector<double> padded = PadSquaredReturns(quotes);
    std::vector<double> variances(padded.size());
    for (ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
      GridBlock block{};
      const double c0[] = {1e-5, 0.0, -1e-5, 1e-5, 1e-5, 2e-5, -1e-9, 3e-5};
      const double c1[] = {0.1, 0.1, 0.1, -50.0, 0.0, 0.2, 0.0, 0.3};
      for (int i = 0; i < GridBlockSize; ++i) {
        block.C[0][i] = c0[i % 8];
        block.C[1][i] = c1[i % 8];
        block.B[1][i] = i < 8 ? 0.5 : -0.5;
      }
      for (std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        double lnL[GridBlockSize];
        EvaluateGridBlock(padded, family, 1, block, lnL);
        for (int i = 0; i < GridBlockSize; ++i) {
          const double c[] = {block.C[0][i], block.C[1][i]};
          const double b[] = {block.B[1][i]};
          const Likelihood exact = GarchLogLikelihood(padded, family, 1, c, b, variances);
          EXPECT_EQ(!std::isnan(lnL[i]), exact.Valid) << i;
          ++(exact.Valid ? valid : refused);
        }
      }
      hwy::SetSupportedTargetsForTest(0);
    }
  }
  EXPECT_GT(valid, 0);
  EXPECT_GT(refused, 0);
}

TEST(SimdTargets, SquaredDifferencesFollowTheirDocumentedOrder) {
  std::mt19937_64 engine(3);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (std::size_t n : {0, 5, 16, 31, 250, 1000}) {
    SCOPED_TRACE(n);
    std::vector<double> a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) {
      a[i] = uniform(engine) * 1e8;
      b[i] = uniform(engine);
    }
    double partial[SquaredDifferenceAccumulators] = {};
    for (std::size_t t = 0; t < n; ++t) {
      const double difference = b[t] - a[t];
      const double square = difference * difference;
      partial[t % SquaredDifferenceAccumulators] += square;
    }
    for (std::size_t half = SquaredDifferenceAccumulators / 2; half > 0; half /= 2)
      for (std::size_t k = 0; k < half; ++k) partial[k] += partial[k + half];
    const double expected = partial[0];
    const double actual = SumSquaredDifferences(a.data(), b.data(), n);
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(double)), 0) << actual << " " << expected;
  }
}

// The lags swept together give each lag the bits of its own sum, on every target, for runs of
// lags that start anywhere, end anywhere and reach the series' last element.
TEST(SimdTargets, SquaredDifferencesByLagMatchEachLagSummedAlone) {
  std::mt19937_64 engine(5);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (std::size_t size : {2, 17, 40, 333, 2049}) {
    std::vector<double> z(size);
    for (std::size_t i = 0; i < size; ++i) z[i] = normal(engine) * (i % 5 == 0 ? 1e5 : 1.0);
    const std::pair<std::size_t, std::size_t> runs[] = {
        {1, size - 1}, {1, std::min<std::size_t>(size - 1, 8)}, {size / 3 + 1, size / 2 + 1}};
    for (std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
      hwy::SetSupportedTargetsForTest(target);
      for (const auto& [first, last] : runs) {
        SCOPED_TRACE(std::string(hwy::TargetName(target)) + " size " + std::to_string(size) +
                     " lags " + std::to_string(first) + ".." + std::to_string(last));
        if (first > last || last >= size) continue;
        std::vector<double> sums(last - first + 1, -1.0);
        SumSquaredDifferencesByLag(z, first, last, sums);
        for (std::size_t k = first; k <= last; ++k) {
          const double alone = SumSquaredDifferences(z.data(), z.data() + k, size - k);
          EXPECT_EQ(std::memcmp(&sums[k - first], &alone, sizeof(double)), 0) << "lag " << k;
        }
      }
    }
    hwy::SetSupportedTargetsForTest(0);
  }
}

}  // namespace
}  // namespace krv::testing
#endif  // HWY_ONCE
