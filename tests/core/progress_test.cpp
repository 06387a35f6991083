// Every long computation of the core stops when its Progress callback returns false, even at
// its last report, and then returns the cancelled error and leaves what its caller owns as it
// was.
#include "core/progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/analysis_series.h"
#include "core/analysis/correlation_analysis.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/simulation/harch_model.h"
#include "core/analysis/rs_analysis.h"
#include "core/analysis/variance_plot.h"
#include "core/analysis/variogram.h"

namespace krv {
namespace {

using testing::RandomWalkQuotes;

// A computation on state the test keeps: Run computes with a callback, Snapshot reads the state
// the caller owns as numbers.
struct Computation {
  const char* name;
  std::function<Status(const Progress&)> Run;
  std::function<std::vector<double>()> Snapshot;
};

std::vector<double> Appended(std::vector<double> a, std::span<const double> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The outcome of a computation that returns a value, without the value.
template <class T>
Status Outcome(const Result<T>& result) {
  if (result) return Success();
  return Error{result.error(), result.cancelled()};
}

TEST(Progress, EveryLongComputationStopsLateAndChangesNothing) {
  const std::vector<double> quotes = RandomWalkQuotes(600, 3);
  const std::vector<double> other = RandomWalkQuotes(500, 4);

  // State computed before the stopped runs, from other inputs where the call takes them.
  RsAnalysis prepared;
  ASSERT_TRUE(prepared.PrepareSeries(other).ok());
  RsAnalysis calculated;
  ASSERT_TRUE(calculated.PrepareSeries(quotes).ok());
  ASSERT_TRUE(calculated.ComputeStatistics().ok());
  ASSERT_TRUE(calculated.AddPoint());
  RsAnalysis uncalculated;
  ASSERT_TRUE(uncalculated.PrepareSeries(quotes).ok());
  CorrelationAnalysis correlation;
  ASSERT_TRUE(correlation.SetupData(quotes, other).ok());
  ASSERT_TRUE(correlation.ComputeCorrelations({}).ok());
  auto harch = std::make_unique<SimulatedSeries>();
  const HarchParams harchParams{0.0001, {{1, 1, 0.2}, {2, 8, 0.01}}};
  ASSERT_TRUE(GenerateHarch(harchParams, 300, {}, *harch).ok());
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  EstimationObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 1, 2, observer).ok());
  estimator.ChooseOptimalModel();

  const auto rs = [](const RsAnalysis& analysis) {
    const RsResults& r = analysis.Results();
    std::vector<double> state{double(r.AnalysedLength), double(r.Calculated),
                              double(analysis.Points().size()), analysis.RescaledRange(10)};
    return Appended(Appended(state, r.RescaledRanges), r.HE);
  };
  const Computation computations[] = {
      {"variogram",
       [&](const Progress& p) {
         return Outcome(ComputeVariogram(quotes, Interpretation::Return, p));
       },
       [] { return std::vector<double>{}; }},
      {"variance plot",
       [&](const Progress& p) {
         return Outcome(ComputeVariancePlot(quotes, Interpretation::Return, p));
       },
       [] { return std::vector<double>{}; }},
      {"R/S set-up", [&](const Progress& p) { return Outcome(prepared.PrepareSeries(quotes, p)); },
       [&] { return rs(prepared); }},
      {"R/S statistics", [&](const Progress& p) { return calculated.ComputeStatistics(p); },
       [&] { return rs(calculated); }},
      {"first R/S statistics", [&](const Progress& p) { return uncalculated.ComputeStatistics(p); },
       [&] { return rs(uncalculated); }},
      {"correlation", [&](const Progress& p) { return correlation.ComputeCorrelations(p); },
       [&] {
         return Appended({double(correlation.Computed())},
                         correlation.Correlations(CorrelationChoice::TwoToOne));
       }},
      {"HARCH", [&](const Progress& p) { return GenerateHarch(harchParams, 200, p, *harch); },
       [&] {
         std::vector<double> state{double(harch->Length)};
         for (int t = 0; t <= 300; ++t) {
           state.push_back(static_cast<double>(harch->Z[t]));
           state.push_back(static_cast<double>(harch->Variance[t]));
           state.push_back(static_cast<double>(harch->X[t]));
         }
         return state;
       }},
      {"estimation with refinement",
       [&](const Progress& p) {
         return estimator.EstimateModel(ModelFamily::ARCH, 1, 3, observer, {true}, p);
       },
       [&] {
         const ModelFit& f = estimator.Fit(ModelFamily::ARCH, 1);
         return std::vector<double>{f.LnL, f.C[0], f.C[1], double(f.Refined),
                                    double(estimator.OptimalOrder())};
       }},
  };
  // Where the caller stops: at the first report, at the first report past the middle, at the
  // last report (done == total, which every computation reports last).
  const std::function<bool(std::int64_t, std::int64_t)> stops[] = {
      [](std::int64_t, std::int64_t) { return true; },
      [](std::int64_t done, std::int64_t total) { return 2 * done >= total; },
      [](std::int64_t done, std::int64_t total) { return done == total; }};
  for (const Computation& c : computations) {
    SCOPED_TRACE(c.name);
    const std::vector<double> before = c.Snapshot();
    for (int s = 0; s < 3; ++s) {
      SCOPED_TRACE(s);
      bool asked = false;
      const Status status = c.Run([&](std::int64_t done, std::int64_t total) {
        EXPECT_FALSE(asked) << "a report after the stop";
        EXPECT_LE(done, total);
        asked = stops[s](done, total);
        return !asked;
      });
      ASSERT_TRUE(asked);
      ASSERT_FALSE(status.ok());
      EXPECT_TRUE(status.cancelled());
      EXPECT_EQ(status.error(), kStoppedMessage);
      EXPECT_EQ(c.Snapshot(), before);
    }
    // Left to run, the same call completes.
    EXPECT_TRUE(c.Run([](std::int64_t, std::int64_t) { return true; }).ok());
  }
}

}  // namespace
}  // namespace krv
