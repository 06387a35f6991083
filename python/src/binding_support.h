#pragma once

// What every part of the Python module shares: the exceptions it raises, numpy arrays in and
// out, and the bridge from the core's progress callback to a Python callable.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/interpretation.h"
#include "core/progress.h"
#include "core/result.h"

namespace krv::python {

namespace py = pybind11;

// The kinds of failure, each raised as its own subclass of korvane.Error.
enum class FailureKind {
  Load,       // korvane.LoadError: a data file was refused
  Data,       // korvane.DataError: the values cannot be analysed
  Parameter,  // korvane.ParameterError (also a ValueError): a setting outside its range
  Stopped,    // korvane.Stopped: the progress callback asked to stop
  Simulation  // korvane.SimulationError: the parameters gave a failed series
};

// Thrown anywhere in the module, with or without the GIL; the module's exception translator
// raises the matching korvane exception with the message as it is.
struct Failure {
  FailureKind Kind;
  std::string Message;
};

// Creates korvane.Error and its subclasses in `module` and registers the translator.
void RegisterExceptions(py::module_& module);

// The value of a result; a failed one throws Failure of `kind`, or of Stopped when the
// computation was stopped.
template <class T>
T Take(Result<T> result, FailureKind kind) {
  if (!result) {
    throw Failure{result.cancelled() ? FailureKind::Stopped : kind, result.error()};
  }
  return std::move(result).value();
}
void Check(const Status& status, FailureKind kind);

// Any sequence of numbers as a one-dimensional float64 numpy array: a C-contiguous float64
// array arrives as it is, anything else converted once.
using NumberArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The numbers of a one-dimensional array (ParameterError for another shape), held unchanged
// for the rest of the call: the check of the numbers and the computation must see the same
// values, while another thread (numpy writes without the GIL), or a progress callable, could
// write to the caller's array. `array` is replaced by what the call reads:
// - a korvane result's memory (ToArray: the array and every array it views read-only, the
//   memory a capsule's, which numpy will not make writeable again) is read in place, as are
//   DataSet.values and Simulation.values;
// - an array of kPinnedFromLength values or more whose memory a numpy array owns is read in
//   place and pinned: the WRITEABLE flag of the array and of every array it views is cleared
//   for the rest of the call (until `array` is released) and then set again where the pin
//   cleared it, so a write to them during the call raises ValueError. Calls that pin one
//   array at once share the pin; it ends with the last of them. A pin cannot stop a write
//   through another view of the memory made before the call, a write already under way when
//   the call starts, or code that sets WRITEABLE back itself; such writers must wait for the
//   call;
// - any other array (shorter, or memory another object owns: a bytearray, an mmap) is copied
//   once; a copy memory cannot hold is refused with SeriesMemoryMessage (DataError).
std::span<const double> NumbersOf(NumberArray& array, const char* name);

// Arrays of at least this many values (512 KiB) are pinned rather than copied.
inline constexpr py::ssize_t kPinnedFromLength = 1 << 16;

// The quotes of a series given by the caller: NumbersOf, then refused (DataError) unless they
// could be a loaded data set: an element no data set could hold is named with its index and
// value ("values[3] = -2 is not positive"), a wrong count has the loader's message.
std::span<const double> QuotesOf(NumberArray& array, const char* name = "values");

// Makes `array` read-only: a result's arrays are views that always agree with the rest of it.
void MakeReadOnly(py::array& array);

// The name of the capsules that own the memory of ToArray's arrays; NumbersOf reads such memory
// in place.
inline constexpr char kResultMemory[] = "korvane.result_memory";

template <class T>
void ReleaseResultMemory(PyObject* capsule) {
  delete static_cast<std::vector<T>*>(PyCapsule_GetPointer(capsule, kResultMemory));
}

// A numpy array owning `values`, without a copy; read-only, and never writeable again (its
// memory belongs to a capsule, not to an array).
template <class T>
py::array_t<T> ToArray(std::vector<T> values) {
  auto* owner = new std::vector<T>(std::move(values));
  py::capsule release(owner, kResultMemory, &ReleaseResultMemory<T>);
  py::array_t<T> array(static_cast<py::ssize_t>(owner->size()), owner->data(), release);
  MakeReadOnly(array);
  return array;
}

// Text of a data file (a title) as Python shows it: its bytes read as UTF-8, each byte that is
// not part of a valid UTF-8 sequence shown as U+FFFD, the replacement character.
py::str DisplayText(const std::string& bytes);

// A file name as Python's os functions take it: os.fsdecode of its bytes (bytes that are not
// valid in the file system encoding become lone surrogates, so the name opens the file again).
py::str FileNameText(const std::string& bytes);

// The bytes a pickled text field holds: bytes as they are, a str encoded as UTF-8.
std::string BytesOf(const py::handle& state);

// __reduce_ex__ of every result class: pickle protocols 0 and 1 cannot rebuild an extension
// type, so they raise pickle.PicklingError; protocols 2 and higher pickle the state as
// __getstate__ gives it.
py::object ReduceFromProtocol2(const py::object& self, int protocol);

// An array of a result restored from its pickled state: a read-only copy of `state` as a
// one-dimensional array of `dtype` ("float64", "int32", "datetime64[D]", ...); None stays None.
py::object RestoredArray(const py::handle& state, const py::object& dtype);
template <class T>
py::array_t<T> Restored(const py::handle& state) {
  return py::array_t<T>(RestoredArray(state, py::dtype::of<T>()));
}

// The fields of a pickled result, `count` of them, or ValueError.
py::tuple StateOf(const py::tuple& state, std::size_t count, const char* name);

// The repr of a result: "<korvane.Name field=value ...>", each value by Python's repr, arrays
// shortened to their length ("array(2000)").
std::string Describe(const char* name,
                     std::initializer_list<std::pair<const char*, py::object>> fields);

// The interpretation named like korvane-batch's --interp ("quote", "return", "squared",
// "absolute"); ParameterError for another word.
Interpretation InterpretationNamed(const std::string& name);

// Carries the core's progress of one Python call to an optional Python callable, which receives
// the fraction done (0 .. 1) of the whole call, and checks for Ctrl+C. The core calls the
// progress on the calling thread, which runs without the GIL; the bridge takes the GIL only when
// the callable is due: when the fraction has risen by a thousandth, and at least every 50 ms
// to look for a pending signal (PyErr_CheckSignals). A signal's exception (KeyboardInterrupt),
// an exception of the callable, or a callable returning a false value other than None stops the
// core computation through its stop contract; RaiseIfStopped then raises what stopped it.
class ProgressBridge {
 public:
  explicit ProgressBridge(py::object callback);
  ~ProgressBridge();
  ProgressBridge(const ProgressBridge&) = delete;
  ProgressBridge& operator=(const ProgressBridge&) = delete;

  // The core progress of one step of the call, which covers the fractions from `start` to
  // `start + share` of the whole.
  Progress Step(double start, double share);

  // `leave` lets go of a lock the computation holds, before the bridge takes the GIL; `retake`
  // takes it again after the bridge has given the GIL back. Empty functions: nothing to do.
  void HoldOutsideCalls(std::function<void()> leave, std::function<void()> retake);

  // Reports the whole call done. Call with the GIL held.
  void Finish();

  // Call with the GIL held after a core call failed: raises the pending Python exception when
  // a signal or the callable stopped it.
  void RaiseIfPending();

 private:
  bool Report(double fraction);
  bool CallWithGil(double fraction, std::int64_t thousandth);

  py::object callback_;
  std::function<void()> leave_, retake_;
  std::unique_ptr<py::error_already_set> pending_;
  std::chrono::steady_clock::time_point lastCall_;
  std::int64_t lastThousandth_ = -1;
};

// Runs `compute` (returning a Result or Status) without the GIL, and with it re-taken raises
// what a stop or failure calls for: the pending exception of the bridge, Stopped, or `kind`.
template <class Compute>
auto RunReleased(ProgressBridge& bridge, FailureKind kind, Compute&& compute) {
  auto result = [&] {
    py::gil_scoped_release released;
    return compute();
  }();
  if (!result) {
    bridge.RaiseIfPending();
    throw Failure{result.cancelled() ? FailureKind::Stopped : kind, result.error()};
  }
  return result;
}

// The parts of the module, each adding its functions and classes.
void BindDataFiles(py::module_& module);
void BindAnalyses(py::module_& module);
void BindDependence(py::module_& module);
void BindSimulations(py::module_& module);
void BindEstimation(py::module_& module);
void BindLongMemory(py::module_& module);

}  // namespace krv::python
