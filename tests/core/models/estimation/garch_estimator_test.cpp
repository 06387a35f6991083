/*
 * Checks the search for ARCH and GARCH coefficients against independent calculations. A
 * deliberately simple reference search and the ln L formula written out by hand supply expected
 * values, many of them compared to the last bit. The tests work inward and outward: grid layout
 * and likelihood first, then whole estimations with their callbacks, then the choice of the best
 * model. A run takes a series, then estimates, then reads the stored fit; the optimal model
 * changes on an explicit request. Several tests copy a fit before a refused, stopped or failed run
 * and require the stored one to be unchanged afterwards.
 */
#include "core/models/estimation/garch_estimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "core/models/estimation/garch_grid_kernel.h"
#include "core/models/estimation/garch_grid_search.h"
#include "core/models/estimation/garch_search_plan.h"
#include "core/garch_reference.h"
#include "core/garch_test_series.h"

namespace krv {
namespace {

using testing::ExampleQuotes;
using testing::GarchQuotes;

struct Model {
  ModelFamily family;
  int p;
};

// The order matters: the expected grid sizes below are indexed in parallel with this table, and
// taking its first six entries leaves out GARCH(3,3) and GARCH(4,4).
constexpr Model kAllModels[] = {
    {ModelFamily::ARCH, 1},  {ModelFamily::ARCH, 2},  {ModelFamily::ARCH, 3},
    {ModelFamily::ARCH, 4},  {ModelFamily::GARCH, 1}, {ModelFamily::GARCH, 2},
    {ModelFamily::GARCH, 3}, {ModelFamily::GARCH, 4}};

bool IsGarch(const Model& model) { return model.family == ModelFamily::GARCH; }

// Records every callback as text, in order.
class RecordingObserver : public EstimationObserver {
 public:
  void ModelStarted(std::string_view name) override { events.push_back("start " + std::string(name)); }
  void PassStarted(int percent) override {
    events.push_back("pass " + std::to_string(percent));
    percents.push_back(percent);
  }
  void PassFinished(std::span<const double> c, std::span<const double> b) override {
    // Records the lengths, not the values: p + 1 constants and weights in c, and p weights in b
    // for GARCH or none for ARCH.
    events.push_back("finished " + std::to_string(c.size()) + " " + std::to_string(b.size()));
  }
  void ModelFinished(double lnL, double aic, double sc) override {
    events.push_back("model finished");
    // Kept in the order ln L, AIC, SC; stays empty when a run ends without this callback.
    finished = {lnL, aic, sc};
  }

  // One list for all callbacks, so a test can check how starts, passes and finishes interleave.
  std::vector<std::string> events;
  std::vector<int> percents;
  std::vector<double> finished;
};

// The same search result, to the last bit.
void ExpectSameFit(const ModelFit& fit, const ModelFit& expected) {
  // GridLnL is compared as well as LnL, so two runs that refine to the same maximum from different
  // grid points still count as different.
  EXPECT_EQ(fit.LnL, expected.LnL);
  EXPECT_EQ(fit.GridLnL, expected.GridLnL);
  EXPECT_EQ(fit.C, expected.C);
  EXPECT_EQ(fit.B, expected.B);
}

TEST(GarchSearchPlan, FirstPassEnumeratesTheTableGridsInNestingOrder) {
  // Points per first pass, one entry for each model of kAllModels in its order.
  const std::int64_t expected[] = {903, 1809, 2727, 8181, 909, 8181, 22599, 85293};
  // Twenty quotes are enough to drive the plain search through its first pass.
  reference::PlainGarchSearch plain(GarchQuotes(20, 1));
  for (int m = 0; m < 8; ++m) {
    const Model model = kAllModels[m];
    SCOPED_TRACE(ModelName(model.family, model.p));
    const SearchPlan plan(model.family, model.p);
    ASSERT_EQ(GridSize(plan.Axes()), expected[m]);

    std::int64_t index = 0;
    // One flag gathers the comparisons, so a wrong order gives a single failure instead of up to
    // 85 293.
    bool sameOrder = true;
    // Two passes are requested, yet the callback is expected exactly once per first-pass point;
    // the running index is therefore the position in one grid.
    plain.Estimate(IsGarch(model), model.p, 2, [&](const double* c, const double* b) {
      // Sized for the highest order, 4: c0 to c4 and b1 to b4.
      double gridC[5] = {}, gridB[4] = {};
      GridPoint(plan.Axes(), model.family, model.p, index++, gridC, gridB);
      for (int j = 0; j <= model.p; ++j) sameOrder = sameOrder && gridC[j] == c[j];
      for (int j = 1; j <= model.p && IsGarch(model); ++j) {
        // The plain search numbers b from 1, the grid from 0, hence the shift. Equality is exact
        // because both sides must produce the same doubles, not merely close ones.
        sameOrder = sameOrder && gridB[j - 1] == b[j];
      }
    });
    // The order check alone would pass if the plain search stopped early, so the number of visited
    // points is checked too.
    EXPECT_EQ(index, expected[m]);
    EXPECT_TRUE(sameOrder);
  }
}

TEST(GarchSearchPlan, FirstPassValuesAreTheThirdsAndTheC0Range) {
  const SearchPlan plan(ModelFamily::GARCH, 1);
  // For GARCH(1,1) axis 0 holds b1 and axis 2 holds c0. The b1 values are the middles of the three
  // thirds of [0, 1]: (k + 0.5) / 3 gives 1/6, 1/2 and 5/6.
  const std::vector<double>& b1 = plan.Axes()[0];
  ASSERT_EQ(b1.size(), 3u);
  EXPECT_NEAR(b1[0], 1.0 / 6, 1e-15);
  EXPECT_NEAR(b1[1], 0.5, 1e-15);
  EXPECT_NEAR(b1[2], 5.0 / 6, 1e-15);
  const std::vector<double>& c0 = plan.Axes()[2];
  // The lowest c0 must be exact, while the highest need only stay within 0.01.
  EXPECT_EQ(c0.front(), 1e-7);
  EXPECT_LE(c0.back(), 0.01);
}

TEST(GarchLogLikelihood, MatchesTheFormulaOnTheShortestSeries) {
  // 20 quotes give 19 returns; the constant still counts N = 20 quotes.
  const std::vector<double> quotes = GarchQuotes(20, 7);
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  const double c[] = {1e-4, 0.3};
  // ARCH has no variance weights, so b is passed as an empty span.
  const Likelihood arch = estimator.LogLikelihood(ModelFamily::ARCH, 1, c, {});
  double sum = 0, previous = 0;
  for (int t = 1; t < 20; ++t) {
    const double r = (quotes[t] - quotes[t - 1]) / quotes[t - 1];
    // The first return has no predecessor, so its variance is c0 alone, here 1e-4. From the second
    // on, the previous squared return enters with weight 0.3.
    const double h = t == 1 ? c[0] : c[0] + c[1] * previous;
    sum += std::log(h) + r * r / h;
    previous = r * r;
  }
  ASSERT_TRUE(arch.Valid);
  // The factor -10 is -N/2 with N = 20; counting the 19 returns would give -9.5. The tolerance is
  // relative because the two sums may round differently.
  EXPECT_NEAR(arch.LnL, -10 * std::log(TwoPi) - sum / 2, 1e-12 * std::fabs(arch.LnL));
}

TEST(GarchLogLikelihood, RejectsExplosiveVariances) {
  GarchEstimator estimator;
  estimator.SetSeries(GarchQuotes(400, 3));
  const double c[] = {1e-5, 0.1};
  // With b1 = 5 the variance grows at least fivefold per step, which over 399 returns is more than
  // 270 powers of ten. The stable case has c1 + b1 = 0.9, below 1, so its variance settles.
  const double explosive[] = {5.0};
  EXPECT_FALSE(estimator.LogLikelihood(ModelFamily::GARCH, 1, c, explosive).Valid);
  const double stable[] = {0.8};
  EXPECT_TRUE(estimator.LogLikelihood(ModelFamily::GARCH, 1, c, stable).Valid);
}

TEST(GarchLogLikelihood, RefusesVariancesThatAreNotPositive) {
  struct Case { const char* name; std::vector<double> quotes, c; bool valid; };
  const std::vector<double> walk = GarchQuotes(100, 5);
  // The step from the smallest positive double to 2.5 is a return too large for a double, so its
  // square is infinite. With a zero weight the variance then contains 0 times infinity, which is
  // NaN; a check for h <= 0 would let that through, since comparisons with NaN are false.
  const std::vector<double> jump = {4.9e-324, 2.5, 2.6, 2.4, 2.5, 2.7};
  // The weight -50 makes h = 1e-5 - 50 r^2 negative as soon as the previous return exceeds about
  // 0.00045 in size, which an ordinary series does quickly.
  const Case cases[] = {
      {"positive", walk, {1e-5, 0.2}, true},
      {"c0 zero", walk, {0.0, 0.2}, false},
      {"c0 negative", walk, {-1e-5, 0.2}, false},
      {"negative weight", walk, {1e-5, -50.0}, false},
      {"zero weight on an infinite squared return", jump, {1e-5, 0.0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GarchEstimator estimator;
    estimator.SetSeries(c.quotes);
    const Likelihood likelihood = estimator.LogLikelihood(ModelFamily::ARCH, 1, c.c, {});
    EXPECT_EQ(likelihood.Valid, c.valid);
    // A refused likelihood promises nothing about its LnL, so the value is examined just for
    // accepted ones.
    if (likelihood.Valid) {
      EXPECT_TRUE(std::isfinite(likelihood.LnL));
    }
  }
}

// The fast search (SIMD blocks over threads) against the plain transcription: the same best
// point and the same ln L, bit for bit.
TEST(GarchEstimator, FastSearchEqualsThePlainSearch) {
  // The plain search of the two largest grids is slow, so they run on short series only.
  const std::vector<Model> small(kAllModels, kAllModels + 6);
  const std::vector<Model> all(kAllModels, kAllModels + 8);
  struct Case {
    const char* name;
    std::vector<double> quotes;
    std::vector<Model> models;
    int passes;
  };
  const Case cases[] = {
      {"garch series", GarchQuotes(400, 11), small, 4},
      {"dax", ExampleQuotes("dax.txt", 200), small, 4},
      {"cac", ExampleQuotes("cac.txt", 200), small, 4},
      {"short garch series", GarchQuotes(60, 5, 1e-4, 0.5, 0.4), all, 2},
      {"short dax", ExampleQuotes("dax.txt", 40), all, 2},
  };
  for (const Case& c : cases) {
    // One estimator and one plain search serve all models of a case, so results of an earlier
    // model must not leak into the next.
    GarchEstimator estimator;
    estimator.SetSeries(c.quotes);
    reference::PlainGarchSearch plain(c.quotes);
    for (const Model& model : c.models) {
      SCOPED_TRACE(std::string(c.name) + " " + ModelName(model.family, model.p));
      RecordingObserver observer;
      ASSERT_TRUE(estimator.EstimateModel(model.family, model.p, c.passes, observer).ok());
      const ModelFit& fit = estimator.Fit(model.family, model.p);
      const reference::PlainFit expected = plain.Estimate(IsGarch(model), model.p, c.passes);
      // If no point had been admissible, both searches could agree on the floor value and the
      // comparison would prove nothing.
      ASSERT_GT(expected.LnL, LnLFloor);
      EXPECT_EQ(fit.LnL, expected.LnL);
      for (int j = 0; j <= model.p; ++j) EXPECT_EQ(fit.C[j], expected.C[j]) << "c" << j;
      // Runs for ARCH too, so the b entries that model does not use must also agree.
      for (int j = 1; j <= model.p; ++j) EXPECT_EQ(fit.B[j - 1], expected.B[j]) << "b" << j;
      EXPECT_FALSE(fit.Maximised);
    }
  }
}

TEST(GarchEstimator, ReportsPassesInOrderWithTruncatedPercentages) {
  struct Case {
    int passes;
    std::vector<int> percents;
  };
  // The percentage is 100 * pass / passes cut to an integer: pass 2 of 3 gives 66, not 67, and
  // pass 6 of 7 gives 85 from 85.7.
  const Case cases[] = {{2, {50, 100}}, {3, {33, 66, 100}}, {7, {14, 28, 42, 57, 71, 85, 100}}};
  GarchEstimator estimator;
  estimator.SetSeries(GarchQuotes(100, 2));
  for (const Case& c : cases) {
    RecordingObserver observer;
    ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, c.passes, observer).ok());
    EXPECT_EQ(observer.percents, c.percents);
    std::vector<std::string> expected{"start GARCH(1,1)"};
    for (int percent : c.percents) {
      expected.push_back("pass " + std::to_string(percent));
      // GARCH(1,1) reports two c values and one b value per pass.
      expected.push_back("finished 2 1");
    }
    expected.push_back("model finished");
    EXPECT_EQ(observer.events, expected);
  }
  // Forty is the largest pass count accepted. Its first pass is 2.5 per cent, reported as 2, and
  // event 2 is the first finished pass, after the model start and the pass start.
  RecordingObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 2, 40, observer).ok());
  EXPECT_EQ(observer.percents.size(), 40u);
  EXPECT_EQ(observer.percents[0], 2);
  EXPECT_EQ(observer.percents.back(), 100);
  EXPECT_EQ(observer.events[2], "finished 3 0");
}

TEST(GarchEstimator, ReportsTheCriteriaWithTheCoefficientCount) {
  GarchEstimator estimator;
  estimator.SetSeries(GarchQuotes(200, 4));
  RecordingObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 2, 3, observer).ok());
  // AIC is 2k - 2 ln L and SC is k ln N - 2 ln L, where N is the 200 quotes rather than the 199
  // returns.
  const double lnL = estimator.Fit(ModelFamily::GARCH, 2).LnL;
  // GARCH(2,2) estimates c0, c1, c2, b1, b2: five coefficients.
  EXPECT_EQ(observer.finished, (std::vector<double>{lnL, 10 - 2 * lnL,
                                                    5 * std::log(200.0) - 2 * lnL}));
  // ARCH(3) has four coefficients, so AIC is 2 * 4 - 2 * 100. Below, ARCH(1) has two and N = e
  // makes ln N equal 1, so SC is 2.
  EXPECT_EQ(AkaikeCriterion(ModelFamily::ARCH, 3, 100.0), 8 - 200.0);
  EXPECT_EQ(SchwarzCriterion(ModelFamily::ARCH, 1, 0.0, std::exp(1.0)), 2.0);
}

TEST(GarchEstimator, RefusesBadSettingsAndKeepsTheFit) {
  GarchEstimator estimator;
  estimator.SetSeries(GarchQuotes(100, 2));
  RecordingObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 1, 2, observer).ok());
  // A copy, so that a later change inside the estimator would show against it.
  const ModelFit before = estimator.Fit(ModelFamily::ARCH, 1);
  // The values just outside the accepted range of 2 to 40 passes. A refusal has to come before the
  // first callback, so the observer hears nothing.
  for (int passes : {1, 41}) {
    RecordingObserver refused;
    EXPECT_FALSE(estimator.EstimateModel(ModelFamily::ARCH, 1, passes, refused).ok());
    EXPECT_TRUE(refused.events.empty());
  }
  EXPECT_FALSE(estimator.EstimateModel(ModelFamily::ARCH, 5, 10, observer).ok());
  EXPECT_EQ(estimator.Fit(ModelFamily::ARCH, 1).LnL, before.LnL);
}

TEST(GarchEstimator, StoppedSearchKeepsThePreviousFitAndOptimalModel) {
  GarchEstimator estimator;
  estimator.SetSeries(GarchQuotes(300, 9));
  RecordingObserver first;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, 3, first).ok());
  estimator.ChooseOptimalModel();
  const ModelFit before = estimator.Fit(ModelFamily::GARCH, 1);
  constexpr int kPasses = 6;
  // Progress is counted in these units: one pass takes kUnit and a refinement one more. Six passes
  // with refinement total 7 * kUnit, and the last grid pass begins at 5 * kUnit.
  constexpr std::int64_t kUnit = EstimateStepUnits;

  // Where the caller stops, as a test on the reported (done, total).
  struct Case {
    const char* name;
    bool refine;
    std::function<bool(std::int64_t done, std::int64_t total)> stopsAt;
  };
  // Stopping at the very last report still counts as a stop: the result is complete by then but
  // must not be stored.
  const Case cases[] = {
      {"in the first pass", false, [](std::int64_t done, std::int64_t) { return done > 0; }},
      {"in the grid's last pass", false,
       [](std::int64_t done, std::int64_t) { return done > (kPasses - 1) * kUnit; }},
      {"at the last report", false,
       [](std::int64_t done, std::int64_t total) { return done == total; }},
      {"in the refinement", true,
       [](std::int64_t done, std::int64_t) { return done > kPasses * kUnit; }},
      {"at the last report after refinement", true,
       [](std::int64_t done, std::int64_t total) { return done == total; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t lastDone = -1, reportedTotal = 0;
    bool stopped = false;
    // Returning false asks the search to stop. Reports may repeat a value but must not go
    // backwards or pass the total.
    const Progress progress = [&](std::int64_t done, std::int64_t total) {
      EXPECT_GE(done, lastDone);
      EXPECT_LE(done, total);
      lastDone = done;
      reportedTotal = total;
      stopped = c.stopsAt(done, total);
      return !stopped;
    };
    RecordingObserver observer;
    const Status outcome =
        estimator.EstimateModel(ModelFamily::GARCH, 1, kPasses, observer, {c.refine}, progress);
    // Guards against a case whose stopping point is never reached, where the checks below would
    // test an ordinary run.
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.cancelled());
    EXPECT_EQ(outcome.error(), kStoppedMessage);
    EXPECT_EQ(reportedTotal, kUnit * (kPasses + (c.refine ? 1 : 0)));
    EXPECT_NE(observer.events.back(), "model finished");
    const ModelFit& after = estimator.Fit(ModelFamily::GARCH, 1);
    EXPECT_EQ(after.LnL, before.LnL);
    EXPECT_EQ(after.C, before.C);
    EXPECT_EQ(after.B, before.B);
    // The choice made before the loop must survive each stopped run.
    EXPECT_EQ(estimator.OptimalOrder(), 1);
    EXPECT_EQ(estimator.OptimalFamily(), ModelFamily::GARCH);
  }
}

TEST(GarchEstimator, SearchWithoutAdmissiblePointIsNeverOptimal) {
  // Quotes alternating between the smallest positive double and 2.5: every rise is a return
  // beyond the double range, so every candidate of every model is refused.
  std::vector<double> quotes;
  for (int i = 0; i < 30; ++i) quotes.push_back(i % 2 == 0 ? 4.9e-324 : 2.5);
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  for (bool refine : {false, true}) {
    SCOPED_TRACE(refine);
    RecordingObserver observer;
    // Finding no admissible point is a completed search, not an error: the status is ok, and the
    // fit carries the news as Computed without Admissible.
    ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 1, 2, observer, {refine}).ok());
    const ModelFit& fit = estimator.Fit(ModelFamily::ARCH, 1);
    EXPECT_TRUE(fit.Computed);
    EXPECT_FALSE(fit.Admissible);
    EXPECT_EQ(fit.LnL, LnLFloor);
    estimator.ChooseOptimalModel();
    // Order 0 means that no model is optimal.
    EXPECT_EQ(estimator.OptimalOrder(), 0);
  }
}

TEST(GarchEstimator, IsDeterministicOverRunsAndThreadCounts) {
  const std::vector<double> quotes = ExampleQuotes("cac.txt", 600);
  ModelFit fits[3];
  for (int run = 0; run < 3; ++run) {
    GarchEstimator estimator;
    estimator.SetSeries(quotes);
    RecordingObserver observer;
    ASSERT_TRUE(
        estimator.EstimateModel(ModelFamily::GARCH, 2, 3, observer, {true, run + 1})
            .ok());
    fits[run] = estimator.Fit(ModelFamily::GARCH, 2);
  }
  for (int run = 1; run < 3; ++run) ExpectSameFit(fits[run], fits[0]);
}

// Past 65 536 steps the kernel takes the logarithms of its mantissa products in several runs;
// its ln L stays within rounding of the scalar likelihood's, for every lane.
TEST(GarchGridKernel, SumsSeriesOfAnyLength) {
  // The 149 999 returns are more than twice 65 536, so the split into runs happens more than once.
  const std::vector<double> padded = PadSquaredReturns(GarchQuotes(150000, 3));
  std::vector<double> variances(padded.size());
  for (ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
    // Unset lags stay zero. C and B are indexed by lag, with c0 in C[0] and b1 in B[1], so B[0] is
    // not used here.
    GridBlock block{};
    for (int i = 0; i < GridBlockSize; ++i) {
      // Each lane gets its own c0 and c1, so a result written to the wrong lane would be noticed.
      block.C[0][i] = 1e-5 * (1 + i);
      block.C[1][i] = 0.02 * (1 + i);
      block.B[1][i] = 0.6;
    }
    double lnL[GridBlockSize];
    EvaluateGridBlock(padded, family, 1, block, lnL);
    for (int i = 0; i < GridBlockSize; ++i) {
      const double c[] = {block.C[0][i], block.C[1][i]};
      const double b[] = {block.B[1][i]};
      const Likelihood exact = GarchLogLikelihood(padded, family, 1, c, b, variances);
      ASSERT_TRUE(exact.Valid);
      // Near equality is enough for the kernel, which ranks candidates; the ln L that a search
      // reports is the scalar one, as the next test checks bit for bit.
      EXPECT_NEAR(lnL[i], exact.LnL, 1e-11 * std::fabs(exact.LnL)) << i;
    }
  }
}

// A series longer than GridSearchLongestSeries has each pass's point chosen on its last 49 999
// quotes, and that point's ln L evaluated on the whole series.
TEST(GarchGridSearch, ChoosesOnTheRecentQuotesOfALongSeries) {
  const std::vector<double> quotes = GarchQuotes(60000, 5);
  const std::vector<double> padded = PadSquaredReturns(quotes);
  const std::vector<double> recent =
      PadSquaredReturns(std::span(quotes).last(GridSearchLongestSeries));
  std::vector<double> variances(padded.size());
  for (ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
    SearchPlan plan(family, 1);
    for (int pass = 0; pass < 2; ++pass) {
      const GridAxes& axes = plan.Axes();
      const GridSearchResult whole = SearchGrid(padded, family, 1, axes, 2, {});
      const GridSearchResult onRecent = SearchGrid(recent, family, 1, axes, 2, {});
      ASSERT_TRUE(whole.Found && onRecent.Found);
      // The same index shows that the older quotes had no say in the choice.
      EXPECT_EQ(whole.Index, onRecent.Index);
      double c[2] = {}, b[1] = {};
      GridPoint(axes, family, 1, whole.Index, c, b);
      const Likelihood exact = GarchLogLikelihood(padded, family, 1, c, b, variances);
      EXPECT_EQ(whole.LnL, exact.LnL);
      // Shows that the previous check has force: the ln L of the recent quotes alone is a
      // different number.
      EXPECT_NE(whole.LnL, onRecent.LnL);
      // Centres the next pass on the chosen point, so the second round tests a grid that depends
      // on the first.
      plan.Recentre(c, b);
    }
  }
}

// A thread starter that starts the first `allowed` threads it is asked for and then refuses, as
// the system does when it runs out of threads.
struct LimitedThreads {
  int allowed;
  int asked = 0;
  ThreadStarter Starter() {
    return [this](std::function<void()> work) {
      if (++asked > allowed) {
        // The same error that the std::thread constructor throws when the system cannot start a
        // thread. With allowed = 2, the third request is the first to get it.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      return std::thread(std::move(work));
    };
  }
};

TEST(GarchEstimator, RunsOnTheThreadsItCanStartWithTheSameResult) {
  const std::vector<double> quotes = ExampleQuotes("cac.txt", 600);
  // Uses a fresh estimator per call, so no fit or state carries over between thread counts.
  const auto estimate = [&quotes](const EstimateOptions& options) {
    GarchEstimator estimator;
    estimator.SetSeries(quotes);
    EstimationObserver observer;
    EXPECT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 2, 3, observer, options).ok());
    return estimator.Fit(ModelFamily::GARCH, 2);
  };
  const ModelFit threaded = estimate({true, 4});
  // With 0 allowed, no extra thread starts at all and the calling thread has to do the whole
  // search.
  for (const int allowed : {0, 1, 2}) {
    SCOPED_TRACE(allowed);
    LimitedThreads threads{allowed};
    const ModelFit fit = estimate({true, 4, threads.Starter()});
    EXPECT_GT(threads.asked, allowed);  // some thread was refused
    EXPECT_TRUE(fit.Computed);
    ExpectSameFit(fit, threaded);
  }
}

// A failure inside the search (an allocation, a thread starter or a callback that throws) ends it
// with an error that names the model and the reason, and every thread it started has ended.
TEST(GarchEstimator, FailedSearchReportsTheReasonAndKeepsThePreviousFit) {
  GarchEstimator estimator;
  estimator.SetSeries(GarchQuotes(300, 9));
  EstimationObserver quiet;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::GARCH, 1, 2, quiet, {false, 3}).ok());
  const ModelFit before = estimator.Fit(ModelFamily::GARCH, 1);

  struct Case {
    const char* name;
    ThreadStarter starter;
    Progress progress;
    const char* message;
  };
  // Lives outside the table because the starter counts through a reference. The first call sees 0
  // and starts a thread; the second sees 1 and throws while that thread may still be working.
  int started = 0;
  // Unlike a refused thread in the test above, these exceptions are not worked around. An
  // allocation failure gets a fixed text, the others pass on their own message. A started thread
  // must be joined before the error returns, since destroying a joinable std::thread ends the
  // program.
  const Case cases[] = {
      {"no memory for a thread",
       [](std::function<void()>) -> std::thread { throw std::bad_alloc(); }, {},
       "The search of GARCH(1,1) failed: not enough memory."},
      {"starter fails after one thread",
       [&started](std::function<void()> work) {
         if (started++ > 0) throw std::runtime_error("no thread for the grid");
         return std::thread(std::move(work));
       },
       {}, "The search of GARCH(1,1) failed: no thread for the grid."},
      {"progress fails while other threads run", {},
       [](std::int64_t done, std::int64_t) -> bool {
         if (done > 0) throw std::runtime_error("progress lost");
         return true;
       },
       "The search of GARCH(1,1) failed: progress lost."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingObserver observer;
    const Status outcome = estimator.EstimateModel(ModelFamily::GARCH, 1, 4, observer,
                                                   {false, 3, c.starter}, c.progress);
    ASSERT_FALSE(outcome.ok());
    // A failure must stay distinguishable from a stop requested by the caller.
    EXPECT_FALSE(outcome.cancelled());
    EXPECT_EQ(outcome.error(), c.message);
    EXPECT_EQ(std::count(observer.events.begin(), observer.events.end(), "model finished"), 0);
    const ModelFit& after = estimator.Fit(ModelFamily::GARCH, 1);
    EXPECT_EQ(after.LnL, before.LnL);
    EXPECT_EQ(after.C, before.C);
    EXPECT_EQ(after.B, before.B);
  }
}

TEST(SelectOptimalModel, PrefersTheSmallestScThenLowerOrderThenArch) {
  // Fits built from SC values: lnL = (k ln N - SC) / 2 gives the wanted SC exactly enough.
  const double n = 1000;
  const auto fitWithSc = [n](ModelFamily family, int p, double sc) {
    ModelFit fit;
    fit.Family = family;
    fit.Order = p;
    fit.Computed = true;
    fit.Admissible = true;
    // Solves SC = k ln N - 2 ln L for ln L. For ARCH(2), k = 3 and SC = -80 give (20.72 + 80) / 2
    // = 50.36.
    fit.LnL = (CoefficientCount(family, p) * std::log(n) - sc) / 2;
    return fit;
  };
  struct Case {
    const char* name;
    std::vector<std::tuple<ModelFamily, int, double>> computed;
    OptimalModel expected;
  };
  const ModelFamily A = ModelFamily::ARCH, G = ModelFamily::GARCH, J = ModelFamily::GJR;
  // Position of a model in the fits array: ARCH at 0 to 3, GARCH from 4, GJR from 8, each by
  // order. GARCH(2,2) is 4 + 2 - 1 = 5, the entry used at the end of the test.
  const auto index = [](ModelFamily family, int p) {
    return (family == ModelFamily::GJR ? 8 : family == ModelFamily::GARCH ? 4 : 0) + p - 1;
  };
  const Case cases[] = {
      {"nothing computed", {}, {0, A}},
      {"smallest sc", {{A, 1, -50}, {G, 1, -70}, {A, 3, -60}}, {1, G}},
      {"equal sc, lower order wins", {{G, 3, -80}, {A, 2, -80}}, {2, A}},
      {"equal sc, same order: arch wins", {{G, 2, -80}, {A, 2, -80}}, {2, A}},
      {"not computed models take no part", {{G, 4, 10}}, {4, G}},
      {"gjr at its smallest sc", {{G, 1, -70}, {J, 1, -75}, {A, 4, -60}}, {1, J}},
      {"equal sc, same order: garch before gjr", {{J, 2, -80}, {G, 2, -80}}, {2, G}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries that a case does not fill keep their default state and must be passed over.
    std::array<ModelFit, FitCount> fits{};
    for (const auto& [family, p, sc] : c.computed) {
      fits[index(family, p)] = fitWithSc(family, p, sc);
      // Must be exact: the tie cases need bit-equal SC values, and a rounding difference would
      // decide them before the order or family rule applied.
      ASSERT_EQ(SchwarzCriterion(fits[index(family, p)], n), sc);
    }
    const OptimalModel optimal = SelectOptimalModel(fits, n);
    EXPECT_EQ(optimal.Order, c.expected.Order);
    EXPECT_EQ(optimal.Family, c.expected.Family);
  }

  // A fit without admissible coefficients takes no part, however small its SC.
  std::array<ModelFit, FitCount> fits{};
  fits[0] = fitWithSc(A, 1, -1e30);
  fits[0].Admissible = false;
  EXPECT_EQ(SelectOptimalModel(fits, n).Order, 0);
  // An SC of 50 wins against -1e30 because the latter belongs to a fit that is not admissible.
  fits[5] = fitWithSc(G, 2, 50);
  const OptimalModel optimal = SelectOptimalModel(fits, n);
  EXPECT_EQ(optimal.Order, 2);
  EXPECT_EQ(optimal.Family, G);
}

TEST(GarchEstimator, ChoosesTheOptimalModelAmongComputedFits) {
  GarchEstimator estimator;
  estimator.SetSeries(GarchQuotes(400, 21));
  // Choosing before any estimation is allowed and leaves no optimal model.
  estimator.ChooseOptimalModel();
  EXPECT_EQ(estimator.OptimalOrder(), 0);
  RecordingObserver observer;
  ASSERT_TRUE(estimator.EstimateModel(ModelFamily::ARCH, 2, 3, observer).ok());
  estimator.ChooseOptimalModel();
  EXPECT_EQ(estimator.OptimalOrder(), 2);
  EXPECT_EQ(estimator.OptimalFamily(), ModelFamily::ARCH);
}

}  // namespace
}  // namespace krv
