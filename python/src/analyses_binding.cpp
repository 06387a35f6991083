// korvane.stats, histogram, rs, variance_plot and variogram: the analyses of one series, with
// the settings and defaults of the korvane-batch commands of the same names.
#include "binding_support.h"
#include "chart/frequency_distribution_axis.h"
#include "chart/variance_plot_chart_data.h"
#include "chart/variogram_chart_data.h"
#include "core/analysis/frequency_distribution.h"
#include "core/analysis/main_statistics.h"
#include "core/analysis/rs_analysis.h"
#include "core/analysis/rs_hurst_test.h"
#include "core/analysis/variance_plot.h"
#include "core/analysis/variogram.h"

namespace krv::python {
namespace {

// NumberArray comes in by value because QuotesOf may replace it with a pinned view or a copy. The
// span it returns points into that replacement, so the parameter has to stay alive and unchanged
// until the last use of the quotes.
py::dict Stats(NumberArray values, const std::string& interp) {
  // The name is checked before the values, so a call with both a bad interp and bad values raises
  // ParameterError, not DataError.
  const Interpretation interpretation = InterpretationNamed(interp);
  const std::span<const double> quotes = QuotesOf(values);
  // The returns are worked out for every interpretation, and DeriveSeries picks what it needs from
  // the quotes and the returns. What follows sees the derived series, not the quotes.
  const std::vector<double> series =
      DeriveSeries(quotes, ComputeReturns(quotes), interpretation);
  const MainStatistics s = Take(ComputeMainStatistics(series), FailureKind::Data);
  // The keys are part of the Python interface and are listed again in the docstring in
  // BindAnalyses, so a renamed or added key has to change in both places.
  py::dict result;
  result["sum"] = s.Sum;
  result["square_sum"] = s.SquareSum;
  result["mean"] = s.Mean;
  result["sd_unbiased"] = s.SdUnbiased;
  result["sd_biased"] = s.SdBiased;
  result["variance_unbiased"] = s.VarianceUnbiased;
  result["variance_biased"] = s.VarianceBiased;
  result["min"] = s.Minimum;
  result["max"] = s.Maximum;
  return result;
}

// The field order matters: ComputeHistogram and the unpickling code both fill this struct by
// position. Swapping Minimum and Spread, both double, would still compile and exchange their
// values.
struct Histogram {
  int Sections = 0;
  double Minimum = 0;
  double Spread = 0;
  py::array_t<std::int64_t> Counts;
  py::array_t<double> Labels;
};

Histogram ComputeHistogram(NumberArray values, const std::string& interp,
                           const std::optional<int>& sections) {
  const Interpretation interpretation = InterpretationNamed(interp);
  // This limit does not depend on the data, so it is checked before the values are read. With
  // sections absent the test is skipped and the default is used.
  if (sections && (*sections < MinSections || *sections > MaxSections))
    throw Failure{FailureKind::Parameter, std::string(histogram_messages::kBadSections)};
  const std::span<const double> quotes = QuotesOf(values);
  const std::vector<double> series =
      DeriveSeries(quotes, ComputeReturns(quotes), interpretation);
  // The default comes from the number of quotes, not from the length of the derived series. With
  // 400 quotes it is trunc(sqrt(400)) = 20, whichever interpretation is chosen.
  const int k = sections.value_or(DefaultSections(static_cast<int>(quotes.size())));
  const FrequencyDistribution histogram =
      Take(ComputeFrequencyDistribution(series, k), FailureKind::Data);
  // The counts are copied into 64-bit integers to match the element type declared for
  // Histogram::Counts, which the unpickling code also asks for.
  std::vector<std::int64_t> counts(histogram.Counts.begin(), histogram.Counts.end());
  std::vector<double> labels;
  // The loop runs over the counts, not the sections, so labels and counts have equal length and
  // can be paired by index. With 20 sections there are 21 of each, the last label standing for the
  // maximum.
  for (std::size_t j = 0; j < histogram.Counts.size(); ++j)
    labels.push_back(SectionLabel(histogram, static_cast<double>(j)));
  // The initialisers follow the declaration order of Histogram. The vectors are moved because they
  // are not needed again.
  return {histogram.Sections, histogram.Minimum, histogram.Spread, ToArray(std::move(counts)),
          ToArray(std::move(labels))};
}

// Filled by position in ComputeRs and in the unpickling code, so the order of the two strings and
// of the three doubles must match both places.
struct RsSegment {
  std::string Flag, Range;
  double HEmpirical = 0, HTheoretical = 0, Difference = 0;
  std::optional<double> PValue;  // with permutations only
};

// The arrays RescaledRange, ExpectedRescaledRange and VStatistic are indexed by the length n
// itself, so entry 50 belongs to n = 50. Candidates instead holds the lengths as its values.
struct Rs {
  int LengthOfSet = 0;
  int OptimalLength = 0;
  double SqrtInverseLength = 0;
  std::vector<RsSegment> Segments;
  py::array_t<int> Candidates;
  py::array_t<double> RescaledRange, ExpectedRescaledRange, VStatistic;
  std::optional<std::uint64_t> Seed;  // the shuffles' seed, with permutations only
};

// Settings that can be judged alone are checked first, then the quotes, then the long steps run on
// one RsAnalysis object. That object carries its state from step to step, so the order is series,
// statistics, breakpoints, p-values.
Rs ComputeRs(NumberArray values, const std::vector<int>& breakpoints,
             const std::string& interp, const std::optional<int>& permutations,
             const std::optional<std::uint64_t>& seed, const py::object& progress) {
  const Interpretation interpretation = InterpretationNamed(interp);
  // InterpretationNamed accepts "quote" because the other analyses allow it, so it has to be
  // refused separately here, with a message that names the three remaining choices.
  if (interpretation == Interpretation::Quote)
    throw Failure{FailureKind::Parameter, "interp must be \"return\", \"squared\" or \"absolute\""};
  if (permutations && (*permutations < 1 || *permutations > kMaximumPermutations))
    throw Failure{FailureKind::Parameter, "permutations must lie between 1 and " +
                                              std::to_string(kMaximumPermutations)};
  // A seed has no effect without shuffles, so it is refused instead of being silently ignored.
  if (seed && !permutations)
    throw Failure{FailureKind::Parameter, "seed needs permutations"};
  const std::span<const double> quotes = QuotesOf(values);
  // The argument is const, so a copy is sorted. Callers may give the breakpoints in any order;
  // duplicates are kept and left to SetBreakpoints to judge.
  std::vector<int> lengths = breakpoints;
  std::sort(lengths.begin(), lengths.end());
  RsAnalysis analysis;
  // With progress None the bridge drops the callback but still looks for Python signals about
  // every 50 ms while a step reports, so Ctrl-C can end a long run.
  ProgressBridge bridge(progress);
  // The scan for the analysed length is short beside the statistics of every length.
  // With permutations the shuffles take most of the time.
  const double tableShare = permutations ? 0.2 : 1.0;
  // Step takes a start and a share, not a start and an end. With permutations the scan covers 0 to
  // 0.02, the statistics 0.02 to 0.2 and the shuffles 0.2 to 1. Without them the scan covers 0 to
  // 0.1 and the statistics the rest.
  RunReleased(bridge, FailureKind::Data, [&] {
    return analysis.PrepareSeries(quotes, interpretation, bridge.Step(0, 0.1 * tableShare));
  });
  // Works on the series that PrepareSeries left in the analysis object, so it cannot be moved
  // ahead of that step or run on a fresh object.
  RunReleased(bridge, FailureKind::Data, [&] {
    return analysis.ComputeStatistics(bridge.Step(0.1 * tableShare, 0.9 * tableShare));
  });
  // Breakpoints are chosen among the candidate lengths, which are known only once the statistics
  // exist, so a bad one is reported late. It is a setting, hence ParameterError. The boundaries
  // and segments read below depend on this call.
  Check(analysis.SetBreakpoints(lengths), FailureKind::Parameter);
  // A reference into the analysis object, not a copy, so analysis must outlive every use of r.
  const RsResults& r = analysis.Results();
  std::vector<double> pvalues;
  std::optional<std::uint64_t> usedSeed;
  if (permutations) {
    // A drawn seed is stored just like a given one and returned in the result, so passing it back
    // as seed repeats the same shuffles.
    usedSeed = seed ? *seed : DrawTestSeed();
    // Gives one p-value per segment, in segment order, since the loop below pairs them by index.
    // The shuffles use the boundaries set by SetBreakpoints, so different breakpoints need new
    // p-values.
    pvalues = *RunReleased(bridge, FailureKind::Data, [&] {
      return ComputeRsSegmentPValues(analysis.AnalysedSeries(), r.Boundaries, *permutations,
                                     *usedSeed, bridge.Step(tableShare, 1 - tableShare));
    });
  }
  // Calls the callback with 1.0 unless the last report already reached 1000 thousandths. Its
  // answer is ignored here, so returning False at this point no longer stops anything. It calls
  // Python directly and so must run with the GIL held, outside RunReleased.
  bridge.Finish();

  // The five empty braces stand for Segments and the four arrays, which are filled below. A field
  // added to Rs needs its place in this list too.
  Rs rs{r.QuoteCount, r.AnalysedLength, r.SqrtInverseLength(), {}, {}, {}, {}, {}, usedSeed};
  for (std::size_t s = 0; s < r.Segments.size(); ++s) {
    const RsSegmentRow& row = r.Segments[s];
    // An empty pvalues means that no permutations were asked for, and each segment then gets no
    // p-value, which Python sees as None.
    rs.Segments.push_back({row.Flag, row.Range, row.HEmpirical, row.HTheoretical, row.Difference,
                           pvalues.empty() ? std::nullopt : std::optional<double>(pvalues[s])});
  }
  // r is const and belongs to the analysis object, so these vectors are passed without a move,
  // unlike the local ones in the other functions.
  rs.Candidates = ToArray(r.Candidates);
  rs.RescaledRange = ToArray(r.RS);
  rs.ExpectedRescaledRange = ToArray(r.ERS);
  rs.VStatistic = ToArray(r.V);
  return rs;
}

// ReferenceLine and Intercept are plain Python objects because they hold either a value or None.
// Both depend on the same flag, so they are present or absent together.
struct VariancePlotResult {
  int Range = 0;
  py::array_t<int> BlockSizes;
  py::array_t<double> LogBlockSize, LogVariance;
  py::object ReferenceLine;  // None for the quote interpretation
  py::object Intercept;
};

// The range limits how much of the plot is returned, not how much is computed: ComputeVariancePlot
// does not receive it, and the chart builder applies it afterwards.
VariancePlotResult ComputeVariance(NumberArray values, const std::string& interp,
                                   const std::optional<int>& range, const py::object& progress) {
  const Interpretation interpretation = InterpretationNamed(interp);
  const std::span<const double> quotes = QuotesOf(values);
  // The Range scroll bar of the window offers block sizes 10 .. floor(Q/2), about 0.2 Q at first.
  const VarianceScrollBars bars = VarianceScrollBarsFor(static_cast<int>(quotes.size()));
  // With 1000 quotes the limits are 10 and 500 and the default is about 200. The default goes
  // through the same test as a given range.
  const int shown = range.value_or(bars.RangeAt(bars.RangePosition));
  // The limits come from the number of quotes, so unlike the sections of a histogram the range can
  // be checked only after the values. Bad values are therefore reported before a bad range.
  if (shown < bars.RangeMinimum || shown > bars.RangeMaximum) {
    throw Failure{FailureKind::Parameter, "range must lie between " +
                                              std::to_string(bars.RangeMinimum) + " and " +
                                              std::to_string(bars.RangeMaximum)};
  }
  ProgressBridge bridge(progress);
  // The computation is one step and takes the whole progress scale from 0 to 1.
  const Result<VariancePlot> plot = RunReleased(bridge, FailureKind::Data, [&] {
    return ComputeVariancePlot(quotes, interpretation, bridge.Step(0, 1));
  });
  bridge.Finish();
  const VariancePlotChartData chart = BuildVariancePlotChart(*plot, shown);
  VariancePlotResult result;
  result.Range = chart.Range;
  std::vector<int> sizes;
  std::vector<double> x, y;
  // The three vectors grow together, so the same index in each refers to the same dot. For block
  // size 100, for example, x is log10(100) = 2.
  for (const VarianceDot& dot : chart.Dots) {
    sizes.push_back(dot.BlockSize);
    x.push_back(dot.X);
    y.push_back(dot.Y);
  }
  result.BlockSizes = ToArray(std::move(sizes));
  result.LogBlockSize = ToArray(std::move(x));
  result.LogVariance = ToArray(std::move(y));
  // Both branches are wrapped in py::object because an array and None have no common type for the
  // conditional operator.
  result.ReferenceLine = chart.HasReferenceLine ? py::object(ToArray(chart.ReferenceValues))
                                                : py::object(py::none());
  result.Intercept =
      chart.HasReferenceLine ? py::object(py::float_(chart.Intercept)) : py::object(py::none());
  return result;
}

// MaxLag describes the whole variogram, while Lags and V hold only the lags up to the chosen
// range, so MaxLag may be larger than the length of the arrays.
struct VariogramResult {
  int MaxLag = 0;
  bool Standardised = false;
  py::array_t<int> Lags;
  py::array_t<double> V;
};

// Follows the same path as ComputeVariance: the computation takes no range, and the export builder
// then cuts the result to the range shown.
VariogramResult ComputeVariogramOf(NumberArray values, const std::string& interp,
                                   const std::optional<int>& range, const py::object& progress) {
  const Interpretation interpretation = InterpretationNamed(interp);
  const std::span<const double> quotes = QuotesOf(values);
  const int count = static_cast<int>(quotes.size());
  // With 1000 quotes the largest lag is floor(0.1 * 1000) = 100, so a range of 100 is accepted and
  // 101 is refused.
  const int maxLag = VariogramMaxLag(count);
  if (range && (*range < 1 || *range > maxLag)) {
    throw Failure{FailureKind::Parameter, "range must be from 1 to " + std::to_string(maxLag) +
                                              " for " + std::to_string(count) + " quotes"};
  }
  ProgressBridge bridge(progress);
  const Result<Variogram> variogram = RunReleased(bridge, FailureKind::Data, [&] {
    return ComputeVariogram(quotes, interpretation, bridge.Step(0, 1));
  });
  bridge.Finish();
  // Without a range, the window's opening range (about 0.05 Q), as korvane-batch exports.
  const int shown = range.value_or(DefaultVariogramSettings(count).Range);
  // Taking the rows from the export builder keeps the arrays equal to the exported columns, with
  // no second rule for which lags to show.
  const ExportFile exported = BuildVariogramExport(*variogram, shown);
  std::vector<int> lags;
  std::vector<double> v;
  // Column 0 is the lag and column 1 its value. A row holds doubles throughout, so the lag is
  // turned back into an integer, which is exact for whole numbers of this size.
  for (const std::vector<double>& row : exported.Rows) {
    lags.push_back(static_cast<int>(row[0]));
    v.push_back(row[1]);
  }
  // With 1000 quotes and range 20 this gives max_lag 100 and arrays of 20 entries.
  return {variogram->MaxLag, variogram->Standardised, ToArray(std::move(lags)),
          ToArray(std::move(v))};
}

// Appended to the docstrings of the functions that accept all four names. The rs function has its
// own text because it refuses "quote".
const char* const kInterpDoc =
    "interp: \"quote\", \"return\", \"squared\" or \"absolute\" (korvane-batch's --interp).";

}  // namespace

// Each result class is registered before the function that returns it, so that pybind11 can put
// the Python class name into the function's signature text.
void BindAnalyses(py::module_& module) {
  // Everything after kw_only must be passed by name, so settings can be added or reordered without
  // breaking callers. The docstring is built in a temporary string, which is enough because
  // pybind11 copies the text.
  module.def("stats", &Stats, py::arg("values"), py::kw_only(), py::arg("interp") = "quote",
             (std::string(R"(The main statistics of the derived series, as korvane-batch stats prints them.

Returns a dict with the keys sum, square_sum, mean, sd_unbiased, sd_biased,
variance_unbiased, variance_biased, min and max. )") + kInterpDoc)
                 .c_str());

  // No constructor is bound, so Python code gets a Histogram from histogram() or by unpickling.
  // The class routes __reduce_ex__ through ReduceFromProtocol2, which raises PicklingError for
  // protocols 0 and 1.
  py::class_<Histogram>(module, "Histogram", "A frequency distribution of a derived series.")
      .def_readonly("sections", &Histogram::Sections, "The number of equal sections.")
      .def_readonly("minimum", &Histogram::Minimum, "The smallest element.")
      .def_readonly("spread", &Histogram::Spread, "The largest element minus the smallest.")
      .def_readonly("counts", &Histogram::Counts,
                    "Elements per section, sections + 1 entries (the last holds only elements "
                    "equal to the maximum).")
      .def_readonly("labels", &Histogram::Labels,
                    "The lower boundary of each section as the chart's labels and the export "
                    "show it.")
      .def("__repr__",
           [](const Histogram& h) {
             // Describe shows an array by its length alone, so a result with 20 sections prints
             // counts=array(21) however large the data was.
             return Describe("Histogram", {{"sections", py::int_(h.Sections)},
                                           {"minimum", py::float_(h.Minimum)},
                                           {"spread", py::float_(h.Spread)},
                                           {"counts", h.Counts}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const Histogram& h) {
            // This order is the pickle format. The function below reads the entries back by index,
            // so the two must change together, as must the expected count of 5.
            return py::make_tuple(h.Sections, h.Minimum, h.Spread, h.Counts, h.Labels);
          },
          [](const py::tuple& pickled) {
            // A tuple of another length is refused with ValueError before any entry is read, so
            // the indexes below cannot run past its end.
            const py::tuple state = StateOf(pickled, 5, "Histogram");
            return Histogram{state[0].cast<int>(), state[1].cast<double>(),
                             state[2].cast<double>(), Restored<std::int64_t>(state[3]),
                             Restored<double>(state[4])};
          }));
  module.def("histogram", &ComputeHistogram, py::arg("values"), py::kw_only(),
             py::arg("interp") = "return", py::arg("sections") = py::none(),
             (std::string(R"(The frequency distribution of korvane-batch histogram (its export's columns
are .labels and .counts). sections: 5 .. 175, by default trunc(sqrt(n)) held in that range. )") +
              kInterpDoc)
                 .c_str());

  // Registered ahead of Rs, whose segments are objects of this class.
  py::class_<RsSegment>(module, "RsSegment", "One row of the R/S segment table.")
      .def_readonly("flag", &RsSegment::Flag, "\"!\" when |difference| > sqrt(1/N), else \"\".")
      .def_readonly("range", &RsSegment::Range, "The segment's lengths, \"c_s..c_e\".")
      .def_readonly("h_empirical", &RsSegment::HEmpirical)
      .def_readonly("h_theoretical", &RsSegment::HTheoretical)
      .def_readonly("difference", &RsSegment::Difference)
      .def_readonly("pvalue", &RsSegment::PValue,
                    "Two-sided permutation p-value of the difference under the null of no "
                    "dependence (shuffled series), or None without permutations.")
      .def("__repr__",
           [](const RsSegment& r) {
             // The order shown differs from the pickled one, which starts with the flag. The text
             // is for reading only, and nothing here parses it.
             return Describe("RsSegment",
                             {{"range", py::str(r.Range)},
                              {"flag", py::str(r.Flag)},
                              {"h_empirical", py::float_(r.HEmpirical)},
                              {"h_theoretical", py::float_(r.HTheoretical)},
                              {"difference", py::float_(r.Difference)},
                              {"pvalue", r.PValue ? py::object(py::float_(*r.PValue))
                                                  : py::object(py::none())}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const RsSegment& r) {
            // A missing p-value is pickled as None and comes back as an empty optional, so it
            // stays distinct from a p-value of 0.
            return py::make_tuple(r.Flag, r.Range, r.HEmpirical, r.HTheoretical, r.Difference,
                                  r.PValue);
          },
          [](const py::tuple& pickled) {
            const py::tuple state = StateOf(pickled, 6, "RsSegment");
            return RsSegment{state[0].cast<std::string>(), state[1].cast<std::string>(),
                             state[2].cast<double>(),      state[3].cast<double>(),
                             state[4].cast<double>(),      state[5].cast<std::optional<double>>()};
          }));
  py::class_<Rs>(module, "Rs", "A rescaled-range (R/S) analysis.")
      .def_readonly("length_of_set", &Rs::LengthOfSet, "Q, the number of quotes.")
      .def_readonly("optimal_length", &Rs::OptimalLength, "N, the length analysed.")
      .def_readonly("sqrt_inverse_length", &Rs::SqrtInverseLength, "sqrt(1/N).")
      .def_readonly("segments", &Rs::Segments, "The segment table, left to right.")
      .def_readonly("candidates", &Rs::Candidates, "Every length n in [10, N) with R/S > 0.")
      .def_readonly("rs", &Rs::RescaledRange, "(R/S)_n by n (N entries; -1 where unusable).")
      .def_readonly("ers", &Rs::ExpectedRescaledRange, "E(R/S)_n by n (N entries).")
      .def_readonly("v", &Rs::VStatistic, "V_n = (R/S)_n / sqrt(n) by n (N entries).")
      .def_readonly("seed", &Rs::Seed,
                    "The seed of the shuffles (given or drawn), or None without permutations.")
      .def("__repr__",
           [](const Rs& r) {
             // Gives the number of segments only. The arrays have up to N entries each and are
             // left out.
             return Describe("Rs", {{"length_of_set", py::int_(r.LengthOfSet)},
                                    {"optimal_length", py::int_(r.OptimalLength)},
                                    {"segments", py::int_(r.Segments.size())}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const Rs& r) {
            // The segments are pickled through RsSegment's own state, so a change to that tuple
            // also changes the format of a pickled Rs.
            return py::make_tuple(r.LengthOfSet, r.OptimalLength, r.SqrtInverseLength,
                                  r.Segments, r.Candidates, r.RescaledRange,
                                  r.ExpectedRescaledRange, r.VStatistic, r.Seed);
          },
          [](const py::tuple& pickled) {
            const py::tuple state = StateOf(pickled, 9, "Rs");
            // The integer array and the three double arrays are restored with the element types
            // declared in Rs, and the initialisers follow its field order.
            return Rs{state[0].cast<int>(),          state[1].cast<int>(),
                      state[2].cast<double>(),       state[3].cast<std::vector<RsSegment>>(),
                      Restored<int>(state[4]),       Restored<double>(state[5]),
                      Restored<double>(state[6]),    Restored<double>(state[7]),
                      state[8].cast<std::optional<std::uint64_t>>()};
          }));
  // No breakpoints is the default and gives an empty list, which still goes through
  // SetBreakpoints. With permutations and seed both None the shuffles are skipped.
  module.def("rs", &ComputeRs, py::arg("values"), py::kw_only(),
             py::arg("breakpoints") = std::vector<int>{}, py::arg("interp") = "return",
             py::arg("permutations") = py::none(), py::arg("seed") = py::none(),
             py::arg("progress") = py::none(),
             R"(The R/S analysis of korvane-batch rs: the set-up, "Calculate" and the
breakpoints given (candidate lengths between the first and the last). interp: "return",
"squared" or "absolute", the series analysed. permutations: when given (1 .. 1000000), each
segment's .pvalue is the two-sided permutation p-value of its difference under the null of no
dependence, from that many shuffles seeded by seed (by default a seed drawn from the program's
random stream, kept in .seed). progress: a callable receiving the fraction done; returning
False stops with korvane.Stopped.)");

  // The Python name is VariancePlot, while the C++ struct has a longer name because VariancePlot
  // is already the type of the computed plot.
  py::class_<VariancePlotResult>(module, "VariancePlot", "The aggregated variances by block size.")
      .def_readonly("range", &VariancePlotResult::Range, "R, the largest block size shown.")
      .def_readonly("block_sizes", &VariancePlotResult::BlockSizes, "m = 2 .. R.")
      .def_readonly("log_block_size", &VariancePlotResult::LogBlockSize, "log10 m.")
      .def_readonly("log_variance", &VariancePlotResult::LogVariance,
                    "log10 of the variance of the block means (0 where it is 0).")
      .def_readonly("reference_line", &VariancePlotResult::ReferenceLine,
                    "The line of slope -1 at each m, or None for the quote interpretation.")
      .def_readonly("intercept", &VariancePlotResult::Intercept,
                    "The reference line's intercept, or None for the quote interpretation.")
      .def("__repr__",
           [](const VariancePlotResult& v) {
             return Describe("VariancePlot", {{"range", py::int_(v.Range)},
                                              {"block_sizes", v.BlockSizes},
                                              {"intercept", v.Intercept}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const VariancePlotResult& v) {
            // ReferenceLine and Intercept go into the state as they are, whether they hold values
            // or None.
            return py::make_tuple(v.Range, v.BlockSizes, v.LogBlockSize, v.LogVariance,
                                  v.ReferenceLine, v.Intercept);
          },
          [](const py::tuple& pickled) {
            const py::tuple state = StateOf(pickled, 6, "VariancePlot");
            VariancePlotResult v;
            v.Range = state[0].cast<int>();
            v.BlockSizes = Restored<int>(state[1]);
            v.LogBlockSize = Restored<double>(state[2]);
            v.LogVariance = Restored<double>(state[3]);
            // RestoredArray passes None through and otherwise makes a read-only, one-dimensional
            // copy of doubles, so a plot without a reference line survives pickling.
            v.ReferenceLine = RestoredArray(state[4], py::dtype::of<double>());
            // Taken over without conversion, since it may be a float or None.
            v.Intercept = state[5];
            return v;
          }));
  module.def("variance_plot", &ComputeVariance, py::arg("values"), py::kw_only(),
             py::arg("interp") = "squared", py::arg("range") = py::none(),
             py::arg("progress") = py::none(),
             (std::string(R"(The variance plot of korvane-batch variance (its export's columns).
range: the largest block size, 10 .. n/2, by default about 0.2 n. )") +
              kInterpDoc)
                 .c_str());

  py::class_<VariogramResult>(module, "Variogram", "The standardised semivariogram.")
      .def_readonly("max_lag", &VariogramResult::MaxLag, "floor(0.1 n), the largest lag.")
      .def_readonly("standardised", &VariogramResult::Standardised,
                    "False when the series has no variance and v holds raw means.")
      .def_readonly("lags", &VariogramResult::Lags, "k = 1 .. range.")
      .def_readonly("v", &VariogramResult::V, "V[k].")
      .def("__repr__",
           [](const VariogramResult& v) {
             // Only the lags are shown as an array. V has the same length, so printing it would
             // add nothing.
             return Describe("Variogram", {{"max_lag", py::int_(v.MaxLag)},
                                           {"standardised", py::bool_(v.Standardised)},
                                           {"lags", v.Lags}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const VariogramResult& v) {
            return py::make_tuple(v.MaxLag, v.Standardised, v.Lags, v.V);
          },
          [](const py::tuple& pickled) {
            const py::tuple state = StateOf(pickled, 4, "Variogram");
            // Restores by position in the order of VariogramResult, with integer lags and double
            // values.
            return VariogramResult{state[0].cast<int>(), state[1].cast<bool>(),
                                   Restored<int>(state[2]), Restored<double>(state[3])};
          }));
  // A range of None reaches ComputeVariogramOf as an empty optional, which skips the limit check
  // and selects the default range.
  module.def("variogram", &ComputeVariogramOf, py::arg("values"), py::kw_only(),
             py::arg("interp") = "absolute", py::arg("range") = py::none(),
             py::arg("progress") = py::none(),
             (std::string(R"(The variogram of korvane-batch variogram (its export's columns).
range: the largest lag, 1 .. max_lag, by default about 0.05 n. )") +
              kInterpDoc)
                 .c_str());
}

}  // namespace krv::python
