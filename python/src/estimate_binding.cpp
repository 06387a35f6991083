// korvane.estimate: the ARCH / GARCH / GJR fits of korvane-batch estimate.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "binding_support.h"
#include "core/models/estimation/estimation_run.h"
#include "core/models/likelihood/model_spec.h"
#include "core/number_format.h"

namespace krv::python {
namespace {

// How the messages that refuse a setting name Python's arguments.
constexpr RequestWords kArgumentWords{.Refine = "refine=True"};

// The model list `models` names: None (the default list), a string as core's ParseModelList
// takes it, or a list of names, each as ModelNamed takes it, joined by commas.
std::optional<std::string> ModelListOf(const py::object& models) {
  // None becomes an empty optional, which differs from an empty string: the first leaves Models
  // unset, the second reaches ReadRequest as a value that was given.
  if (models.is_none()) return std::nullopt;
  // A str has to be taken before the vector cast below, because pybind11's conversion to a vector
  // refuses a str instead of splitting it into characters.
  if (py::isinstance<py::str>(models)) return models.cast<std::string>();
  std::string text;
  // A list of "GARCH(1,1)" and "GJR(1,1)" becomes "GARCH(1,1),GJR(1,1)", so the list form and the
  // string form go through the same parser. An element that is not a str makes the cast throw, and
  // an empty list gives an empty string, not nullopt.
  for (const std::string& word : models.cast<std::vector<std::string>>())
    text += (text.empty() ? "" : ",") + word;
  return text;
}

// The request of korvane.estimate's arguments; ParameterError with core's message for one it
// refuses.
EstimationRequest RequestOf(const py::object& models, long long passes, bool refine,
                            bool standardErrors, long long horizon, const std::string& dist,
                            const std::string& mean, const std::string& variance_start,
                            long long threads) {
  // Nothing is validated here: the values are only packed, and ReadRequest accepts or refuses them
  // as a whole. The three numbers stay long long up to WholeNumberSetting::Of, so this function
  // never narrows a large Python int before it can be checked.
  RequestSettings settings;
  settings.Models = ModelListOf(models);
  settings.Dist = dist;
  settings.Mean = mean;
  settings.VarianceStart = variance_start;
  settings.Passes = WholeNumberSetting::Of(passes);
  settings.ForecastHorizon = WholeNumberSetting::Of(horizon);
  settings.Threads = WholeNumberSetting::Of(threads);
  settings.Refine = refine;
  settings.StandardErrors = standardErrors;
  Result<EstimationRequest> request = ReadRequest(settings, kArgumentWords);
  // FailureKind::Parameter marks a refused argument. Estimate uses other kinds for a run that
  // fails or is stopped later.
  if (!request) throw Failure{FailureKind::Parameter, request.error()};
  // Moving the Result first lets value() hand over the request, with its list of models, without
  // copying it.
  return std::move(request).value();
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a family is added. ARCH leaves by break and shares the final return, which gives the
// function a result on every path.
const char* FamilyWord(ModelFamily family) {
  switch (family) {
    case ModelFamily::GARCH: return "GARCH";
    case ModelFamily::GJR: return "GJR";
    case ModelFamily::ARCH: break;
  }
  return "ARCH";
}

// What Python sees of one fitted model. Estimate or the unpickling function fills it once, and
// Python can only read its attributes. It holds Python references, so it must be created, copied
// and destroyed with the GIL held.
struct Fit {
  std::string Model;
  std::string Family;
  int Order = 0;
  // The options' words: "normal", "t" or "ged"; "zero" or "constant"; "c0" or "sample".
  std::string Dist = "normal", Mean = "zero", VarianceStart = "c0";
  // Admissible decides what the other members hold: without it LnL, Aic and Sc are None and
  // Coefficients has length 0, while Names and Line are filled all the same.
  bool Admissible = false;
  bool Refined = false;
  bool Converged = false;
  // The fields of korvane-batch's line for this model (ModelLineFields).
  std::vector<std::string> Line;
  // Unlike the members below that start as None, these three start as null handles, so code that
  // builds a Fit must assign them before Python can read it.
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

// What korvane-batch estimate --se / --forecast K adds to an admissible fit, from the run's
// details and their printed fields.
void AddFitDetails(const FitDetails& details, bool standardErrors, int horizon, Fit& fit) {
  // The printed fields are taken whatever the fit gave. The Python values below are set one by
  // one, and a member that is not reached keeps its initial None.
  fit.Details = DetailFields(details, standardErrors);
  if (standardErrors) {
    const Result<FitInference>& inference = details.Inference;
    // Both conditions are needed: the inference must exist, and its information matrix must be
    // regular. If either fails, all six arrays of errors, t-values and p-values stay None
    // together.
    if (inference && inference->Information == InformationState::Regular) {
      // Two passes over the same coefficients: the first fills Se, SignificanceStatistics and
      // PValues, the second their robust counterparts. The flag chooses both the source figures
      // and the member that receives them, so the two choices must stay in step.
      for (const bool robust : {false, true}) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> errors, tStatistics, pValues;
        for (const CoefficientInference& coefficient : inference->Coefficients) {
          // A coefficient without a standard error still adds an entry, NaN, to all three vectors.
          // Skipping it would shift later entries: with c0, c1, b1 and c1 on its bound, the errors
          // are a number, NaN, a number, and index 2 still belongs to b1.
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
    // The residual tests do not depend on the block above, so a fit whose standard errors are None
    // can still have its diagnostics.
    if (details.Diagnostics) {
      py::dict tests;
      // The table holds pointers, so the outcomes are not copied. Its strings are the dict keys
      // Python code looks up, and its order is the order of the dict.
      const std::pair<const char*, const TestOutcome*> named[] = {
          {"Q10", &details.Diagnostics->LjungBox10},
          {"Q20", &details.Diagnostics->LjungBox20},
          {"Q2_10", &details.Diagnostics->SquaredLjungBox10},
          {"Q2_20", &details.Diagnostics->SquaredLjungBox20},
          {"JB", &details.Diagnostics->JarqueBera}};
      for (const auto& [name, test] : named) {
        // A test that is not defined is entered as None instead of being left out, so the dict has
        // the same five keys whenever it exists. Both branches are wrapped in py::object because
        // the conditional needs one common type.
        tests[name] = test->Defined ? py::object(py::make_tuple(test->Statistic, test->P))
                                    : py::object(py::none());
      }
      fit.Diagnostics = tests;
    }
  }
  if (horizon > 0) {
    // The forecast is dereferenced without a test, so a positive horizon presumes a run that was
    // asked for the same horizon. Estimate ensures this by passing the horizon of the request it
    // ran.
    const VolatilityForecast& forecast = *details.Forecast;
    // The details are const, so ToArray is given a temporary copy of the deviations to move from.
    fit.Forecast = ToArray(std::vector<double>(forecast.StandardDeviations));
    std::vector<double> quantiles;
    // The quantiles are interleaved step by step, up to the shorter of the two vectors. With 1 %
    // quantiles -2.3, -2.5 and 5 % quantiles -1.6, -1.7 the flat list is -2.3, -1.6, -2.5, -1.7.
    for (std::size_t k = 0; k < forecast.Quantile1.size() && k < forecast.Quantile5.size(); ++k)
      quantiles.insert(quantiles.end(), {forecast.Quantile1[k], forecast.Quantile5[k]});
    // The -1 lets NumPy work out the number of rows: four values give two rows, -2.3, -1.6 and
    // -2.5, -1.7. The values were added in pairs, so the count always divides by 2.
    fit.Var = ToArray(std::move(quantiles)).attr("reshape")(-1, 2);
  }
}

// The fits, in the order of `models`, and the name of the optimal model (None when none of
// them is admissible).
py::tuple Estimate(NumberArray values, const py::object& models, long long passes, bool refine,
                   bool standardErrors, long long horizon, const std::string& dist,
                   const std::string& mean, const std::string& variance_start, long long threads,
                   const py::object& progress) {
  // The request is read first, while the GIL is held, because it goes through Python objects. A
  // refused setting is therefore reported before the values are looked at.
  const EstimationRequest request = RequestOf(models, passes, refine, standardErrors, horizon,
                                              dist, mean, variance_start, threads);
  // A span owns nothing. The by-value parameter values keeps its reference to the array until this
  // function returns, and so through the run that reads the quotes without the GIL.
  const std::span<const double> quotes = QuotesOf(values);
  EstimationRunObserver observer;
  ProgressBridge bridge(progress);
  // The lambda limits the time without the GIL to the computation: the destructor of released
  // takes the GIL back before run is used below. Code added inside it must not touch Python
  // objects unless it acquires the GIL itself.
  const EstimationRun run = [&] {
    py::gil_scoped_release released;
    return RunEstimation(quotes, request, observer, bridge.Step(0, 1));
  }();
  // The bridge is asked first, so that an exception it has pending is raised in place of the
  // general Failure. Only when there is none does cancelled() choose between a stopped run and a
  // failure of the data.
  if (!run.Outcome) {
    bridge.RaiseIfPending();
    throw Failure{run.Outcome.cancelled() ? FailureKind::Stopped : FailureKind::Data,
                  run.Outcome.error()};
  }
  std::vector<Fit> fits;
  // The fits keep the order of run.Models. Models without admissible coefficients are kept too, so
  // a caller can match fits to models by position.
  for (const ModelRun& model : run.Models) {
    const ModelFit& fit = model.Fit;
    const ModelFamily family = model.Model.Family;
    Fit result;
    result.Model = ModelName(family, model.Model.Order);
    result.Family = FamilyWord(family);
    result.Order = model.Model.Order;
    // Density, mean and start are options of the whole request, so these three words are the same
    // in every Fit of one call.
    result.Dist = DensityWord(request.Options.Density);
    result.Mean = MeanWord(request.Options.Mean);
    result.VarianceStart = StartWord(request.Options.Start);
    result.Admissible = fit.Admissible;
    result.Refined = fit.Refined;
    // Converged is about reaching a maximum and Refined about having moved off the grid. They are
    // separate flags, and a refined fit may still have Converged false.
    result.Converged = fit.IsMaximum();
    result.Line = ModelLineFields(fit, model.AIC, model.SC);
    // The names use the same index m and the same Count() as the coefficients below, which makes
    // Names[m] the label of coefficient m. __repr__ relies on this.
    for (int m = 0; m < fit.Count(); ++m)
      result.Names.push_back(ParameterName(family, model.Model.Order, request.Options, m));
    // Stays empty for an inadmissible fit, so Coefficients becomes an array of length 0 and not
    // None, and Python code can loop over it without a test.
    std::vector<double> coefficients;
    if (fit.Admissible) {
      result.LnL = py::float_(fit.LnL);
      result.Aic = py::float_(model.AIC);
      result.Sc = py::float_(model.SC);
      for (int m = 0; m < fit.Count(); ++m) coefficients.push_back(fit.Coefficient(m));
    } else {
      result.LnL = result.Aic = result.Sc = py::none();
    }
    result.Coefficients = ToArray(std::move(coefficients));
    // Without details the members that AddFitDetails fills keep their initial values: None for the
    // Python objects and an empty list for Details.
    if (model.Details)
      AddFitDetails(*model.Details, request.StandardErrors, request.ForecastHorizon, result);
    fits.push_back(std::move(result));
  }
  // Reached only on success, since the failures above leave by throwing. The fits are already
  // converted at this point.
  bridge.Finish();
  py::object optimal = py::none();
  // Order 0 is the mark for no optimal model.
  if (run.Optimal.Order != 0) optimal = py::str(ModelName(run.Optimal.Family, run.Optimal.Order));
  // The vector becomes a Python list here, each Fit wrapped as the class that BindEstimation
  // registers.
  return py::make_tuple(fits, optimal);
}

// The models `models` names, as korvane.estimate reads them.
std::vector<ModelChoice> ModelsNamed(const py::object& models) {
  // Only Models is set and the other settings keep their defaults. Reading goes through
  // ReadRequest as it does for a fit, so the helpers that use this function see the models, the
  // order and the refusals that the model list alone would give in estimate.
  RequestSettings settings;
  settings.Models = ModelListOf(models);
  Result<EstimationRequest> request = ReadRequest(settings, kArgumentWords);
  if (!request) throw Failure{FailureKind::Parameter, request.error()};
  // The request is a local that ends here, so its list is moved out instead of copied.
  return std::move(request->Models);
}

}  // namespace

// Registers Fit, the underscore functions that the Python side calls, and the constants it shares
// with core. No constructor is bound, so Python gets a Fit from _estimate or by unpickling.
void BindEstimation(py::module_& module) {
  // Attributes backed by C++ vectors, such as names and details, are converted to a new list at
  // each read, so changing that list does not change the Fit. The array and py::object members
  // return the same Python object each time.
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
             // Line[1] is the field after the model's name, which for such a fit holds the text
             // saying that there are no admissible coefficients.
             if (!fit.Admissible) return "<korvane.Fit " + fit.Model + " " + fit.Line[1] + ">";
             // The likelihood is written with Python's own repr and the coefficients with the
             // program's number format, so the digits shown may differ in style.
             std::string text = "<korvane.Fit " + fit.Model + " lnL=" +
                                py::repr(fit.LnL).cast<std::string>();
             // unchecked tests the number of dimensions once and then reads without bounds checks,
             // so the loop must stay within shape(0). A GARCH(1,1) fit with zero mean and normal
             // density lists c0, c1 and b1 after lnL.
             const auto c = fit.Coefficients.unchecked<1>();
             for (py::ssize_t j = 0; j < c.shape(0); ++j)
               text += " " + fit.Names[static_cast<std::size_t>(j)] + "=" + FormatGeneral(c(j));
             return text + ">";
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const Fit& fit) {
            // The positions in this tuple are the format of a pickled Fit, and the function below
            // reads them by number. A new member needs an entry here, a read there and a higher
            // count. Var is stored flat, or as None, and gets its two columns back on loading.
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
            // The count must equal the number of entries packed above, positions 0 to 24.
            const py::tuple state = StateOf(pickled, 25, "Fit");
            const py::object float64 = py::dtype::of<double>();
            Fit fit;
            fit.Model = state[0].cast<std::string>();
            fit.Family = state[1].cast<std::string>();
            fit.Order = state[2].cast<int>();
            fit.Admissible = state[3].cast<bool>();
            fit.Refined = state[4].cast<bool>();
            // These three are taken as the objects they are, since each may be a float or None.
            fit.LnL = state[5];
            fit.Aic = state[6];
            fit.Sc = state[7];
            fit.Coefficients = Restored<double>(state[8]);
            fit.Names = state[9].cast<std::vector<std::string>>();
            // The order must match positions 10 to 15 of the tuple: i = 2 reads state[12] into
            // SignificanceStatistics. Swapping two pointers would exchange arrays of the same type
            // and length without an error.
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
            // Undoes the flattening: a stored array of 6 values becomes 3 rows of 2. None, the
            // value of a fit made without a forecast, has no reshape and is left alone.
            if (!fit.Var.is_none()) fit.Var = fit.Var.attr("reshape")(-1, 2);
            fit.Dist = state[22].cast<std::string>();
            fit.Mean = state[23].cast<std::string>();
            fit.VarianceStart = state[24].cast<std::string>();
            return fit;
          }));
  // No argument has a default here, so the caller must give all eleven. Their order must follow
  // the parameters of Estimate, where se is standardErrors and forecast is horizon.
  module.def("_estimate", &Estimate, py::arg("values"), py::arg("models"), py::arg("passes"),
             py::arg("refine"), py::arg("se"), py::arg("forecast"), py::arg("dist"),
             py::arg("mean"), py::arg("variance_start"), py::arg("threads"),
             py::arg("progress"),
             "The fits and the optimal model's name; see korvane.estimate.");
  // Reads the model list and turns it into names without any data, so no fit is run.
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
        // Only the models and the three option words affect the names. The rest are placeholders
        // that ask for nothing extra: default passes, no refinement, no standard errors, horizon 0
        // and threads 0.
        const EstimationRequest request =
            RequestOf(models, DefaultPasses, false, false, 0, dist, mean, variance_start, 0);
        const ModelOptions& options = request.Options;
        std::vector<std::vector<std::string>> names;
        for (const ModelChoice& model : request.Models) {
          // The reference is to the element just added. A later emplace_back may move the
          // elements, so each turn of the loop takes a new reference.
          std::vector<std::string>& line = names.emplace_back();
          // The count depends on the options as well as on the order: GARCH(1,1) with normal
          // density and zero mean has c0, c1, b1, while Student t and a constant mean add mu and
          // nu and make it 5.
          for (int m = 0; m < ParameterCount(model.Family, model.Order, options); ++m)
            line.push_back(ParameterName(model.Family, model.Order, options, m));
        }
        return names;
      },
      py::arg("models"), py::arg("dist"), py::arg("mean"), py::arg("variance_start"),
      "The parameter names (Fit.names) of each model estimate() fits for `models` with these "
      "options, in its order.");
  module.def(
      "_grid_points",
      [](const py::object& models) {
        std::vector<std::pair<std::int64_t, std::int64_t>> points;
        for (const ModelChoice& model : ModelsNamed(models)) {
          // This gives counts only and no search is run. They belong to the family and order
          // alone, so density and mean are not parameters of this function.
          const GridPointCounts counts = SearchGridPoints(model.Family, model.Order);
          points.emplace_back(counts.FirstPass, counts.LaterPass);
        }
        return points;
      },
      py::arg("models"),
      "The grid points of each model's search for `models`, in estimate()'s order: (first "
      "pass, each later pass at most).");
  // These are copied from core when the module is set up, so Python code can compare with them
  // instead of repeating the texts. std::string makes each text a Python str.
  module.attr("DEFAULT_PASSES") = DefaultPasses;
  module.attr("NO_ADMISSIBLE_COEFFICIENTS") = std::string(kNoAdmissibleCoefficients);
  module.attr("NO_OPTIMAL_MODEL") = std::string(kNoOptimalModel);
  module.attr("CONSTANT_RETURNS") = std::string(kConstantReturns);
  module.attr("NOT_CONVERGED") = std::string(kNotConverged);
}

}  // namespace krv::python
