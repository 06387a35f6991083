// korvane.load, the DataSet it returns, and the program's number format.
#include <filesystem>

#include "binding_support.h"
#include "core/data_file.h"
#include "core/number_format.h"

namespace krv::python {
namespace {

// A loaded series as Python sees it.
struct LoadedDataSet {
  std::string Title;
  py::array_t<double> Values;
  py::object Dates;  // None for a file without dates
  std::string FileName;
};

LoadedDataSet Load(const py::object& path) {
  const std::string fileName = py::str(py::module_::import("os").attr("fspath")(path));
  Result<DataSet> loaded = [&] {
    py::gil_scoped_release released;
    return LoadDataFile(fileName);
  }();
  DataSet data = Take(std::move(loaded), FailureKind::Load);
  return {data.Title, ToArray(std::move(data.Values)), py::none(), data.FileName};
}

}  // namespace

void BindDataFiles(py::module_& module) {
  py::class_<LoadedDataSet>(module, "DataSet",
                            "A loaded series of quotes: its title, values and dates.")
      .def_readonly("title", &LoadedDataSet::Title,
                    "The file's first line, cut to 99 characters.")
      .def_readonly("values", &LoadedDataSet::Values,
                    "The quotes in time order, a float64 numpy array.")
      .def_readonly("dates", &LoadedDataSet::Dates,
                    "The date of each value, or None when the file has no dates.")
      .def_readonly("file_name", &LoadedDataSet::FileName, "The file the data came from.")
      .def("__len__", [](const LoadedDataSet& data) { return data.Values.size(); })
      .def("__repr__", [](const LoadedDataSet& data) {
        return "<korvane.DataSet " + py::repr(py::str(data.Title)).cast<std::string>() + ", " +
               std::to_string(data.Values.size()) + " values>";
      });

  module.def("load", &Load, py::arg("path"),
             R"(Loads a data file as korvane-batch does.

The file holds a title line, then one positive number per line. Returns a DataSet with
.title, .values (float64 numpy array, time order) and .dates (None for this format).
Raises LoadError with the loader's message ("Unsufficient lenght of data...",
"Non mathematical symbol...", ...) when the file is refused.)");

  module.def(
      "format_number", [](double value) { return FormatGeneral(value); }, py::arg("value"),
      R"(The number as korvane-batch prints it: at most 15 significant digits, trailing
zeros removed, "." as decimal separator, E notation outside 0.0001 <= |v| < 1e15
("2.5E-5", "1E15"), "NAN", "INF", "-INF".)");
}

}  // namespace krv::python
