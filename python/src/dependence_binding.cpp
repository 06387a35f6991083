// korvane.correlation and volatility: the lagged correlations of one or two series, with the
// settings and defaults of korvane-batch correlation and volatility.
#include <chrono>

#include "binding_support.h"
#include "chart/correlation_chart_data.h"
#include "chart/volatility_chart_data.h"
#include "core/analysis/correlation_analysis.h"
#include "core/analysis/volatility_analysis.h"

namespace krv::python {
namespace {

struct Correlation {
  std::string Between;
  // One entry per lag; Values has the same length, and so has RobustBand when it is an array.
  py::array_t<int> Lags;
  py::array_t<double> Values;
  double Band = 0;
  double LagZero = 0;
  py::object Pairing;  // how values and with_ were paired; None without with_
  py::object RobustBand = py::none();  // the robust half-width by lag, or None
};

// A series' calendar from its instants in whole seconds since 1970-01-01 (numpy datetime64[s]):
// the date of each, and the times of day when any instant is not at midnight.
struct SecondsCalendar {
  // Empty when no dates were given, otherwise one per value.
  std::vector<CalendarDate> Dates;
  // Seconds since midnight, as many as Dates, or empty when every instant is at midnight.
  std::vector<std::int32_t> TimesOfDay;
  QuoteCalendar View() const { return {Dates, TimesOfDay}; }
};

SecondsCalendar CalendarOf(const std::optional<py::array_t<std::int64_t>>& seconds,
                           std::size_t count, const char* name) {
  SecondsCalendar calendar;
  if (!seconds) return calendar;
  // unchecked<1> throws for an array that is not one-dimensional, then reads elements without
  // bounds checks, so the loop must stay below shape(0).
  const auto instants = seconds->unchecked<1>();
  // Dates belong to quotes by index alone, so a different count would leave quotes without a date
  // or dates without a quote.
  if (static_cast<std::size_t>(instants.shape(0)) != count) {
    throw Failure{FailureKind::Parameter,
                  std::string("the dates of ") + name + " are not one per value"};
  }
  bool timed = false;
  std::vector<std::int32_t> times;
  for (py::ssize_t i = 0; i < instants.shape(0); ++i) {
    const std::int64_t instant = instants(i);
    // C++ division truncates towards zero, so an instant before 1970 can leave a negative
    // remainder, which the correction turns into a time on the day before: -1 gives day 0 and
    // second -1, then day -1 and second 86399, which is 1969-12-31 23:59:59.
    std::int64_t days = instant / 86400;
    std::int64_t second = instant % 86400;
    if (second < 0) {
      second += 86400;
      --days;
    }
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    calendar.Dates.push_back({static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                              static_cast<int>(unsigned(date.day()))});
    times.push_back(static_cast<std::int32_t>(second));
    timed = timed || second != 0;
  }
  // Known only after the loop: a single instant off midnight keeps the times of all of them, while
  // a series wholly at midnight counts as having dates only.
  if (timed) calendar.TimesOfDay = std::move(times);
  return calendar;
}

// Text settings are checked before the arrays are read, and the upper limit of range comes last,
// because it is known only once the series are set up. The arrays are taken by value: QuotesOf
// puts into them the memory the call reads, pinned or copied, and the spans point into it, so both
// objects must live until the computation is done.
Correlation ComputeCorrelation(NumberArray values, std::optional<NumberArray> with,
                               const std::string& interp, const std::string& between,
                               const std::optional<int>& range, const py::object& progress,
                               const std::string& align,
                               const std::optional<py::array_t<std::int64_t>>& dates,
                               const std::optional<py::array_t<std::int64_t>>& withDates,
                               const std::string& band) {
  const Interpretation interpretation = InterpretationNamed(interp);
  if (band != "iid" && band != "robust")
    throw Failure{FailureKind::Parameter, "band must be \"iid\" or \"robust\""};
  const std::optional<CorrelationChoice> choice = ParseCorrelationChoice(between);
  if (!choice) throw Failure{FailureKind::Parameter, "between must be 1-1, 2-1, 1-2 or 2-2"};
  // The other three choices all involve the second series, so without one they are refused before
  // any data are read.
  if (!with && *choice != CorrelationChoice::OneToOne)
    throw Failure{FailureKind::Parameter, "between " + between + " needs a second series (with_)"};
  if (range && *range < 1) throw Failure{FailureKind::Parameter, "range must be at least 1"};
  if (align != "date" && align != "position")
    throw Failure{FailureKind::Parameter, "align must be \"date\" or \"position\""};
  const std::span<const double> first = QuotesOf(values);
  // An empty span stands for the absence of a second series; the name passed to QuotesOf makes its
  // messages speak of with_ and not of values.
  const std::span<const double> second =
      with ? QuotesOf(*with, "with_") : std::span<const double>();
  // align="position" pairs by position whatever the dates.
  const bool byDate = align == "date";
  // Named locals declared before the analysis, so the dates behind the views given to SetupData
  // outlive it. With align="position" both calendars stay empty, which leaves the pairing no dates
  // to go by.
  const SecondsCalendar calendar1 = CalendarOf(byDate ? dates : std::nullopt, first.size(), "values");
  const SecondsCalendar calendar2 =
      CalendarOf(byDate ? withDates : std::nullopt, second.size(), "with_");

  CorrelationAnalysis analysis;
  // Chosen before the data are set up, so that each series is interpreted once.
  analysis.Interpret(interpretation);
  Check(analysis.SetupData(first, second, calendar1.View(), calendar2.View()), FailureKind::Data);
  const SeriesPairing& pairing = analysis.Pairing();
  // Pairing by date was asked for, but the analysis fell back to position. That is accepted for
  // equal lengths; with 1860 and 1858 quotes it would leave two out and might match different
  // days, so the call is refused. With align="position" byDate is false and the same lengths pass.
  if (with && byDate && pairing.Basis == PairingBasis::Position && first.size() != second.size()) {
    const std::string shorter = FormatCount(static_cast<std::int64_t>(pairing.Rows1.size()));
    throw Failure{FailureKind::Parameter,
                  "values has " + FormatCount(static_cast<std::int64_t>(first.size())) +
                      " quotes and with_ " + FormatCount(static_cast<std::int64_t>(second.size())) +
                      ", not paired by date (" +
                      (pairing.Reason.empty() ? "neither has dates" : pairing.Reason) +
                      "): give pandas Series with a DatetimeIndex or DataSets with dates, or "
                      "align=\"position\" to pair the first " + shorter +
                      " of each by position"};
  }
  analysis.SetChoice(*choice);
  // The number of lags depends on the data and on the choice, so it is asked for after SetupData
  // and SetChoice. If it is 500, range=500 passes and range=501 raises ParameterError.
  const int lags = analysis.LagCount(analysis.Choice());
  if (range && *range > lags) {
    throw Failure{FailureKind::Parameter,
                  "range must be from 1 to " + std::to_string(lags) + " for these data"};
  }
  // Without a range, every lag, as the window opens.
  const int shown = range.value_or(DefaultCorrelationSettings(analysis).Range);
  ProgressBridge bridge(progress);
  // The correlations stay inside the analysis, so the returned status can be dropped: RunReleased
  // has already thrown for a failure or a stop. Step(0, 1) gives this one computation the whole
  // span of the progress.
  RunReleased(bridge, FailureKind::Data,
              [&] { return analysis.ComputeCorrelations(bridge.Step(0, 1)); });
  // Reached only after success, with the GIL held again, as Finish requires.
  bridge.Finish();
  // An empty vector stands for the i.i.d. band; it goes to the export as it is and is tested again
  // below to decide whether robust_band is None.
  const std::vector<double> robust =
      band == "robust" ? analysis.RobustBandHalfWidths(analysis.Choice()) : std::vector<double>();
  // The result is read back from the export's rows, so Python gets the numbers the export holds.
  // Column 0 is the lag, column 1 the correlation and column 3 the robust half-width, which is
  // read only when robust widths were passed in.
  const ExportFile exported = BuildCorrelationExport(analysis, shown, robust);
  std::vector<int> lagNumbers;
  std::vector<double> correlations;
  for (const std::vector<double>& row : exported.Rows) {
    lagNumbers.push_back(static_cast<int>(row[0]));
    correlations.push_back(row[1]);
  }
  // The first row is lag 0; the 0.0 serves only for an export without rows.
  const double lagZero = correlations.empty() ? 0.0 : correlations.front();
  py::object robustShown = py::none();
  if (!robust.empty()) {
    std::vector<double> widths;
    for (const std::vector<double>& row : exported.Rows) widths.push_back(row[3]);
    robustShown = ToArray(std::move(widths));
  }
  // Band receives the i.i.d. half-width even with band="robust", so a caller can compare the two.
  return {between, ToArray(std::move(lagNumbers)), ToArray(std::move(correlations)),
          analysis.BandHalfWidth(analysis.Choice()), lagZero,
          with ? py::object(py::str(pairing.Description)) : py::object(py::none()), robustShown};
}

struct Volatility {
  int Block = 0;
  int BlockCount = 0;
  double Band = 0;
  py::array_t<int> Lags;
  // Correlations runs parallel to Lags, negative lags first. Differences starts at lag 0 and is
  // therefore shorter, and Fine and Coarse are indexed by block, not by lag.
  py::array_t<double> Correlations, Differences, Fine, Coarse;
};

// There is no progress callable and no ProgressBridge here, so a Ctrl+C takes effect only after
// the computation has returned.
Volatility ComputeVolatility(NumberArray values, int block) {
  // Both limits are allowed values. The message spells them out as 3 and 20, so it must be changed
  // along with the constants.
  if (block < MinBlockSize || block > MaxBlockSize)
    throw Failure{FailureKind::Parameter, "block must be a whole number from 3 to 20"};
  const std::span<const double> quotes = QuotesOf(values);
  VolatilityAnalysis analysis;
  Check(analysis.SetupData(quotes), FailureKind::Data);
  {
    // The guard takes the GIL back at the end of the block, also when Check throws inside it;
    // Failure holds no Python object and so may be thrown without the GIL.
    py::gil_scoped_release released;
    Check(analysis.ComputeVolatilityCorrelations(block), FailureKind::Data);
  }
  // The window writes no export, and korvane-batch fails, when a volatility has no variance.
  if (analysis.Insufficient())
    throw Failure{FailureKind::Data, kInsufficientVolatilityMessage};
  std::vector<int> lags;
  std::vector<double> differences;
  // With a MaxVolatilityLag of 20 this gives 41 lags, lag k standing at index k + 20. The next
  // loop gives 21 differences, where the index is the lag itself.
  for (int k = -MaxVolatilityLag; k <= MaxVolatilityLag; ++k) lags.push_back(k);
  for (int k = 0; k <= MaxVolatilityLag; ++k) differences.push_back(analysis.Difference(k));
  // This refers to data of the analysis, which ends with the function, so the values are copied
  // into vectors that the numpy arrays then own.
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
      .def_readonly("pairing", &Correlation::Pairing,
                    "How values and with_ were paired, as korvane-batch prints it after "
                    "\"pairing: \" (\"1 858 common dates; 2 only in set 1, 0 only in set 2\"); "
                    "None without with_.")
      .def("__repr__",
           [](const Correlation& c) {
             // The correlations themselves and the robust band are left out; lags, shown by its
             // length, already tells how many there are.
             return Describe("Correlation", {{"between", py::str(c.Between)},
                                             {"lags", c.Lags},
                                             {"band", py::float_(c.Band)},
                                             {"correlation", py::float_(c.LagZero)},
                                             {"pairing", c.Pairing}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const Correlation& c) {
            // Pairing and RobustBand stand last, so a state of five or six fields is a prefix of
            // this one and each position means the same in all three layouts.
            return py::make_tuple(c.Between, c.Lags, c.Values, c.Band, c.LagZero, c.Pairing,
                                  c.RobustBand);
          },
          [](const py::tuple& pickled) {
            // A state of five fields comes from a result without a pairing note, one of six
            // from a result without the robust band.
            const std::size_t fields = pickled.size() == 5 ? 5 : pickled.size() == 6 ? 6 : 7;
            // Sizes other than 5 and 6 are checked against 7, so a state of 4 or 8 fields raises
            // ValueError.
            const py::tuple state = StateOf(pickled, fields, "Correlation");
            py::object robust = py::none();
            // The field count is tested first, because a shorter state has no element 6 to look
            // at.
            if (fields == 7 && !state[6].is_none()) robust = Restored<double>(state[6]);
            return Correlation{state[0].cast<std::string>(), Restored<int>(state[1]),
                               Restored<double>(state[2]), state[3].cast<double>(),
                               state[4].cast<double>(),
                               fields >= 6 ? py::object(state[5]) : py::none(), robust};
          }));
  // Everything after values is keyword-only. _dates and _with_dates take whole seconds since
  // 1970-01-01, one for each quote of values and with_; without them the series count as undated
  // and are paired by position.
  module.def("correlation", &ComputeCorrelation, py::arg("values"), py::kw_only(),
             py::arg("with_") = py::none(), py::arg("interp") = "squared",
             py::arg("between") = "1-1", py::arg("range") = py::none(),
             py::arg("progress") = py::none(), py::arg("align") = "date",
             py::arg("_dates") = py::none(), py::arg("_with_dates") = py::none(),
             py::arg("band") = "iid",
             R"(The correlations of korvane-batch correlation (its export's columns).

with_: the second series (korvane-batch's --with). between: "1-1" the autocorrelation
of values, "2-1" values now against with_ k steps earlier, "1-2" the reverse, "2-2" the
autocorrelation of with_. range: the number of lags, by default all. interp: "quote",
"return", "squared" or "absolute". band: "iid" (1.96 / sqrt(n), in .band) or "robust"
(korvane-batch's --band robust: the heteroskedasticity-robust half-width of every lag, in
.robust_band).

values and with_ are paired as korvane-batch pairs two files. Two dated series (pandas
Series with a DatetimeIndex, or DataSets with dates) are paired by date: an inner join
on the dates (on date and time of day when both have times), each series' returns taken
within it before the join, so that the return of a date is the return from the same
series' previous quote and a date missing from one series loses one pair, shifting
nothing; missing values (NaN) of a Series are left out first. Otherwise the two are
paired by position, which needs equal lengths: unequal ones raise ParameterError unless
align="position" is given, which pairs the first min(n1, n2) of each by position
(dates or not). Result.pairing says what was done, set 1 being values and set 2 with_
("1 858 common dates; 2 only in set 1, 0 only in set 2"). A lag is a step of the paired
series: k common dates back.)");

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
            // Only one layout is accepted: a state with other than eight fields raises ValueError
            // before any element is read.
            const py::tuple state = StateOf(pickled, 8, "Volatility");
            return Volatility{state[0].cast<int>(),        state[1].cast<int>(),
                              state[2].cast<double>(),     Restored<int>(state[3]),
                              Restored<double>(state[4]),  Restored<double>(state[5]),
                              Restored<double>(state[6]),  Restored<double>(state[7])};
          }));
  // The default block size is the core's own constant, so it follows a change made there.
  module.def("volatility", &ComputeVolatility, py::arg("values"), py::kw_only(),
             py::arg("block") = DefaultBlockSize,
             R"(The fine and coarse volatility correlations of korvane-batch volatility.
block: 3 .. 20 returns per block. Raises DataError when a volatility has no variance.)");
}

}  // namespace krv::python
