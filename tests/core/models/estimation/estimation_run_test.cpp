/*
 * Checks the path from a user's settings to a finished run. ReadRequest turns textual and numeric
 * settings into an EstimationRequest, or refuses them in the words of the front that asked.
 * RunEstimation then fits the requested models one after another, reports to an observer and a
 * progress callback, and picks the optimal model. Its results are compared with those of a
 * separate estimator, a direct computation or a fuller run, mostly for exact equality, so the
 * tests rely on fits being repeatable. The last test compares the predicted grid sizes with the
 * grids that the search plan builds.
 */
#include "core/models/estimation/estimation_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/garch_test_series.h"
#include "core/models/estimation/garch_search_plan.h"

namespace krv {
namespace {

// korvane-batch's spelling of the settings, and Python's (the defaults but for refine).
constexpr RequestWords kCommandWords{.ModelsPrefix = "--models: ",
                                     .Dist = "--dist",
                                     .Mean = "--mean",
                                     .VarianceStart = "--variance-start",
                                     .Passes = "--passes",
                                     .Forecast = "--forecast",
                                     .Threads = "--threads",
                                     .StandardErrors = "--se",
                                     .Refine = "--refine",
                                     .LowestHorizon = 1};
// The other names keep their plain form, such as dist or variance_start, and the lowest horizon
// stays 0, where the command line's is 1. The refusals below depend on both.
constexpr RequestWords kArgumentWords{.Refine = "refine=True"};

TEST(ReadRequest, SettingsNotGivenAreTheDefaults) {
  const Result<EstimationRequest> request = ReadRequest({}, kCommandWords);
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->Passes, DefaultPasses);
  ASSERT_EQ(request->Models.size(), DefaultModels().size());
  // Word is a C string, so the text is compared and not the pointer.
  for (std::size_t i = 0; i < request->Models.size(); ++i)
    EXPECT_STREQ(request->Models[i].Word, DefaultModels()[i].Word);
  EXPECT_EQ(request->Options, ModelOptions{});
  EXPECT_FALSE(request->Refine);
  EXPECT_FALSE(request->WantsDetails());
  EXPECT_EQ(request->Threads, 0);
}

TEST(ReadRequest, TakesEverySettingItIsGiven) {
  RequestSettings settings;
  // The two spellings are mixed on purpose of the check: the comma inside GARCH(1,1) must not
  // split the list, the blank after the separator is skipped, and both names come back in the
  // short form, GARCH11 and ARCH2.
  settings.Models = "GARCH(1,1), ARCH2";
  settings.Dist = "t";
  settings.Mean = "constant";
  settings.VarianceStart = "sample";
  // 40 passes and MaxForecastHorizon are the largest values accepted, so this also pins both
  // limits as inclusive.
  settings.Passes = WholeNumberSetting::Of(40);
  settings.ForecastHorizon = WholeNumberSetting::Of(MaxForecastHorizon);
  settings.Threads = WholeNumberSetting::Of(3);
  // Refine has to be on here: standard errors or a forecast without it would be refused.
  settings.Refine = settings.StandardErrors = true;
  const Result<EstimationRequest> request = ReadRequest(settings, kArgumentWords);
  ASSERT_TRUE(request) << request.error();
  ASSERT_EQ(request->Models.size(), 2u);
  EXPECT_STREQ(request->Models[0].Word, "GARCH11");
  EXPECT_STREQ(request->Models[1].Word, "ARCH2");
  EXPECT_EQ(request->Options.Density, InnovationDensity::StudentT);
  EXPECT_EQ(request->Options.Mean, MeanModel::Constant);
  EXPECT_EQ(request->Options.Start, VarianceStart::Sample);
  EXPECT_EQ(request->Passes, 40);
  EXPECT_EQ(request->ForecastHorizon, MaxForecastHorizon);
  EXPECT_EQ(request->Threads, 3);
  EXPECT_TRUE(request->Refine);
  EXPECT_TRUE(request->WantsDetails());
}

// Each refusal in both fronts' words, with the setting it names.
TEST(ReadRequest, RefusesTheFirstFaultInTheFrontsWords) {
  // One faulty set of settings with the setting to be blamed and the full message for each front.
  struct Case {
    const char* what;
    RequestSettings settings;
    RequestSetting setting;
    std::string command, argument;
  };
  // Builds settings that are valid apart from the change. Refine starts on so that a case with a
  // forecast horizon is refused for its own fault and not for the missing refinement; the two
  // unrefined cases switch it off again.
  const auto with = [](auto change) {
    RequestSettings settings;
    settings.Refine = true;
    change(settings);
    return settings;
  };
  // The % marks where the front's own name for the refine setting goes; the loop below fills it
  // in.
  const std::string details =
      " need %: standard errors, residual tests and forecasts belong to a maximum of the "
      "likelihood, which only the refined fit reaches.";
  const std::string horizonTail = " to " + std::to_string(MaxForecastHorizon);
  const std::vector<Case> cases{
      {"density", with([](auto& s) { s.Dist = "cauchy"; }), RequestSetting::Dist,
       "--dist must be normal, t or ged", "dist must be normal, t or ged"},
      {"mean", with([](auto& s) { s.Mean = "median"; }), RequestSetting::Mean,
       "--mean must be zero or constant", "mean must be zero or constant"},
      {"start", with([](auto& s) { s.VarianceStart = "h0"; }), RequestSetting::VarianceStart,
       "--variance-start must be c0 or sample", "variance_start must be c0 or sample"},
      {"models", with([](auto& s) { s.Models = "ARCH1,ARCH1"; }), RequestSetting::Models,
       "--models: model ARCH1 named twice", "model ARCH1 named twice"},
      {"passes low", with([](auto& s) { s.Passes = WholeNumberSetting::Of(1); }),
       RequestSetting::Passes, "--passes must be a whole number from 2 to 40",
       "passes must be a whole number from 2 to 40"},
      {"passes high", with([](auto& s) { s.Passes = WholeNumberSetting::Of(41); }),
       RequestSetting::Passes, "--passes must be a whole number from 2 to 40",
       "passes must be a whole number from 2 to 40"},
      {"passes unreadable", with([](auto& s) { s.Passes = WholeNumberSetting::Unreadable(); }),
       RequestSetting::Passes, "--passes must be a whole number from 2 to 40",
       "passes must be a whole number from 2 to 40"},
      {"horizon high",
       with([](auto& s) { s.ForecastHorizon = WholeNumberSetting::Of(MaxForecastHorizon + 1); }),
       RequestSetting::Forecast, "--forecast must be a whole number of steps from 1" + horizonTail,
       "forecast must be a whole number of steps from 0" + horizonTail},
      {"horizon negative", with([](auto& s) { s.ForecastHorizon = WholeNumberSetting::Of(-1); }),
       RequestSetting::Forecast, "--forecast must be a whole number of steps from 1" + horizonTail,
       "forecast must be a whole number of steps from 0" + horizonTail},
      {"se unrefined",
       with([](auto& s) {
         // Standard errors alone are enough to need refinement, and the message names both
         // settings whichever one was given.
         s.Refine = false;
         s.StandardErrors = true;
       }),
       RequestSetting::Details, "--se and --forecast" + details, "se and forecast" + details},
      {"forecast unrefined",
       with([](auto& s) {
         // A horizon of 5 is within range, so the missing refinement is the one thing left to
         // refuse.
         s.Refine = false;
         s.ForecastHorizon = WholeNumberSetting::Of(5);
       }),
       RequestSetting::Details, "--se and --forecast" + details, "se and forecast" + details},
      {"threads", with([](auto& s) { s.Threads = WholeNumberSetting::Of(-1); }),
       RequestSetting::Threads, "--threads must be 0 or more", "threads must be 0 or more"},
      // The words come first: a wrong density is named before wrong passes.
      {"first fault",
       with([](auto& s) {
         s.Passes = WholeNumberSetting::Of(99);
         s.Dist = "x";
       }),
       RequestSetting::Dist, "--dist must be normal, t or ged", "dist must be normal, t or ged"},
  };
  for (const Case& c : cases) {
    for (const bool command : {true, false}) {
      // Receives the setting at fault, which must be the same for both fronts although the
      // messages differ.
      RequestSetting refused{};
      const Result<EstimationRequest> request =
          ReadRequest(c.settings, command ? kCommandWords : kArgumentWords, &refused);
      ASSERT_FALSE(request) << c.what;
      std::string expected = command ? c.command : c.argument;
      // Messages without a % are left alone. With it, the command line's text becomes "--se and
      // --forecast need --refine: ..." and Python's "se and forecast need refine=True: ...".
      if (const auto mark = expected.find('%'); mark != std::string::npos)
        expected.replace(mark, 1, command ? "--refine" : "refine=True");
      EXPECT_EQ(request.error(), expected) << c.what;
      EXPECT_EQ(refused, c.setting) << c.what;
    }
  }
  // 0 steps ask for no forecast where the front spells it so; korvane-batch names no 0.
  RequestSettings zero;
  // Refine is left off here, so accepting 0 also shows that zero steps do not count as a request
  // for details.
  zero.ForecastHorizon = WholeNumberSetting::Of(0);
  EXPECT_TRUE(ReadRequest(zero, kArgumentWords));
  EXPECT_FALSE(ReadRequest(zero, kCommandWords));
}

// Counts what a run reports, and can make the search of one model fail.
class RecordingObserver : public EstimationRunObserver {
 public:
  void ModelChosen(const ModelChoice& model) override { chosen.push_back(model.Word); }
  void PassStarted(int /*percent*/) override {
    // Compares with the model announced last, so it relies on ModelChosen being called before that
    // model's first pass. An empty failIn matches no model word, and the observer then just
    // records.
    if (!chosen.empty() && chosen.back() == failIn)
      throw std::runtime_error("the observer gave up");
  }
  std::vector<std::string> chosen;
  std::string failIn;
};

// Four passes and one thread keep the fits small and repeatable. A test that fits the same model
// by itself must use the same pass count to get an equal result.
EstimationRequest RequestFor(std::vector<ModelChoice> models, bool refine) {
  EstimationRequest request;
  request.Models = std::move(models);
  request.Passes = 4;
  request.Refine = refine;
  request.Threads = 1;
  return request;
}

// The lookup's result is dereferenced unchecked, so word must be a name that ModelNamed knows.
ModelChoice Model(const char* word) { return *ModelNamed(word); }

// A run gives each model the fit that model alone gives, whatever else it fits and in whatever
// order, and the optimal model of all of them.
TEST(RunEstimation, EachFitIsTheModelsOwnAndTheOptimalModelIsChosenAmongThem) {
  const std::vector<double> quotes = testing::GarchQuotes(600, 11);
  for (const bool refine : {false, true}) {
    RecordingObserver observer;
    const EstimationRun run = RunEstimation(
        quotes, RequestFor({Model("GARCH11"), Model("ARCH2"), Model("ARCH1")}, refine), observer);
    ASSERT_TRUE(run.Outcome) << run.Outcome.error();
    EXPECT_EQ(observer.chosen, (std::vector<std::string>{"GARCH11", "ARCH2", "ARCH1"}));
    ASSERT_EQ(run.Models.size(), 3u);
    // Slots of models that are not in the request keep their empty fits, which the selection has
    // to pass over.
    std::array<ModelFit, FitCount> fits{};
    for (const ModelRun& model : run.Models) {
      // A new estimator for each model holds no earlier fit that could influence the result.
      GarchEstimator alone;
      alone.SetSeries(quotes);
      EstimationObserver silent;
      EstimateOptions options;
      options.Refine = refine;
      options.Threads = 1;
      ASSERT_TRUE(alone.EstimateModel(model.Model.Family, model.Model.Order, 4, silent, options));
      const ModelFit& expected = alone.Fit(model.Model.Family, model.Model.Order);
      // The equality is exact: the run must follow the same computation as the lone estimator, not
      // just reach a similar maximum.
      EXPECT_EQ(model.Fit.LnL, expected.LnL) << model.Model.Word;
      EXPECT_EQ(model.Fit.Line(), expected.Line()) << model.Model.Word;
      EXPECT_EQ(model.AIC, alone.AIC(model.Model.Family, model.Model.Order));
      EXPECT_EQ(model.SC, alone.SC(model.Model.Family, model.Model.Order));
      EXPECT_FALSE(model.Details) << "details were not asked for";
      // The ARCH orders fill the first MaxModelOrder slots and the GARCH orders the next: ARCH1 is
      // slot 0, ARCH2 slot 1 and GARCH11 slot MaxModelOrder. Any family but ARCH lands in the
      // second block, which holds here because the request names just ARCH and GARCH models.
      const int index = model.Model.Family == ModelFamily::ARCH ? model.Model.Order - 1
                                                                 : MaxModelOrder + model.Model.Order - 1;
      fits[static_cast<std::size_t>(index)] = model.Fit;
    }
    // The choice is made again from the copied fits, with the number of quotes as the sample size,
    // and the run must agree with it.
    const OptimalModel optimal = SelectOptimalModel(fits, static_cast<double>(quotes.size()));
    ASSERT_NE(optimal.Order, 0);
    EXPECT_EQ(run.Optimal.Order, optimal.Order);
    EXPECT_EQ(run.Optimal.Family, optimal.Family);
    ASSERT_NE(run.OptimalRun(), nullptr);
    EXPECT_EQ(run.OptimalRun()->Model.Family, optimal.Family);
    EXPECT_EQ(run.OptimalRun()->Model.Order, optimal.Order);
  }
}

TEST(RunEstimation, GivesTheDetailsOfEachAdmissibleFitWithTheAskedHorizon) {
  const std::vector<double> quotes = testing::GarchQuotes(800, 5);
  // Refinement is on because the details belong to a maximum of the likelihood.
  EstimationRequest request = RequestFor({Model("ARCH1"), Model("GARCH11")}, true);
  request.StandardErrors = true;
  request.ForecastHorizon = 7;
  RecordingObserver observer;
  const EstimationRun run = RunEstimation(quotes, request, observer);
  ASSERT_TRUE(run.Outcome) << run.Outcome.error();
  ASSERT_EQ(run.Models.size(), 2u);
  for (const ModelRun& model : run.Models) {
    ASSERT_TRUE(model.Fit.Admissible);
    ASSERT_TRUE(model.Details) << model.Model.Word;
    ASSERT_TRUE(model.Details->Forecast);
    // A horizon of 7 gives one standard deviation per step ahead.
    EXPECT_EQ(model.Details->Forecast->StandardDeviations.size(), 7u);
    // The details are computed again from the quotes and the stored fit, and the two are compared
    // field by field in their output form.
    EXPECT_EQ(DetailFields(*model.Details, true), DetailFields(DetailFit(quotes, model.Fit, 7), true))
        << model.Model.Word;
  }
}

// Progress runs over RunModelUnits per model without going back; a stop ends the run after the
// models that completed, and the optimal model is chosen among them.
TEST(RunEstimation, ReportsProgressOverAllModelsAndStopsBetweenThem) {
  const std::vector<double> quotes = testing::GarchQuotes(500, 3);
  const EstimationRequest request = RequestFor({Model("ARCH1"), Model("ARCH2")}, true);
  std::int64_t last = -1;
  bool steady = true, sameTotal = true;
  RecordingObserver observer;
  const EstimationRun full =
      RunEstimation(quotes, request, observer, [&](std::int64_t done, std::int64_t total) {
        steady = steady && done >= last && done <= total;
        // The total covers both models from the first report on, so a caller can size a progress
        // bar once.
        sameTotal = sameTotal && total == 2 * RunModelUnits;
        last = done;
        return true;
      });
  ASSERT_TRUE(full.Outcome);
  EXPECT_TRUE(steady);
  EXPECT_TRUE(sameTotal);
  EXPECT_EQ(last, 2 * RunModelUnits);

  RecordingObserver stopped;
  // Refuses at one and a half models' worth of units: ARCH1 has finished and ARCH2 is about half
  // way. The half-searched model must leave no entry in Models.
  const EstimationRun run = RunEstimation(
      quotes, request, stopped,
      [](std::int64_t done, std::int64_t) { return done < RunModelUnits + RunModelUnits / 2; });
  ASSERT_FALSE(run.Outcome);
  // A stop is told apart from a failure, which also leaves Outcome false but carries a message and
  // is not cancelled.
  EXPECT_TRUE(run.Outcome.cancelled());
  ASSERT_EQ(run.Models.size(), 1u);
  // Stopping later must not alter a fit that was already complete.
  EXPECT_EQ(run.Models[0].Fit.Line(), full.Models[0].Fit.Line());
  EXPECT_EQ(run.Optimal.Order, 1);
  EXPECT_EQ(run.Optimal.Family, ModelFamily::ARCH);
}

TEST(RunEstimation, AFailedSearchEndsTheRunWithItsMessageAndKeepsTheModelsBefore) {
  const std::vector<double> quotes = testing::GarchQuotes(400, 8);
  GarchEstimator estimator;
  // With this form of RunEstimation the caller owns the estimator and has given it the series, so
  // its fits can be inspected after the run.
  estimator.SetSeries(quotes);
  RecordingObserver observer;
  observer.failIn = "GARCH11";
  const EstimationRun run = RunEstimation(
      estimator, quotes, RequestFor({Model("ARCH1"), Model("GARCH11"), Model("ARCH2")}, false),
      observer);
  ASSERT_FALSE(run.Outcome);
  EXPECT_FALSE(run.Outcome.cancelled());
  // The observer's exception does not escape the run. Its text ends the message, after the model's
  // display name, GARCH(1,1), and not the request word GARCH11.
  EXPECT_EQ(run.Outcome.error(), "The search of GARCH(1,1) failed: the observer gave up.");
  ASSERT_EQ(run.Models.size(), 1u);
  EXPECT_STREQ(run.Models[0].Model.Word, "ARCH1");
  EXPECT_FALSE(estimator.Fit(ModelFamily::GARCH, 1).Computed);
  EXPECT_FALSE(estimator.Fit(ModelFamily::ARCH, 2).Computed) << "the run went on after it";
  EXPECT_EQ(run.Optimal.Order, 1);
}

// An estimator that has fitted before keeps those fits for the optimal model (the estimate
// window's rows accumulate), and takes the request's options.
TEST(RunEstimation, ChoosesTheOptimalModelAmongAllTheEstimatorsFits) {
  const std::vector<double> quotes = testing::GarchQuotes(700, 21);
  GarchEstimator estimator;
  estimator.SetSeries(quotes);
  RecordingObserver observer;
  // The first run leaves its GARCH(1,1) fit in the estimator; the second asks for ARCH1 alone and
  // still has to weigh both.
  ASSERT_TRUE(
      RunEstimation(estimator, quotes, RequestFor({Model("GARCH11")}, false), observer).Outcome);
  const EstimationRun second =
      RunEstimation(estimator, quotes, RequestFor({Model("ARCH1")}, false), observer);
  ASSERT_TRUE(second.Outcome);
  EXPECT_TRUE(estimator.Fit(ModelFamily::GARCH, 1).Computed);
  EXPECT_EQ(second.Optimal.Order, estimator.OptimalOrder());
  EXPECT_EQ(second.Optimal.Family, estimator.OptimalFamily());
  // The smaller criterion wins, so this confirms that the series really makes the earlier fit the
  // optimal one before the checks that depend on it.
  EXPECT_LT(estimator.SC(ModelFamily::GARCH, 1), estimator.SC(ModelFamily::ARCH, 1))
      << "the GARCH series should favour GARCH(1,1)";
  EXPECT_EQ(second.Optimal.Family, ModelFamily::GARCH);
  // OptimalRun looks among the models of its own run, so a caller must be ready for null even when
  // Optimal names a model.
  EXPECT_EQ(second.OptimalRun(), nullptr) << "an earlier run fitted the optimal model";

  EstimationRequest other = RequestFor({Model("ARCH1")}, true);
  other.Options.Density = InnovationDensity::StudentT;
  ASSERT_TRUE(RunEstimation(estimator, quotes, other, observer).Outcome);
  EXPECT_EQ(estimator.Options().Density, InnovationDensity::StudentT);
  EXPECT_FALSE(estimator.Fit(ModelFamily::GARCH, 1).Computed) << "fits of other options go";
}

// The first pass's points as the grid's table gives them; a later pass holds at most three
// values per lag and 21 (11 for the two largest GARCH models) of c0, no fewer than a pass
// centred inside every range holds.
TEST(SearchGridPoints, AreTheGridsOfTheSearch) {
  struct Case {
    const char* word;
    std::int64_t first, later;
  };
  // The later counts are 3 to the number of lag coefficients, times the values of c0. ARCH2 has
  // two such coefficients, giving 9 * 21 = 189; GARCH33 has six, giving 729 * 11 = 8019. GJR
  // models have the counts of the GARCH models of their order, since they share that grid.
  const Case cases[] = {{"ARCH1", 903, 3 * 21},        {"ARCH2", 1809, 9 * 21},
                        {"ARCH3", 2727, 27 * 21},      {"ARCH4", 8181, 81 * 21},
                        {"GARCH11", 909, 9 * 21},      {"GARCH22", 8181, 81 * 21},
                        {"GARCH33", 22599, 729 * 11},  {"GARCH44", 85293, 6561 * 11},
                        {"GJR11", 909, 9 * 21},        {"GJR22", 8181, 81 * 21}};
  for (const Case& c : cases) {
    const ModelChoice model = Model(c.word);
    const GridPointCounts counts = SearchGridPoints(model.Family, model.Order);
    EXPECT_EQ(counts.FirstPass, c.first) << c.word;
    EXPECT_EQ(counts.LaterPass, c.later) << c.word;
    SearchPlan plan(GridFamily(model.Family), model.Order);
    // One vector of 0.3 serves twice: copied as the centre of c0 and the c's, and viewed for the
    // b's. Only the copy gets the small c0, so the first b stays at 0.3.
    const std::vector<double> c0AndC(static_cast<std::size_t>(model.Order) + 1, 0.3);
    std::vector<double> centre = c0AndC;
    centre[0] = 0.005;
    plan.Recentre(centre, GridFamily(model.Family) == ModelFamily::GARCH
                              ? std::span<const double>(c0AndC.data(), model.Order)
                              : std::span<const double>());
    EXPECT_LE(GridSize(plan.Axes()), counts.LaterPass) << c.word;
    // The division comes first and drops the remainder: ARCH1's 63 gives 5 * 10 = 50 as the lower
    // limit, and GARCH33's 8019 gives 7290, which is 10 of its 11 values of c0.
    EXPECT_GE(GridSize(plan.Axes()), counts.LaterPass / 11 * 10) << c.word;
  }
}

}  // namespace
}  // namespace krv
