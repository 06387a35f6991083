// korvane.correlation and volatility: the lagged correlations of one or two series, with the
// settings and defaults of korvane-batch correlation and volatility.
#include "binding_support.h"
#include "chart/correlation_chart_data.h"
#include "chart/volatility_chart_data.h"
#include "core/analysis/correlation_analysis.h"
#include "core/analysis/robust_correlation_band.h"
#include "core/analysis/volatility_analysis.h"

namespace krv::python {
namespace {

struct Correlation {
  std::string Between;
  py::array_t<int> Lags;
  py::array_t<double> Values;
  double Band = 0;
  double LagZero = 0;
  py::object RobustBand = py::none();  // the robust half-width by lag, or None
};

Correlation ComputeCorrelation(NumberArray values, std::optional<NumberArray> with,
                               const std::string& interp, const std::string& between,
                               const std::optional<int>& range, const std::string& band,
                               const py::object& progress) {
  const Interpretation interpretation = InterpretationNamed(interp);
  if (band != "iid" && band != "robust")
    throw Failure{FailureKind::Parameter, "band must be \"iid\" or \"robust\""};
  const std::optional<CorrelationChoice> choice = ParseCorrelationChoice(between);
  if (!choice) throw Failure{FailureKind::Parameter, "between must be 1-1, 2-1, 1-2 or 2-2"};
  if (!with && *choice != CorrelationChoice::OneToOne)
    throw Failure{FailureKind::Parameter, "between " + between + " needs a second series (with_)"};
  if (range && *range < 1) throw Failure{FailureKind::Parameter, "range must be at least 1"};
  const std::span<const double> first = QuotesOf(values);
  const std::span<const double> second =
      with ? QuotesOf(*with, "with_") : std::span<const double>();

  CorrelationAnalysis analysis;
  // Chosen before the data are set up, so that each series is interpreted once.
  analysis.Interpret(interpretation);
  Check(analysis.SetupData(first, second), FailureKind::Data);
  analysis.SetChoice(*choice);
  const int lags = analysis.LagCount(analysis.Choice());
  if (range && *range > lags) {
    throw Failure{FailureKind::Parameter,
                  "range must be from 1 to " + std::to_string(lags) + " for these data"};
  }
  // Without a range, every lag, as the window opens.
  const int shown = range.value_or(DefaultCorrelationSettings(analysis).Range);
  ProgressBridge bridge(progress);
  RunReleased(bridge, FailureKind::Data,
              [&] { return analysis.ComputeCorrelations(bridge.Step(0, 1)); });
  bridge.Finish();
  std::vector<double> robust;
  if (band == "robust")
    robust = Take(ComputeRobustCorrelationBand(first, second, interpretation, analysis.Choice()),
                  FailureKind::Data);
  const ExportFile exported = BuildCorrelationExport(analysis, shown, robust);
  std::vector<int> lagNumbers;
  std::vector<double> correlations;
  for (const std::vector<double>& row : exported.Rows) {
    lagNumbers.push_back(static_cast<int>(row[0]));
    correlations.push_back(row[1]);
  }
  const double lagZero = correlations.empty() ? 0.0 : correlations.front();
  py::object robustShown = py::none();
  if (!robust.empty()) {
    std::vector<double> widths;
    for (const std::vector<double>& row : exported.Rows) widths.push_back(row[3]);
    robustShown = ToArray(std::move(widths));
  }
  return {between, ToArray(std::move(lagNumbers)), ToArray(std::move(correlations)),
          analysis.BandHalfWidth(analysis.Choice()), lagZero, robustShown};
}

struct Volatility {
  int Block = 0;
  int BlockCount = 0;
  double Band = 0;
  py::array_t<int> Lags;
  py::array_t<double> Correlations, Differences, Fine, Coarse;
};

Volatility ComputeVolatility(NumberArray values, int block) {
  if (block < MinBlockSize || block > MaxBlockSize)
    throw Failure{FailureKind::Parameter, "block must be a whole number from 3 to 20"};
  const std::span<const double> quotes = QuotesOf(values);
  VolatilityAnalysis analysis;
  Check(analysis.SetupData(quotes), FailureKind::Data);
  {
    py::gil_scoped_release released;
    Check(analysis.ComputeVolatilityCorrelations(block), FailureKind::Data);
  }
  // The window writes no export, and korvane-batch fails, when a volatility has no variance.
  if (analysis.Insufficient())
    throw Failure{FailureKind::Data, kInsufficientVolatilityMessage};
  std::vector<int> lags;
  std::vector<double> differences;
  for (int k = -MaxVolatilityLag; k <= MaxVolatilityLag; ++k) lags.push_back(k);
  for (int k = 0; k <= MaxVolatilityLag; ++k) differences.push_back(analysis.Difference(k));
  const auto& correlations = analysis.Correlations();
  return {block,
          analysis.BlockCount(),
          analysis.BandHalfWidth(),
          ToArray(std::move(lags)),
          ToArray(std::vector<double>(correlations.begin(), correlations.end())),
          ToArray(std::move(differences)),
          ToArray(std::vector<double>(analysis.Fine().begin(), analysis.Fine().end())),
          ToArray(std::vector<double>(analysis.Coarse().begin(), analysis.Coarse().end()))};
}

}  // namespace

void BindDependence(py::module_& module) {
  py::class_<Correlation>(module, "Correlation", "Auto- or lagged cross-correlations by lag.")
      .def_readonly("between", &Correlation::Between,
                    "\"1-1\", \"2-1\", \"1-2\" or \"2-2\": which array is shown.")
      .def_readonly("lags", &Correlation::Lags, "k = 0 .. range - 1.")
      .def_readonly("values", &Correlation::Values, "The correlation at each lag.")
      .def_readonly("band", &Correlation::Band, "h, the half-width of the i.i.d. 95 % band.")
      .def_readonly("robust_band", &Correlation::RobustBand,
                    "With band=\"robust\": the heteroskedasticity-robust half-width at each "
                    "lag (Taylor 1984); None otherwise.")
      .def_readonly("correlation", &Correlation::LagZero,
                    "The value at lag 0 (korvane-batch's \"correlation =\").")
      .def("__repr__",
           [](const Correlation& c) {
             return Describe("Correlation", {{"between", py::str(c.Between)},
                                             {"lags", c.Lags},
                                             {"band", py::float_(c.Band)},
                                             {"correlation", py::float_(c.LagZero)}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const Correlation& c) {
            return py::make_tuple(c.Between, c.Lags, c.Values, c.Band, c.LagZero,
                                  c.RobustBand);
          },
          [](const py::tuple& pickled) {
            const py::tuple state = StateOf(pickled, 6, "Correlation");
            return Correlation{state[0].cast<std::string>(), Restored<int>(state[1]),
                               Restored<double>(state[2]), state[3].cast<double>(),
                               state[4].cast<double>(),
                               state[5].is_none() ? py::object(py::none())
                                                  : py::object(Restored<double>(state[5]))};
          }));
  module.def("correlation", &ComputeCorrelation, py::arg("values"), py::kw_only(),
             py::arg("with_") = py::none(), py::arg("interp") = "squared",
             py::arg("between") = "1-1", py::arg("range") = py::none(),
             py::arg("band") = "iid", py::arg("progress") = py::none(),
             R"(The correlations of korvane-batch correlation (its export's columns).

with_: the second series (korvane-batch's --with). between: "1-1" the autocorrelation
of values, "2-1" values now against with_ k steps earlier, "1-2" the reverse, "2-2" the
autocorrelation of with_. range: the number of lags, by default all. interp: "quote",
"return", "squared" or "absolute". band: "iid" (1.96 / sqrt(n), in .band) or "robust"
(korvane-batch's --band robust: the heteroskedasticity-robust half-width of every lag, in
.robust_band).)");

  py::class_<Volatility>(module, "Volatility",
                         "The lagged correlation of fine and coarse block volatilities.")
      .def_readonly("block", &Volatility::Block, "s, the returns per block.")
      .def_readonly("block_count", &Volatility::BlockCount, "K, the number of blocks.")
      .def_readonly("band", &Volatility::Band, "1.96 / sqrt(K).")
      .def_readonly("lags", &Volatility::Lags, "k = -20 .. 20.")
      .def_readonly("correlations", &Volatility::Correlations, "L at each lag.")
      .def_readonly("differences", &Volatility::Differences, "D[k] for k = 0 .. 20.")
      .def_readonly("fine", &Volatility::Fine, "The fine volatility of each block (scaled).")
      .def_readonly("coarse", &Volatility::Coarse,
                    "The coarse volatility of each block (scaled).")
      .def("__repr__",
           [](const Volatility& v) {
             return Describe("Volatility", {{"block", py::int_(v.Block)},
                                            {"block_count", py::int_(v.BlockCount)},
                                            {"band", py::float_(v.Band)}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const Volatility& v) {
            return py::make_tuple(v.Block, v.BlockCount, v.Band, v.Lags, v.Correlations,
                                  v.Differences, v.Fine, v.Coarse);
          },
          [](const py::tuple& pickled) {
            const py::tuple state = StateOf(pickled, 8, "Volatility");
            return Volatility{state[0].cast<int>(),        state[1].cast<int>(),
                              state[2].cast<double>(),     Restored<int>(state[3]),
                              Restored<double>(state[4]),  Restored<double>(state[5]),
                              Restored<double>(state[6]),  Restored<double>(state[7])};
          }));
  module.def("volatility", &ComputeVolatility, py::arg("values"), py::kw_only(),
             py::arg("block") = DefaultBlockSize,
             R"(The fine and coarse volatility correlations of korvane-batch volatility.
block: 3 .. 20 returns per block. Raises DataError when a volatility has no variance.)");
}

}  // namespace krv::python
