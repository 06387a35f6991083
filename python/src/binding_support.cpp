#include "binding_support.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/data/data_set_values.h"
#include "core/data/series_memory.h"

namespace krv::python {
namespace {

// korvane.Error and the class of each FailureKind, created once at import.
PyObject* errorType = nullptr;
// Indexed by the value of FailureKind, so a new kind needs a larger array and an entry in the
// table below.
std::array<PyObject*, 5> kindTypes{};

// The module takes a reference of its own, and the one from the creation stays with the returned
// pointer, so the class lives on even if its name is deleted from the module.
PyObject* NewException(py::module_& module, const char* name, PyObject* bases, const char* doc) {
  const std::string qualified = std::string("korvane.") + name;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
  if (type == nullptr) throw py::error_already_set();
  module.add_object(name, py::handle(type));
  return type;
}

// Counted from the last time Report took the GIL for either reason, so a recent callback postpones
// the next signal check.
constexpr auto kSignalCheckInterval = std::chrono::milliseconds(50);

}  // namespace

void RegisterExceptions(py::module_& module) {
  errorType = NewException(
      module, "Error", PyExc_Exception,
      "A failure of a Korvane computation; str() is the message the program shows for it.");
  const py::tuple parameterBases =
      py::make_tuple(py::handle(errorType), py::handle(PyExc_ValueError));
  struct Kind {
    FailureKind Failure;
    const char* Name;
    PyObject* Bases;
    const char* Doc;
  };
  const Kind kinds[] = {
      {FailureKind::Load, "LoadError", errorType,
       "A data file was refused (the loader's message)."},
      {FailureKind::Data, "DataError", errorType,
       "The values cannot be analysed: not a data set's quotes, or refused by the analysis."},
      {FailureKind::Parameter, "ParameterError", parameterBases.ptr(),
       "A setting outside the range the program accepts."},
      {FailureKind::Stopped, "Stopped", errorType,
       "The progress callback stopped the computation (\"Calculation stopped.\")."},
      {FailureKind::Simulation, "SimulationError", errorType,
       "The parameters gave a failed series (\"Bad parameters... (try decrease)\")."},
  };
  for (const Kind& kind : kinds) {
    kindTypes[static_cast<std::size_t>(kind.Failure)] =
        NewException(module, kind.Name, kind.Bases, kind.Doc);
  }
  py::register_exception_translator([](std::exception_ptr pointer) {
    try {
      if (pointer) std::rethrow_exception(pointer);
    } catch (const Failure& failure) {
      // A message may quote a file name or a title that is not valid UTF-8.
      const py::str message = DisplayText(failure.Message);
      PyErr_SetObject(kindTypes[static_cast<std::size_t>(failure.Kind)], message.ptr());
    }
  });
}

void Check(const Status& status, FailureKind kind) {
  if (!status) throw Failure{status.cancelled() ? FailureKind::Stopped : kind, status.error()};
}

namespace {

// True when no code outside the module can write to the memory `array` shows: the array and
// every array it is a view of are read-only, and the memory belongs to a capsule of ToArray.
// (A read-only array that owns its memory may be made writeable again; one whose memory a
// capsule owns may not.)
bool IsResultMemory(const py::array& array) {
  PyObject* object = array.ptr();
  while (py::isinstance<py::array>(object)) {
    const auto* proxy = py::detail::array_proxy(object);
    if ((proxy->flags & py::detail::npy_api::NPY_ARRAY_WRITEABLE_) != 0) return false;
    if (proxy->base == nullptr) return false;
    object = proxy->base;
  }
  return PyCapsule_IsValid(object, kResultMemory) != 0;
}

constexpr auto kWriteable = py::detail::npy_api::NPY_ARRAY_WRITEABLE_;

// How many calls pin each array whose WRITEABLE flag a pin cleared; read and written with the
// GIL held only. The flag comes back when the last of them ends.
std::unordered_map<PyObject*, int>& PinCounts() {
  static auto* counts = new std::unordered_map<PyObject*, int>();
  return *counts;
}

// The arrays one call pinned, each with a reference, unpinned when the capsule that owns the
// object is released (with the GIL held, as every Python object is).
struct Pin {
  std::vector<PyObject*> Arrays;
};

void ReleasePin(PyObject* capsule) {
  auto* pin = static_cast<Pin*>(PyCapsule_GetPointer(capsule, "korvane.pin"));
  for (PyObject* array : pin->Arrays) {
    auto found = PinCounts().find(array);
    if (found != PinCounts().end() && --found->second == 0) {
      py::detail::array_proxy(array)->flags |= kWriteable;
      PinCounts().erase(found);
    }
    Py_DECREF(array);
  }
  delete pin;
}

// A read-only view of `array`'s memory that keeps `array` and every array it views read-only
// while the view lives, or nothing when the memory belongs to something other than a numpy
// array (a bytearray, an mmap, another library's buffer), whose writes no flag can stop.
std::optional<NumberArray> PinnedView(const NumberArray& array) {
  std::vector<PyObject*> chain;
  PyObject* object = array.ptr();
  while (object != nullptr && py::isinstance<py::array>(object)) {
    chain.push_back(object);
    object = py::detail::array_proxy(object)->base;
  }
  if (object != nullptr) return std::nullopt;
  auto pin = std::make_unique<Pin>();
  for (PyObject* link : chain) {
    auto* proxy = py::detail::array_proxy(link);
    auto found = PinCounts().find(link);
    if (found != PinCounts().end()) {
      ++found->second;
    } else if ((proxy->flags & kWriteable) != 0) {
      proxy->flags &= ~kWriteable;
      PinCounts().emplace(link, 1);
    } else {
      continue;  // read-only by its owner's choice: nothing to restore
    }
    Py_INCREF(link);
    pin->Arrays.push_back(link);
  }
  py::capsule owner(pin.get(), "korvane.pin", &ReleasePin);
  pin.release();
  NumberArray view(array.size(), array.data(), owner);
  MakeReadOnly(view);
  return view;
}

}  // namespace

std::span<const double> NumbersOf(NumberArray& array, const char* name) {
  if (array.ndim() != 1) {
    throw Failure{FailureKind::Parameter,
                  std::string(name) + " must be a one-dimensional array of numbers"};
  }
  if (IsResultMemory(array)) return {array.data(), static_cast<std::size_t>(array.size())};
  if (array.size() >= kPinnedFromLength) {
    if (std::optional<NumberArray> view = PinnedView(array)) {
      array = std::move(*view);
      return {array.data(), static_cast<std::size_t>(array.size())};
    }
  }
  // A copy, refused with the memory it would need when memory cannot hold it.
  std::optional<NumberArray> copy;
  try {
    copy.emplace(array.size());
  } catch (const py::error_already_set& error) {
    if (!error.matches(PyExc_MemoryError)) throw;
    throw Failure{FailureKind::Data,
                  SeriesMemoryMessage(array.size(),
                                      static_cast<double>(array.size()) * sizeof(double))};
  }
  if (array.size() > 0)
    std::memcpy(copy->mutable_data(), array.data(),
                static_cast<std::size_t>(array.size()) * sizeof(double));
  array = std::move(*copy);
  return {array.data(), static_cast<std::size_t>(array.size())};
}

std::span<const double> QuotesOf(NumberArray& array, const char* name) {
  const std::span<const double> quotes = NumbersOf(array, name);
  if (const std::optional<ValueFault> fault = FindValueFault(quotes))
    throw Failure{FailureKind::Data, DescribeValueFault(name, *fault)};
  Check(CheckDataSetValues(quotes), FailureKind::Data);
  return quotes;
}

py::str DisplayText(const std::string& bytes) {
  PyObject* text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                        "replace");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

py::str FileNameText(const std::string& bytes) {
  return py::module_::import("os").attr("fsdecode")(py::bytes(bytes));
}

std::string BytesOf(const py::handle& state) {
  if (py::isinstance<py::bytes>(state)) return state.cast<std::string>();
  if (py::isinstance<py::str>(state)) return state.cast<std::string>();
  throw py::value_error("a pickled result holds its texts as bytes");
}

py::object ReduceFromProtocol2(const py::object& self, int protocol) {
  if (protocol < 2) {
    const std::string message =
        py::str(self.get_type().attr("__qualname__")).cast<std::string>();
    const py::object error = py::module_::import("pickle").attr("PicklingError");
    PyErr_SetString(error.ptr(), ("korvane." + message +
                                  " pickles with protocol 2 or higher, not with protocol " +
                                  std::to_string(protocol))
                                     .c_str());
    throw py::error_already_set();
  }
  const py::object base = py::reinterpret_borrow<py::object>(
      reinterpret_cast<PyObject*>(&PyBaseObject_Type));
  return base.attr("__reduce_ex__")(self, protocol);
}

void MakeReadOnly(py::array& array) {
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
}

py::object RestoredArray(const py::handle& state, const py::object& dtype) {
  if (state.is_none()) return py::none();
  // The copy matters: clearing the write flag on the caller's own array would lock it for the
  // caller too.
  py::array array = py::module_::import("numpy").attr("array")(state, py::arg("dtype") = dtype,
                                                                py::arg("copy") = true);
  if (array.ndim() != 1) throw py::value_error("a pickled result holds one-dimensional arrays");
  MakeReadOnly(array);
  return array;
}

py::tuple StateOf(const py::tuple& state, std::size_t count, const char* name) {
  if (state.size() != count)
    throw py::value_error(std::string("not the pickled state of a korvane.") + name);
  return state;
}

std::string Describe(const char* name,
                     std::initializer_list<std::pair<const char*, py::object>> fields) {
  std::string text = std::string("<korvane.") + name;
  for (const auto& [field, value] : fields) {
    text += std::string(" ") + field + "=";
    if (py::isinstance<py::array>(value)) {
      text += "array(" + std::to_string(py::len(value)) + ")";
    } else {
      text += py::repr(value).cast<std::string>();
    }
  }
  return text + ">";
}

Interpretation InterpretationNamed(const std::string& name) {
  const std::optional<Interpretation> interpretation = ParseInterpretation(name);
  if (!interpretation) {
    throw Failure{FailureKind::Parameter, "interp must be quote, return, squared or absolute"};
  }
  return *interpretation;
}

ProgressBridge::ProgressBridge(py::object callback)
    : callback_(std::move(callback)), lastCall_(std::chrono::steady_clock::now()) {
  // None becomes a null object, so Report can test for a callable by pointer alone, without the
  // GIL.
  if (callback_.is_none()) callback_ = py::object();
}

ProgressBridge::~ProgressBridge() = default;

// The returned function holds a pointer to this bridge, which must outlive it. A total of zero
// counts as done, and a count beyond the total is held at the step's end.
Progress ProgressBridge::Step(double start, double share) {
  return [this, start, share](std::int64_t done, std::int64_t total) {
    const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    return Report(start + share * std::min(1.0, part));
  };
}

void ProgressBridge::HoldOutsideCalls(std::function<void()> leave,
                                      std::function<void()> retake) {
  leave_ = std::move(leave);
  retake_ = std::move(retake);
}

bool ProgressBridge::Report(double fraction) {
  if (pending_) return false;
  const auto now = std::chrono::steady_clock::now();
  const auto thousandth = static_cast<std::int64_t>(std::floor(fraction * 1000));
  const bool callbackDue = callback_ && thousandth != lastThousandth_;
  if (!callbackDue && now - lastCall_ < kSignalCheckInterval) return true;
  lastCall_ = now;
  // The computation's lock is let go before the GIL is taken and taken again after the GIL is
  // given back: a thread waiting for the lock never holds the GIL, so neither order deadlocks.
  struct Held {
    ProgressBridge& Bridge;
    explicit Held(ProgressBridge& bridge) : Bridge(bridge) {
      if (Bridge.leave_) Bridge.leave_();
    }
    ~Held() {
      if (Bridge.retake_) Bridge.retake_();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
  } held(*this);
  return CallWithGil(fraction, thousandth);
}

bool ProgressBridge::CallWithGil(double fraction, std::int64_t thousandth) {
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) {
    pending_ = std::make_unique<py::error_already_set>();
    return false;
  }
  if (!callback_) return true;
  lastThousandth_ = thousandth;
  try {
    const py::object answer = callback_(fraction);
    if (answer.is_none()) return true;
    const int truth = PyObject_IsTrue(answer.ptr());
    if (truth < 0) throw py::error_already_set();
    return truth != 0;
  } catch (py::error_already_set& error) {
    pending_ = std::make_unique<py::error_already_set>(std::move(error));
    return false;
  }
}

void ProgressBridge::Finish() {
  // Skips the call when 1.0 has already been reported. The answer is ignored here, as nothing is
  // left to stop, but an exception from the callable goes straight to the caller.
  if (callback_ && lastThousandth_ != 1000) callback_(1.0);
}

void ProgressBridge::RaiseIfPending() {
  if (pending_) {
    std::unique_ptr<py::error_already_set> pending = std::move(pending_);
    throw std::move(*pending);
  }
}

}  // namespace krv::python
