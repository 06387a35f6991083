// korvane.long_memory: the long-memory table of korvane-batch longmemory, one estimate per method.
#include <cmath>

#include "binding_support.h"
#include "core/analysis/long_memory/long_memory_table.h"

namespace krv::python {
namespace {

// One row; None for a figure the method does not give.
struct LongMemoryEstimate {
  // The method's key as text. It also becomes the row's index label in to_pandas.
  std::string Method;
  // Null handles until EstimateOf or the unpickling function assigns them, after which each is a
  // Python value or None. The code that prints or tabulates an estimate tests for None and not for
  // null.
  py::object H, Ci, D, Se, M;
  double Statistic = 0, PValue = 1;
  std::string Verdict;
};

// The whole table, together with the settings it was computed with. Like the estimates it holds
// Python references, so it is built, copied and destroyed under the GIL.
struct LongMemoryResult {
  std::string Interp;
  double Bandwidth = 0;
  int Permutations = 0;
  // The seed that was used, whether given or drawn. Passing it back with the same values and
  // settings asks for the same permutations.
  std::uint64_t Seed = 0;
  int Length = 0;
  // Each holds a Python LongMemoryEstimate, not a C++ one, so reading an attribute twice gives the
  // same object.
  py::object Rs, Lo, Gph, LocalWhittle, Dfa1, Dfa2;
};

// Core marks a missing figure by NaN and Python gets None for it. Any other value, infinity
// included, passes as a float.
py::object Figure(double value) { return std::isnan(value) ? py::none() : py::object(py::float_(value)); }

// A row marks a missing figure in two ways: NaN for H and the interval, an empty optional for D,
// the standard error and the bandwidth. Both end as None here, so Python code needs only one test.
LongMemoryEstimate EstimateOf(const LongMemoryRow& row) {
  LongMemoryEstimate e;
  e.Method = std::string(LongMemoryMethodKey(row.Method));
  e.H = Figure(row.H);
  // The lower bound decides for both: the interval is a pair or None, never a pair with one side
  // missing because Lower is NaN.
  e.Ci = std::isnan(row.Lower) ? py::object(py::none())
                               : py::object(py::make_tuple(row.Lower, row.Upper));
  e.D = row.D ? py::object(py::float_(*row.D)) : py::object(py::none());
  e.Se = row.StandardError ? py::object(py::float_(*row.StandardError)) : py::object(py::none());
  e.M = row.Bandwidth ? py::object(py::int_(*row.Bandwidth)) : py::object(py::none());
  // Statistic and p-value are copied as plain numbers, with no None case, so __repr__ and
  // to_pandas use them without a test.
  e.Statistic = row.Statistic;
  e.PValue = row.PValue;
  e.Verdict = std::string(LongMemoryVerdictText(row.Verdict));
  return e;
}

// Indexed by the numeric value of the interpretation, so the order must be that of its
// enumerators. Index 1 gives "return"; removing "quote" would shift every later name by one.
const char* kInterpNames[] = {"quote", "return", "squared", "absolute"};

// Settings are checked first, then the values are read, the seed is fixed, and the table is
// computed without holding up Python. Only after that are Python objects built from its rows.
LongMemoryResult ComputeLongMemory(NumberArray values, const std::string& interp,
                                   double bandwidth, int permutations,
                                   const std::optional<std::uint64_t>& seed,
                                   const py::object& progress) {
  LongMemorySettings settings;
  settings.Series = InterpretationNamed(interp);
  settings.Bandwidth = bandwidth;
  settings.Permutations = permutations;
  // Checked before the values are read and before a seed is drawn, so a refused setting is
  // reported as a parameter error and takes nothing from the seed stream.
  Check(CheckLongMemorySettings(settings), FailureKind::Parameter);
  const std::span<const double> quotes = QuotesOf(values);
  // The test is whether a seed was given, not whether it is nonzero: seed=0 is used as 0, and only
  // None draws one. The result is stored in settings so that it can be reported below.
  settings.Seed = seed ? *seed : DrawLongMemorySeed();
  ProgressBridge bridge(progress);
  // The lambda uses only the span, the plain settings and the bridge, no Python objects. The table
  // is read below without a test, so a failed run has to leave through an exception from
  // RunReleased.
  const Result<LongMemoryTable> table = RunReleased(bridge, FailureKind::Data, [&] {
    return ComputeLongMemoryTable(quotes, settings, bridge.Step(0, 1));
  });
  bridge.Finish();
  LongMemoryResult result;
  result.Interp = kInterpNames[static_cast<int>(settings.Series)];
  result.Bandwidth = settings.Bandwidth;
  result.Permutations = settings.Permutations;
  result.Seed = settings.Seed;
  result.Length = table->Length;
  // Set beforehand because the table may come without this row, in which case None is the answer.
  // The other five have no such preset and rely on the table holding a row for each.
  result.Rs = py::none();
  for (const LongMemoryRow& row : table->Rows) {
    py::object estimate = py::cast(EstimateOf(row));
    // Rows are placed by method and not by position, so the order of the table does not matter
    // here. A new method needs a case, a member, an attribute and a place in the pickled tuple.
    switch (row.Method) {
      case LongMemoryMethod::CorrectedRs: result.Rs = estimate; break;
      case LongMemoryMethod::Lo: result.Lo = estimate; break;
      case LongMemoryMethod::Gph: result.Gph = estimate; break;
      case LongMemoryMethod::LocalWhittle: result.LocalWhittle = estimate; break;
      case LongMemoryMethod::Dfa1: result.Dfa1 = estimate; break;
      case LongMemoryMethod::Dfa2: result.Dfa2 = estimate; break;
    }
  }
  return result;
}

}  // namespace

// Registers the row type, the table type and the function. The row type must be registered for
// py::cast in ComputeLongMemory to wrap an estimate.
void BindLongMemory(py::module_& module) {
  py::class_<LongMemoryEstimate>(module, "LongMemoryEstimate",
                                 "One method's estimate of H and its test of no long memory.")
      .def_readonly("method", &LongMemoryEstimate::Method,
                    "\"rs\", \"lo\", \"gph\", \"local_whittle\", \"dfa1\" or \"dfa2\".")
      .def_readonly("h", &LongMemoryEstimate::H, "The estimate of H (None for Lo's test).")
      .def_readonly("ci", &LongMemoryEstimate::Ci,
                    "(lower, upper), the 95 % interval for H (None for Lo's test).")
      .def_readonly("d", &LongMemoryEstimate::D, "d = H - 1/2 (GPH and local Whittle).")
      .def_readonly("se", &LongMemoryEstimate::Se,
                    "The asymptotic standard error of d (GPH and local Whittle).")
      .def_readonly("m", &LongMemoryEstimate::M,
                    "The number of Fourier frequencies used (GPH and local Whittle).")
      .def_readonly("statistic", &LongMemoryEstimate::Statistic,
                    "The test statistic: Lo's V, or z of d = 0 / H = 1/2.")
      .def_readonly("pvalue", &LongMemoryEstimate::PValue, "Its two-sided p-value.")
      .def_readonly("verdict", &LongMemoryEstimate::Verdict,
                    "\"no evidence of long memory\", \"long memory\" or \"anti-persistence\" "
                    "at 5 %.")
      .def("__repr__",
           [](const LongMemoryEstimate& e) {
             // A short form: d, se and m are left out and can be read as attributes.
             return Describe("LongMemoryEstimate",
                             {{"method", py::str(e.Method)}, {"h", e.H}, {"ci", e.Ci},
                              {"statistic", py::float_(e.Statistic)},
                              {"pvalue", py::float_(e.PValue)}, {"verdict", py::str(e.Verdict)}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const LongMemoryEstimate& e) {
            // The order is the pickled format, read back by index below, so a change here needs
            // the same change there and in the count of 9.
            return py::make_tuple(e.Method, e.H, e.Ci, e.D, e.Se, e.M, e.Statistic, e.PValue,
                                  e.Verdict);
          },
          [](const py::tuple& pickled) {
            const py::tuple s = StateOf(pickled, 9, "LongMemoryEstimate");
            LongMemoryEstimate e;
            e.Method = s[0].cast<std::string>();
            e.H = s[1];
            // The cast to a tuple throws for anything else, so a damaged state is refused here and
            // not later, when to_pandas takes elements 0 and 1.
            e.Ci = s[2].is_none() ? py::object(py::none())
                                  : py::object(py::tuple(s[2].cast<py::tuple>()));
            e.D = s[3];
            e.Se = s[4];
            e.M = s[5];
            e.Statistic = s[6].cast<double>();
            e.PValue = s[7].cast<double>();
            e.Verdict = s[8].cast<std::string>();
            return e;
          }));

  py::class_<LongMemoryResult>(module, "LongMemory",
                               "The long-memory table of korvane-batch longmemory.")
      .def_readonly("interp", &LongMemoryResult::Interp, "\"return\", \"squared\" or \"absolute\".")
      .def_readonly("bandwidth", &LongMemoryResult::Bandwidth, "alpha of m = floor(n^alpha).")
      .def_readonly("permutations", &LongMemoryResult::Permutations,
                    "The permutations of the R/S test.")
      .def_readonly("seed", &LongMemoryResult::Seed, "The seed of the permutations.")
      .def_readonly("n", &LongMemoryResult::Length, "The length of the derived series.")
      .def_readonly("rs", &LongMemoryResult::Rs, "The corrected R/S estimate, or None.")
      .def_readonly("lo", &LongMemoryResult::Lo, "Lo's modified R/S test.")
      .def_readonly("gph", &LongMemoryResult::Gph, "The log-periodogram (GPH) estimate.")
      .def_readonly("local_whittle", &LongMemoryResult::LocalWhittle,
                    "The local Whittle estimate.")
      .def_readonly("dfa1", &LongMemoryResult::Dfa1, "DFA of order 1.")
      .def_readonly("dfa2", &LongMemoryResult::Dfa2, "DFA of order 2.")
      .def(
          "to_pandas",
          [](const LongMemoryResult& r) {
            // Imported at the call, so the module loads without pandas and only this method raises
            // an import error when it is absent.
            const py::module_ pandas = py::module_::import("pandas");
            py::list rows, index;
            // This list fixes the order of the rows. A missing R/S row is skipped, so the frame
            // then has 5 rows instead of 6.
            for (const py::object& e : {r.Rs, r.Lo, r.Gph, r.LocalWhittle, r.Dfa1, r.Dfa2}) {
              if (e.is_none()) continue;
              // A reference into the object that e holds, with no copy made. It is valid because r
              // keeps that object alive during the loop.
              const LongMemoryEstimate& row = e.cast<const LongMemoryEstimate&>();
              const bool ci = !row.Ci.is_none();
              py::dict fields;
              // NaN replaces None here and in lower, upper, d and se, so those columns are built
              // from floats only.
              fields["h"] = row.H.is_none() ? py::object(py::float_(NAN)) : row.H;
              fields["lower"] = ci ? row.Ci.cast<py::tuple>()[0] : py::float_(NAN);
              fields["upper"] = ci ? row.Ci.cast<py::tuple>()[1] : py::float_(NAN);
              fields["statistic"] = row.Statistic;
              fields["pvalue"] = row.PValue;
              fields["d"] = row.D.is_none() ? py::object(py::float_(NAN)) : row.D;
              fields["se"] = row.Se.is_none() ? py::object(py::float_(NAN)) : row.Se;
              // Passed on as it is, None included, because it is a whole number and has no NaN of
              // its own.
              fields["m"] = row.M;
              fields["verdict"] = row.Verdict;
              // fields is a new dict in each turn, so the rows do not share one. The label is
              // appended right after it to keep index and rows the same length.
              rows.append(fields);
              index.append(row.Method);
            }
            // The column order comes from the order in which the keys were set above, beginning
            // with h and ending with verdict.
            return pandas.attr("DataFrame")(rows, py::arg("index") = pandas.attr("Index")(
                                                      index, py::arg("name") = "method"));
          },
          R"(The table as a pandas DataFrame, one row per method (indexed by its name), with the
columns h, lower, upper, statistic, pvalue, d, se, m and verdict (NaN and None where a method
gives no figure). Needs pandas.)")
      .def("__repr__",
           [](const LongMemoryResult& r) {
             // The estimates are passed as objects, with rs last, so that the member that may be
             // None closes the text. Permutations and seed are not shown.
             return Describe("LongMemory", {{"interp", py::str(r.Interp)},
                                            {"n", py::int_(r.Length)},
                                            {"bandwidth", py::float_(r.Bandwidth)},
                                            {"lo", r.Lo}, {"gph", r.Gph},
                                            {"local_whittle", r.LocalWhittle},
                                            {"dfa1", r.Dfa1}, {"dfa2", r.Dfa2}, {"rs", r.Rs}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const LongMemoryResult& r) {
            // The six estimates go in as Python objects and are pickled by their own class, so
            // this tuple does not depend on their members.
            return py::make_tuple(r.Interp, r.Bandwidth, r.Permutations, r.Seed, r.Length, r.Rs,
                                  r.Lo, r.Gph, r.LocalWhittle, r.Dfa1, r.Dfa2);
          },
          [](const py::tuple& pickled) {
            const py::tuple s = StateOf(pickled, 11, "LongMemory");
            LongMemoryResult r;
            r.Interp = s[0].cast<std::string>();
            r.Bandwidth = s[1].cast<double>();
            r.Permutations = s[2].cast<int>();
            r.Seed = s[3].cast<std::uint64_t>();
            r.Length = s[4].cast<int>();
            // The order must match positions 5 to 10 of the tuple: k = 2 reads s[7] into Gph.
            py::object* rows[] = {&r.Rs, &r.Lo, &r.Gph, &r.LocalWhittle, &r.Dfa1, &r.Dfa2};
            for (int k = 0; k < 6; ++k) {
              const py::object item = s[5 + k];
              // The result of the cast is dropped; what counts is that it throws for another type
              // before the item is stored. to_pandas makes the same cast later and can then rely
              // on it.
              if (!item.is_none()) item.cast<const LongMemoryEstimate&>();  // type check
              *rows[k] = item;
            }
            return r;
          }));
  // Only values may be given by position, so the options can be reordered or extended without
  // breaking callers. A seed of None arrives as an empty optional, which is what makes
  // ComputeLongMemory draw one.
  module.def("long_memory", &ComputeLongMemory, py::arg("values"), py::kw_only(),
             py::arg("interp") = "return", py::arg("bandwidth") = kDefaultBandwidthExponent,
             py::arg("permutations") = 199, py::arg("seed") = py::none(),
             py::arg("progress") = py::none(),
             R"(The long-memory table of korvane-batch longmemory: Lo's modified R/S test, the
GPH and local Whittle estimates of d (H = d + 1/2) and DFA of order 1 and 2, each with its 95 %
interval for H, test statistic, two-sided p-value and verdict at 5 %.

interp: "return", "squared" or "absolute". bandwidth: alpha of m = floor(n^alpha), 0.5 .. 0.8.
permutations and seed: for the permutation test of the corrected R/S row (19 .. 100000; a seed
is drawn from the program's stream when none is given). The derived series needs at least 128
values.)");
}

}  // namespace krv::python
