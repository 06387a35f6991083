// korvane.load, the DataSet it returns, and the program's number format.
#include <chrono>

#include "binding_support.h"
#include "core/data/calendar_date.h"
#include "core/data/data_file.h"
#include "core/data/date_order.h"
#include "core/number_format.h"

namespace krv::python {
namespace {

// A loaded series as Python sees it.
// Title and FileName hold the bytes of the file and of its name as they are, valid UTF-8 or not.
struct LoadedDataSet {
  std::string Title;
  // Read-only whether it comes from ToArray on loading or from Restored on unpickling, so the
  // array Python holds stays in step with the other fields.
  py::array_t<double> Values;
  py::object Dates;  // None for a file without dates
  std::string FileName;
  std::int64_t SkippedRows = 0;
  bool Reversed = false;
  std::string DecimalMark;  // "." or "," for a delimited file, empty for the input format
  std::string DateFormat;        // the writing the dates were read in, empty without dates
  std::string DateFormatReason;  // why day and month were taken in that order
};

// Days since 1970-01-01.
std::int64_t DaysSinceEpoch(const CalendarDate& date) {
  // Expects a real calendar date, since the conversion to sys_days reports no error: with a valid
  // month, a day past its end counts on into the next month, so 2023-02-30 would give the number
  // of 2023-03-02.
  const std::chrono::sys_days day{std::chrono::year(date.Year) / static_cast<unsigned>(date.Month) /
                                  static_cast<unsigned>(date.Day)};
  // Negative before the epoch: 1970-01-02 gives 1 and 1969-12-31 gives -1.
  return day.time_since_epoch().count();
}

// The dates as a numpy datetime64[D] array (days since 1970-01-01), or datetime64[s] (seconds)
// when the file gives times of day.
py::object DateArray(const std::vector<CalendarDate>& dates,
                     const std::vector<std::int32_t>& timesOfDay) {
  std::vector<std::int64_t> stamps;
  stamps.reserve(dates.size());
  // With dates present, an empty list of times selects whole days. Two empty lists would compare
  // equal too, but Load calls this only when there are dates.
  const bool timed = timesOfDay.size() == dates.size();
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const std::int64_t days = DaysSinceEpoch(dates[i]);
    // Times of day are seconds since midnight, so 1970-01-02 at 01:00 becomes 1 * 86400 + 3600 =
    // 90000; without times the same date is stored as 1.
    stamps.push_back(timed ? days * 86400 + timesOfDay[i] : days);
  }
  // view relabels the same 64-bit integers with a new dtype and copies nothing, so the unit named
  // here must match what the loop stored: day counts labelled as seconds would land close to
  // 1970-01-01. A view of a read-only array is read-only as well.
  return ToArray(std::move(stamps)).attr("view")(timed ? "datetime64[s]" : "datetime64[D]");
}

// The dtype of pickled dates: datetime64[s] when they were pickled so, else datetime64[D].
py::str PickledDateType(const py::handle& dates) {
  // A state without dates holds None, which has no dtype; the default keeps the lookup from
  // raising. The type returned then has no effect, because RestoredArray leaves None as None.
  const py::object dtype = py::getattr(dates, "dtype", py::none());
  if (!dtype.is_none() && py::str(dtype).cast<std::string>() == "datetime64[s]")
    return py::str("datetime64[s]");
  return py::str("datetime64[D]");
}

// The decimal mark and date format are checked first, with the GIL held, so a wrong one raises
// ValueError or TypeError before the file is read. The file is then read without the GIL, and the
// Python objects of the result are built once it is held again.
LoadedDataSet Load(const py::object& path, const py::object& column,
                   const py::object& decimalMark, const py::object& dateFormat) {
  // str, bytes and path-like objects, as the file system names them (os.fsencode).
  const std::string fileName =
      py::module_::import("os").attr("fsencode")(path).cast<py::bytes>().cast<std::string>();
  // The operating system reads a name up to its first NUL, which would open another file.
  if (fileName.find('\0') != std::string::npos)
    throw py::value_error("path must not contain a NUL character (embedded null byte)");
  // An argument of None leaves its option at the default, and with it the choice to the loader.
  LoadOptions options;
  // str() lets a position be given as a number: column=2 becomes "2", the same as column="2".
  if (!column.is_none()) options.Column = py::str(column).cast<std::string>();
  if (!decimalMark.is_none()) {
    // A value that is not a str becomes the empty text, so it fails the comparison below and gets
    // the same ValueError with its repr: decimal_mark=5 ends in "not 5".
    const std::string mark = py::isinstance<py::str>(decimalMark) ? decimalMark.cast<std::string>()
                                                                  : std::string();
    if (mark != "." && mark != ",") {
      throw py::value_error("decimal_mark must be \".\" or \",\", not " +
                            py::repr(decimalMark).cast<std::string>());
    }
    options.DecimalMark = mark.front();
  }
  if (!dateFormat.is_none()) {
    if (!py::isinstance<py::str>(dateFormat)) {
      throw py::type_error("date_format must be a str such as \"dd/mm/yyyy\", not " +
                           py::repr(dateFormat).cast<std::string>());
    }
    const std::string format = dateFormat.cast<std::string>();
    // Parsed only to refuse a bad format as ValueError; the parsed number is dropped and the
    // options carry the text. A refusal by the loader would come out of Take as LoadError instead.
    if (const Result<unsigned> parsed = ParseDateFormat(format); !parsed)
      throw py::value_error(parsed.error());
    options.DateFormat = format;
  }
  // The lambda's scope ends the release, so the GIL is back before Take and DateArray run. Inside
  // it only fileName and options are used, both C++ copies of the arguments; no Python object may
  // be touched there.
  Result<DataSet> loaded = [&] {
    py::gil_scoped_release released;
    return LoadDataFile(fileName, options);
  }();
  DataSet data = Take(std::move(loaded), FailureKind::Load);
  py::object dates =
      data.Dates.empty() ? py::object(py::none()) : DateArray(data.Dates, data.TimesOfDay);
  // The values follow the order of the struct's fields. The quotes are moved, which spares a copy
  // of a long series. A zero DecimalMark means that no mark was taken and becomes the empty text.
  return {data.Title,
          ToArray(std::move(data.Values)),
          dates,
          data.FileName,
          data.SkippedRows,
          data.Reversed,
          data.DecimalMark ? std::string(1, data.DecimalMark) : std::string(),
          data.DateFormat,
          data.DateFormatReason};
}

}  // namespace

void BindDataFiles(py::module_& module) {
  // No constructor is bound, so Python gets a DataSet from load or from a pickled state, and none
  // of the properties has a setter.
  py::class_<LoadedDataSet>(module, "DataSet",
                            "A loaded series of quotes: its title, values and dates.")
      .def_property_readonly(
          "title", [](const LoadedDataSet& data) { return DisplayText(data.Title); },
          "The file's first line, cut to 99 bytes, read as UTF-8: a byte that is not part of "
          "valid UTF-8 (a Latin-1 title, a character cut at the 99th byte) shows as U+FFFD, "
          "the replacement character; title_bytes holds the bytes.")
      .def_property_readonly(
          "title_bytes", [](const LoadedDataSet& data) { return py::bytes(data.Title); },
          "The title's bytes as the file holds them.")
      .def_readonly("values", &LoadedDataSet::Values,
                    "The quotes in time order, a float64 numpy array.")
      .def_readonly("dates", &LoadedDataSet::Dates,
                    "The date of each value (numpy datetime64[D], or datetime64[s] with its time "
                    "of day when the file gives times), or None when the file has no date column.")
      .def_property_readonly(
          "file_name", [](const LoadedDataSet& data) { return FileNameText(data.FileName); },
          "The file the data came from, as os.fsdecode gives its name (bytes not valid in the "
          "file system encoding as lone surrogates), so that open() finds the file again.")
      .def_property_readonly(
          "file_name_bytes", [](const LoadedDataSet& data) { return py::bytes(data.FileName); },
          "The file's name as bytes (os.fsencode of the path given).")
      .def_readonly("skipped", &LoadedDataSet::SkippedRows,
                    "Rows of a delimited file left out because their value was missing.")
      .def_readonly("reversed", &LoadedDataSet::Reversed,
                    "The delimited file listed the newest row first; values and dates are in "
                    "time order all the same.")
      .def_readonly("decimal_mark", &LoadedDataSet::DecimalMark,
                    "The decimal mark a delimited file's numbers were read with, \".\" or \",\"; "
                    "\"\" for a file in the input format.")
      .def_readonly("date_format", &LoadedDataSet::DateFormat,
                    "How the dates were read (\"dd/mm/yyyy\", \"yyyy-mm-dd hh:mm\", ...), \"\" "
                    "without dates.")
      .def_readonly("date_format_reason", &LoadedDataSet::DateFormatReason,
                    "Why day and month were taken in that order (\"as chosen\" for date_format=).")
      .def("__len__", [](const LoadedDataSet& data) { return data.Values.size(); })
      .def(
          "to_pandas",
          [](const LoadedDataSet& data) {
            // Imported inside the call, so that where pandas is not installed only to_pandas
            // raises ImportError.
            const py::module_ pandas = py::module_::import("pandas");
            py::object index = py::none();
            if (!data.Dates.is_none())
              index = pandas.attr("DatetimeIndex")(data.Dates, py::arg("name") = "date");
            // The array is read-only; a Series sharing its memory could not be changed by the
            // caller, hence the copy.
            return pandas.attr("Series")(data.Values, py::arg("index") = index,
                                         py::arg("name") = DisplayText(data.Title),
                                         py::arg("copy") = true);
          },
          R"(The values as a pandas Series named by the title, indexed by the dates (a
DatetimeIndex named "date"), or by 0 .. n-1 for a file without dates; a copy the caller may
change. Needs pandas (Debian's python3-pandas), which korvane does not otherwise use.)")
      .def(py::pickle(
          [](const LoadedDataSet& data) {
            // The restoring function below reads these fields by position, so both must change
            // together. Title and file name travel as bytes because pybind11 turns a std::string
            // into a str by decoding it as UTF-8, which fails for a Latin-1 title.
            return py::make_tuple(py::bytes(data.Title), data.Values, data.Dates,
                                  py::bytes(data.FileName), data.SkippedRows, data.Reversed,
                                  data.DecimalMark, data.DateFormat, data.DateFormatReason);
          },
          [](const py::tuple& pickled) {
            // Seven fields from a data set pickled without its date reading.
            const bool withDateReading = pickled.size() == 9;
            // A size other than 9 is checked against 7, so a state of 8 fields raises ValueError
            // and is not taken for one that merely lacks the date reading.
            const py::tuple state = StateOf(pickled, withDateReading ? 9 : 7, "DataSet");
            // The dates' dtype is taken from the pickled array itself, so a series with times of
            // day keeps its seconds.
            return LoadedDataSet{BytesOf(state[0]),
                                 Restored<double>(state[1]),
                                 RestoredArray(state[2], PickledDateType(state[2])),
                                 BytesOf(state[3]),
                                 state[4].cast<std::int64_t>(),
                                 state[5].cast<bool>(),
                                 state[6].cast<std::string>(),
                                 withDateReading ? state[7].cast<std::string>() : std::string(),
                                 withDateReading ? state[8].cast<std::string>() : std::string()};
          }))
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def("__repr__", [](const LoadedDataSet& data) {
        // DisplayText gives valid text whatever the title's bytes, and repr then quotes and
        // escapes it, as in "<korvane.DataSet 'Sample', 250 values>".
        return "<korvane.DataSet " + py::repr(DisplayText(data.Title)).cast<std::string>() +
               ", " + std::to_string(data.Values.size()) + " values>";
      });

  // Nothing here is keyword-only, so the order of the four arguments is part of the interface:
  // load("a.csv", 2) picks the second column.
  module.def("load", &Load, py::arg("path"), py::arg("column") = py::none(),
             py::arg("decimal_mark") = py::none(), py::arg("date_format") = py::none(),
             R"(Loads a data file as korvane-batch does.

path is a str, bytes or path-like object (one holding a NUL character raises ValueError);
.file_name gives it back as os.fsdecode does, .file_name_bytes as bytes. A file in the
input format holds a title line,
then one positive number per line. A delimited file (a name ending in .csv or .tsv, or any
file given a column or a decimal mark) is read for its header, its date column and its value
column: column, a header name or a position from 1 (korvane-batch's --column), picks the
value column; "" or None the default one. decimal_mark, "." or "," (korvane-batch's
--decimal-mark), overrides the decimal mark found in the file; the one taken is .decimal_mark.
date_format, "dd/mm/yyyy" or "mm/dd/yyyy" (korvane-batch's --date-format), sets the order of
day and month that the dates otherwise decide by their spacing; the writing taken is
.date_format, and why .date_format_reason. A file of another name whose first lines are a
table under a header is read as delimited too.
Returns a DataSet with .title (U+FFFD for each byte that is not valid UTF-8; .title_bytes
as the file holds it), .values (float64 numpy array in time order) and .dates
(numpy datetime64[D], datetime64[s] when the file gives times of day, or None without a
date column). Raises LoadError with the loader's
message ("Unsufficient lenght of data...", "Non mathematical symbol...", "Cannot open
missing.csv: No such file or directory", ...) when the file is refused.)");

  module.def(
      "format_number", [](double value) { return FormatGeneral(value); }, py::arg("value"),
      R"(The number as korvane-batch prints it: at most 15 significant digits, trailing
zeros removed, "." as decimal separator, E notation outside 0.0001 <= |v| < 1e15
("2.5E-5", "1E15"), "NAN", "INF", "-INF".)");
}

}  // namespace krv::python
