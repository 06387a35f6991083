// korvane.estimate: the ARCH / GARCH / GJR fits of korvane-batch estimate.
#include <cmath>
#include <limits>

#include "binding_support.h"
#include "core/models/estimation/estimate_models.h"
#include "core/models/inference/fit_details.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/likelihood/model_spec.h"
#include "core/number_format.h"
#include "core/models/inference/volatility_forecast.h"

namespace krv::python {
namespace {

// The models named by `models`: None (the default list), a string as core's ParseModelList
// takes it, or a list of names, each as ModelNamed takes it.
std::vector<ModelChoice> ModelsNamed(const py::object& models) {
  if (models.is_none()) return DefaultModels();
  std::string text;
  if (py::isinstance<py::str>(models)) {
    text = models.cast<std::string>();
  } else {
    for (const std::string& word : models.cast<std::vector<std::string>>()) {
      text += (text.empty() ? "" : ",") + word;
    }
  }
  Result<std::vector<ModelChoice>> chosen = ParseModelList(text);
  if (!chosen) throw Failure{FailureKind::Parameter, chosen.error()};
  return std::move(chosen).value();
}

// The model options the words name, as korvane-batch's --dist, --mean and --variance-start take
// them; ParameterError for another word.
ModelOptions OptionsNamed(const std::string& dist, const std::string& mean,
                          const std::string& variance_start) {
  ModelOptions options;
  const std::optional<InnovationDensity> density = DensityNamed(dist);
  if (!density) throw Failure{FailureKind::Parameter, "dist must be normal, t or ged"};
  const std::optional<MeanModel> meanModel = MeanNamed(mean);
  if (!meanModel) throw Failure{FailureKind::Parameter, "mean must be zero or constant"};
  const std::optional<VarianceStart> start = StartNamed(variance_start);
  if (!start) throw Failure{FailureKind::Parameter, "variance_start must be c0 or sample"};
  options.Density = *density;
  options.Mean = *meanModel;
  options.Start = *start;
  return options;
}

const char* FamilyWord(ModelFamily family) {
  switch (family) {
    case ModelFamily::GARCH: return "GARCH";
    case ModelFamily::GJR: return "GJR";
    case ModelFamily::ARCH: break;
  }
  return "ARCH";
}

struct Fit {
  std::string Model;
  std::string Family;
  int Order = 0;
  // The options' words: "normal", "t" or "ged"; "zero" or "constant"; "c0" or "sample".
  std::string Dist = "normal", Mean = "zero", VarianceStart = "c0";
  bool Admissible = false;
  bool Refined = false;
  bool Converged = false;
  // The fields of korvane-batch's line for this model (ModelLineFields).
  std::vector<std::string> Line;
  py::object LnL, Aic, Sc;  // None without admissible coefficients
  py::array_t<double> Coefficients;
  // c0 .. cp, then b1 .. bp for GARCH and GJR, gamma1 .. gammap for GJR, mu, nu.
  std::vector<std::string> Names;
  // With se=True: the standard errors by coefficient (NaN on a bound), None when the fit gives
  // none, and the residual tests; with forecast=K the forecast standard deviations.
  py::object Se = py::none(), RobustSe = py::none(), Diagnostics = py::none();
  // With se=True: the t-value of each coefficient and its two-sided normal p-value, plain and
  // robust (NaN for a coefficient on a bound), None where the standard errors are None.
  py::object SignificanceStatistics = py::none(), PValues = py::none();
  py::object RobustSignificanceStatistics = py::none(), RobustPValues = py::none();
  py::object Forecast = py::none();
  // With forecast=K: K x 2, the 1 % and 5 % quantiles of the return at each step.
  py::object Var = py::none();
  // The fields of the lines korvane-batch prints below the model's line, label first.
  std::vector<std::vector<std::string>> Details;
};

// What korvane-batch estimate --se / --forecast K adds to an admissible fit, from the one core
// step and its printed fields.
void AddFitDetails(std::span<const double> quotes, const ModelFit& modelFit, bool standardErrors,
                   int horizon, Fit& fit) {
  const FitDetails details = DetailFit(quotes, modelFit, horizon);
  if (!details.Volatility) throw Failure{FailureKind::Data, details.Volatility.error()};
  if (!details.Forecast) throw Failure{FailureKind::Data, details.Forecast.error()};
  fit.Details = DetailFields(details, standardErrors);
  if (standardErrors) {
    const Result<FitInference>& inference = details.Inference;
    if (inference && inference->Information == InformationState::Regular) {
      for (const bool robust : {false, true}) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> errors, tStatistics, pValues;
        for (const CoefficientInference& coefficient : inference->Coefficients) {
          const bool given = coefficient.HasStandardError;
          errors.push_back(!given ? nan
                                  : robust ? coefficient.RobustStandardError
                                           : coefficient.StandardError);
          tStatistics.push_back(!given ? nan : robust ? coefficient.RobustT : coefficient.T);
          pValues.push_back(!given ? nan : robust ? coefficient.RobustP : coefficient.P);
        }
        (robust ? fit.RobustSe : fit.Se) = ToArray(std::move(errors));
        (robust ? fit.RobustSignificanceStatistics : fit.SignificanceStatistics) =
            ToArray(std::move(tStatistics));
        (robust ? fit.RobustPValues : fit.PValues) = ToArray(std::move(pValues));
      }
    }
    if (details.Diagnostics) {
      py::dict tests;
      const std::pair<const char*, const TestOutcome*> named[] = {
          {"Q10", &details.Diagnostics->LjungBox10},
          {"Q20", &details.Diagnostics->LjungBox20},
          {"Q2_10", &details.Diagnostics->SquaredLjungBox10},
          {"Q2_20", &details.Diagnostics->SquaredLjungBox20},
          {"JB", &details.Diagnostics->JarqueBera}};
      for (const auto& [name, test] : named) {
        tests[name] = test->Defined ? py::object(py::make_tuple(test->Statistic, test->P))
                                    : py::object(py::none());
      }
      fit.Diagnostics = tests;
    }
  }
  if (horizon > 0) {
    const VolatilityForecast& forecast = *details.Forecast;
    fit.Forecast = ToArray(std::vector<double>(forecast.StandardDeviations));
    std::vector<double> quantiles;
    for (std::size_t k = 0; k < forecast.Quantile1.size() && k < forecast.Quantile5.size(); ++k)
      quantiles.insert(quantiles.end(), {forecast.Quantile1[k], forecast.Quantile5[k]});
    fit.Var = ToArray(std::move(quantiles)).attr("reshape")(-1, 2);
  }
}

// The fits, in the order of `models`, and the name of the optimal model (None when none of
// them is admissible).
py::tuple Estimate(NumberArray values, const py::object& models, int passes, bool refine,
                   bool standardErrors, int horizon, const std::string& dist,
                   const std::string& mean, const std::string& variance_start, int threads,
                   const py::object& progress) {
  const std::vector<ModelChoice> chosen = ModelsNamed(models);
  const ModelOptions modelOptions = OptionsNamed(dist, mean, variance_start);
  if (passes < MinPasses || passes > MaxPasses)
    throw Failure{FailureKind::Parameter, "passes must be a whole number from 2 to 40"};
  if (horizon < 0 || horizon > MaxForecastHorizon) {
    throw Failure{FailureKind::Parameter, "forecast must be a whole number of steps from 0 to " +
                                              std::to_string(MaxForecastHorizon)};
  }
  if ((standardErrors || horizon > 0) && !refine) {
    throw Failure{FailureKind::Parameter,
                  "se and forecast need refine=True: standard errors, residual tests and "
                  "forecasts belong to a maximum of the likelihood, which only the refined fit "
                  "reaches."};
  }
  if (threads < 0) throw Failure{FailureKind::Parameter, "threads must be 0 or more"};
  const std::span<const double> quotes = QuotesOf(values);

  GarchEstimator estimator;
  EstimateOptions options;
  options.Refine = refine;
  options.Threads = threads;
  EstimationObserver observer;
  ProgressBridge bridge(progress);
  std::vector<Fit> fits;
  {
    py::gil_scoped_release released;
    estimator.SetSeries(quotes);
    estimator.SetModelOptions(modelOptions);
  }
  const double share = 1.0 / static_cast<double>(chosen.size());
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const ModelChoice& model = chosen[i];
    RunReleased(bridge, FailureKind::Data, [&] {
      return estimator.EstimateModel(model.Family, model.Order, passes, observer, options,
                                     bridge.Step(static_cast<double>(i) * share, share));
    });
    const ModelFit& fit = estimator.Fit(model.Family, model.Order);
    Fit result;
    result.Model = ModelName(model.Family, model.Order);
    result.Family = FamilyWord(model.Family);
    result.Order = model.Order;
    result.Dist = DensityWord(modelOptions.Density);
    result.Mean = MeanWord(modelOptions.Mean);
    result.VarianceStart = StartWord(modelOptions.Start);
    result.Admissible = fit.Admissible;
    result.Refined = fit.Refined;
    result.Converged = fit.IsMaximum();
    result.Line = ModelLineFields(fit, estimator.AIC(model.Family, model.Order),
                                  estimator.SC(model.Family, model.Order));
    for (int m = 0; m < fit.Count(); ++m)
      result.Names.push_back(ParameterName(model.Family, model.Order, modelOptions, m));
    std::vector<double> coefficients;
    if (fit.Admissible) {
      result.LnL = py::float_(fit.LnL);
      result.Aic = py::float_(estimator.AIC(model.Family, model.Order));
      result.Sc = py::float_(estimator.SC(model.Family, model.Order));
      for (int m = 0; m < fit.Count(); ++m) coefficients.push_back(fit.Coefficient(m));
    } else {
      result.LnL = result.Aic = result.Sc = py::none();
    }
    result.Coefficients = ToArray(std::move(coefficients));
    if (fit.Admissible && (standardErrors || horizon > 0))
      AddFitDetails(quotes, fit, standardErrors, horizon, result);
    fits.push_back(std::move(result));
  }
  bridge.Finish();
  estimator.ChooseOptimalModel();
  py::object optimal = py::none();
  if (estimator.OptimalOrder() != 0)
    optimal = py::str(ModelName(estimator.OptimalFamily(), estimator.OptimalOrder()));
  return py::make_tuple(fits, optimal);
}

}  // namespace

void BindEstimation(py::module_& module) {
  py::class_<Fit>(module, "Fit", "The maximum-likelihood fit of one model.")
      .def_readonly("model", &Fit::Model, "The model's name, e.g. \"GARCH(1,1)\".")
      .def_readonly("family", &Fit::Family, "\"ARCH\", \"GARCH\" or \"GJR\".")
      .def_readonly("order", &Fit::Order, "p.")
      .def_readonly("dist", &Fit::Dist,
                    "The innovation density the model was fitted with: \"normal\", \"t\" "
                    "(Student t with unit variance) or \"ged\".")
      .def_readonly("mean", &Fit::Mean, "The mean: \"zero\" or \"constant\" (mu estimated).")
      .def_readonly("variance_start", &Fit::VarianceStart,
                    "The variance start: \"c0\" (h1 = c0) or \"sample\" (the mean squared "
                    "residual).")
      .def_readonly("admissible", &Fit::Admissible,
                    "False when the search found no admissible coefficients; lnl, aic and sc "
                    "are then None and coefficients is empty.")
      .def_readonly("refined", &Fit::Refined,
                    "The local maximisation moved the coefficients off the grid.")
      .def_readonly("converged", &Fit::Converged,
                    "The refinement reached a maximum of the likelihood (its scaled gradient "
                    "vanishes); False for a grid fit and for a refinement that did not converge, "
                    "whose coefficients have no standard errors.")
      .def_readonly("lnl", &Fit::LnL, "The log-likelihood ln L.")
      .def_readonly("aic", &Fit::Aic, "Akaike's criterion 2k - 2 ln L.")
      .def_readonly("sc", &Fit::Sc, "Schwarz's criterion k ln N - 2 ln L.")
      .def_readonly("coefficients", &Fit::Coefficients,
                    "c0 .. cp, then b1 .. bp for GARCH and GJR, gamma1 .. gammap for GJR, mu "
                    "with a constant mean, nu with Student t or GED, as korvane-batch prints "
                    "them.")
      .def_readonly("names", &Fit::Names,
                    "The coefficients' names in their order: c0 (the constant), c1 .. cp (of "
                    "the lagged squared returns), b1 .. bp (of the lagged variances) for GARCH "
                    "and GJR, gamma1 .. gammap (of the lagged squared falls) for GJR, mu (the "
                    "constant mean), nu (the shape of t or GED); also for a fit without "
                    "admissible coefficients.")
      .def_readonly("se", &Fit::Se,
                    "With se=True: the standard error of each coefficient (NaN for one on a "
                    "bound), or None when the information matrix gives none.")
      .def_readonly("robust_se", &Fit::RobustSe,
                    "With se=True: the quasi-maximum-likelihood (sandwich) standard errors, as "
                    "se.")
      .def_readonly("tvalues", &Fit::SignificanceStatistics,
                    "With se=True: each coefficient over its standard error (NaN on a bound), "
                    "or None with se None.")
      .def_readonly("pvalues", &Fit::PValues,
                    "With se=True: the two-sided normal p-value of each t-value, as tvalues.")
      .def_readonly("robust_tvalues", &Fit::RobustSignificanceStatistics,
                    "With se=True: each coefficient over its robust standard error, as "
                    "tvalues.")
      .def_readonly("robust_pvalues", &Fit::RobustPValues,
                    "With se=True: the two-sided normal p-value of each robust t-value.")
      .def_readonly("diagnostics", &Fit::Diagnostics,
                    "With se=True: the tests of the standardised residuals, a dict of Q10, Q20 "
                    "(Ljung-Box), Q2_10, Q2_20 (of the squares) and JB (Jarque-Bera), each "
                    "(statistic, p) or None when the sample cannot give it.")
      .def_readonly("forecast", &Fit::Forecast,
                    "With forecast=K: the conditional standard deviation expected 1 .. K steps "
                    "after the last return.")
      .def_readonly("var", &Fit::Var,
                    "With forecast=K: the Value-at-Risk, a K x 2 array whose row k - 1 holds "
                    "the 1 % and the 5 % quantile of the return k steps after the last one, "
                    "under the fitted mean, variance forecast and innovation density.")
      .def_readonly("details", &Fit::Details,
                    "The fields of korvane-batch estimate's lines below the model's line (se, "
                    "robust_se, diagnostics, forecast, var), label first, as it prints them.")
      .def(
          "fields", [](const Fit& fit) { return fit.Line; },
          R"(The fields of korvane-batch estimate's line for this model, as it prints them:
the name, then ln L, AIC, SC and the coefficients in the program's number format, or
"no admissible coefficients".)")
      .def("__repr__",
           [](const Fit& fit) {
             if (!fit.Admissible) return "<korvane.Fit " + fit.Model + " " + fit.Line[1] + ">";
             std::string text = "<korvane.Fit " + fit.Model + " lnL=" +
                                py::repr(fit.LnL).cast<std::string>();
             const auto c = fit.Coefficients.unchecked<1>();
             for (py::ssize_t j = 0; j < c.shape(0); ++j)
               text += " " + fit.Names[static_cast<std::size_t>(j)] + "=" + FormatGeneral(c(j));
             return text + ">";
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const Fit& fit) {
            return py::make_tuple(fit.Model, fit.Family, fit.Order, fit.Admissible, fit.Refined,
                                  fit.LnL, fit.Aic, fit.Sc, fit.Coefficients, fit.Names,
                                  fit.Se, fit.RobustSe, fit.SignificanceStatistics,
                                  fit.PValues, fit.RobustSignificanceStatistics,
                                  fit.RobustPValues, fit.Diagnostics,
                                  fit.Forecast, fit.Details, fit.Converged, fit.Line,
                                  fit.Var.is_none() ? py::object(py::none())
                                                    : fit.Var.attr("reshape")(-1),
                                  fit.Dist, fit.Mean, fit.VarianceStart);
          },
          [](const py::tuple& pickled) {
            const py::tuple state = StateOf(pickled, 25, "Fit");
            const py::object float64 = py::dtype::of<double>();
            Fit fit;
            fit.Model = state[0].cast<std::string>();
            fit.Family = state[1].cast<std::string>();
            fit.Order = state[2].cast<int>();
            fit.Admissible = state[3].cast<bool>();
            fit.Refined = state[4].cast<bool>();
            fit.LnL = state[5];
            fit.Aic = state[6];
            fit.Sc = state[7];
            fit.Coefficients = Restored<double>(state[8]);
            fit.Names = state[9].cast<std::vector<std::string>>();
            py::object* arrays[] = {&fit.Se,
                                    &fit.RobustSe,
                                    &fit.SignificanceStatistics,
                                    &fit.PValues,
                                    &fit.RobustSignificanceStatistics,
                                    &fit.RobustPValues};
            for (std::size_t i = 0; i < std::size(arrays); ++i)
              *arrays[i] = RestoredArray(state[10 + i], float64);
            fit.Diagnostics = state[16];
            fit.Forecast = RestoredArray(state[17], float64);
            fit.Details = state[18].cast<std::vector<std::vector<std::string>>>();
            fit.Converged = state[19].cast<bool>();
            fit.Line = state[20].cast<std::vector<std::string>>();
            fit.Var = RestoredArray(state[21], float64);
            if (!fit.Var.is_none()) fit.Var = fit.Var.attr("reshape")(-1, 2);
            fit.Dist = state[22].cast<std::string>();
            fit.Mean = state[23].cast<std::string>();
            fit.VarianceStart = state[24].cast<std::string>();
            return fit;
          }));
  module.def("_estimate", &Estimate, py::arg("values"), py::arg("models"), py::arg("passes"),
             py::arg("refine"), py::arg("se"), py::arg("forecast"), py::arg("dist"),
             py::arg("mean"), py::arg("variance_start"), py::arg("threads"),
             py::arg("progress"),
             "The fits and the optimal model's name; see korvane.estimate.");
  module.def(
      "_model_names",
      [](const py::object& models) {
        std::vector<std::string> names;
        for (const ModelChoice& model : ModelsNamed(models))
          names.push_back(ModelName(model.Family, model.Order));
        return names;
      },
      py::arg("models"), "The names of the models estimate() fits for `models`, in its order.");
  module.def(
      "_parameter_names",
      [](const py::object& models, const std::string& dist, const std::string& mean,
         const std::string& variance_start) {
        const ModelOptions options = OptionsNamed(dist, mean, variance_start);
        std::vector<std::vector<std::string>> names;
        for (const ModelChoice& model : ModelsNamed(models)) {
          std::vector<std::string>& line = names.emplace_back();
          for (int m = 0; m < ParameterCount(model.Family, model.Order, options); ++m)
            line.push_back(ParameterName(model.Family, model.Order, options, m));
        }
        return names;
      },
      py::arg("models"), py::arg("dist"), py::arg("mean"), py::arg("variance_start"),
      "The parameter names (Fit.names) of each model estimate() fits for `models` with these "
      "options, in its order.");
  module.attr("NO_ADMISSIBLE_COEFFICIENTS") = std::string(kNoAdmissibleCoefficients);
  module.attr("NO_OPTIMAL_MODEL") = std::string(kNoOptimalModel);
  module.attr("CONSTANT_RETURNS") = std::string(kConstantReturns);
  module.attr("NOT_CONVERGED") = std::string(kNotConverged);
}

}  // namespace krv::python
