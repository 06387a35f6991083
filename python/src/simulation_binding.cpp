// korvane.simulate_garch, simulate_harch and simulate_tarch: the generations of korvane-batch
// simulate, with the same settings, clean-up of typed numbers and titles, from an explicit seed
// of the program's random stream (korvane-batch starts every command at seed 1).
#include <cmath>
#include <mutex>

#include "binding_support.h"
#include "core/random_stream.h"
#include "core/models/simulation/simulation_params.h"

namespace krv::python {
namespace {

// What the simulate functions hand to Python. The arrays are Python objects, so a Simulation must
// be made and destroyed with the GIL held; Simulate builds it after RunReleased has returned.
struct Simulation {
  std::string Title;
  py::array_t<double> Values, Returns, Variance;
};

// The program's random stream is one per process: a generation holds it from the seed to its
// last draw, so that calls from several Python threads each get their seed's series. While the
// progress callable runs, the generation lets the stream go and keeps its state, which it sets
// again before its next draw: the callable may simulate too, and another thread may draw, without
// changing the series.
std::mutex& StreamMutex() {
  static std::mutex mutex;
  return mutex;
}

// A coefficient given by the caller: a finite number (ParameterError for NaN or an infinity,
// which would give a series of NaN or a flat one instead of a failed generation).
double Finite(double value, const std::string& name) {
  // py::repr makes a Python object, so this check needs the GIL and belongs before RunReleased.
  // The text names the argument, as in "c0 must be a finite number, not nan".
  if (!std::isfinite(value)) {
    throw Failure{FailureKind::Parameter,
                  name + " must be a finite number, not " +
                      py::repr(py::float_(value)).cast<std::string>()};
  }
  return value;
}

// The numbers of a list argument, each Finite, named "name[i]".
void CheckFinite(const std::vector<double>& values, const char* name) {
  for (std::size_t i = 0; i < values.size(); ++i)
    Finite(values[i], std::string(name) + "[" + std::to_string(i) + "]");
}

void CheckLength(int length) {
  // Both ends are allowed. The 50 in the message is typed out while the test uses MinSampleLength,
  // so the two have to be changed together.
  if (length < MinSampleLength || length > MaxSampleLength)
    throw Failure{FailureKind::Parameter,
                  "length must be a whole number from 50 to " + std::to_string(MaxSampleLength)};
}

// Runs `generate` on a series seeded at `seed` without the GIL; returns the series' quotes
// X[1..n] as korvane-batch saves them, its returns and variances.
template <class Generate>
Simulation Simulate(std::string title, int n, std::uint64_t seed,
                    ProgressBridge& bridge, Generate&& generate) {
  SimulatedSeries series(n);
  RandomStream& stream = ProgramRandomStream();
  // Made unlocked, because the GIL is still held: waiting for the mutex here would stop the other
  // Python threads as well. The body given to RunReleased takes it instead, and if that body
  // throws while holding it, the lock's destructor gives it back.
  std::unique_lock<std::mutex> lock(StreamMutex(), std::defer_lock);
  std::uint64_t state = seed;
  bridge.HoldOutsideCalls(
      [&] {
        // Read while the mutex is still held. After unlock() another thread could already have
        // drawn, and State() would give that thread's place in the stream.
        state = stream.State();
        lock.unlock();
      },
      [&] {
        // The reverse order for the same reason: setting the state before the lock is taken would
        // throw another generation off its series.
        lock.lock();
        stream.SetState(state);
      });
  RunReleased(bridge, FailureKind::Parameter, [&] {
    // Seeding waits for the lock, since it overwrites whatever state the stream has. Two calls
    // with seed 7 start from the same state however many draws came between them.
    lock.lock();
    stream.SetState(seed);
    auto generated = generate(series);
    lock.unlock();
    return generated;
  });
  // The hooks refer to this function's lock and state, while the bridge belongs to the caller and
  // outlives them. They must also be gone before Finish: the mutex is no longer held, and unlock()
  // on a lock that owns nothing throws std::system_error.
  bridge.HoldOutsideCalls({}, {});
  bridge.Finish();
  if (series.Failed) throw Failure{FailureKind::Simulation, std::string(kBadParametersMessage)};
  // Copies n elements from index 1 on, narrowing long double to double. With n = 50 these are
  // elements 1 to 50, so the vector has to hold at least 51; element 0, for X the starting quote,
  // is left out.
  const auto part = [n](const std::vector<long double>& values) {
    return ToArray(std::vector<double>(values.begin() + 1, values.begin() + n + 1));
  };
  return {std::move(title), part(series.X), part(series.Z), part(series.Variance)};
}

// Checks the arguments before the stream is touched, so a refused call leaves other generations
// alone. Given numbers replace the front of the defaults: c = [0.0002, 0.3] leaves 0.0002, 0.3,
// 0.1, 0.1, 0.1.
Simulation SimulateGarch(const std::string& type, int order, const std::optional<std::vector<double>>& c,
                         const std::optional<std::vector<double>>& b, int length,
                         std::uint64_t seed) {
  GarchModelType modelType = GarchModelType::Garch;
  if (type == "arch") {
    modelType = GarchModelType::Arch;
  } else if (type != "garch") {
    throw Failure{FailureKind::Parameter, "type is arch or garch"};
  }
  GarchParams params;
  if (order < 1 || order > MaxGarchOrder)
    throw Failure{FailureKind::Parameter, "order is a whole number from 1 to 4"};
  params.Order = order;
  if (c) {
    // One more than for b, because c starts at c0 and b at b1; `order` plays no part in the limit.
    // The test must precede the copy, which has no bound of its own.
    if (c->empty() || c->size() > MaxGarchOrder + 1)
      throw Failure{FailureKind::Parameter, "c takes 1 to 5 numbers c0, c1, ..."};
    CheckFinite(*c, "c");
    std::copy(c->begin(), c->end(), params.c);
  }
  if (b) {
    if (b->empty() || b->size() > MaxGarchOrder)
      throw Failure{FailureKind::Parameter, "b takes 1 to 4 numbers b1, b2, ..."};
    CheckFinite(*b, "b");
    std::copy(b->begin(), b->end(), params.b);
  }
  CheckLength(length);
  const GarchParams normalised = NormaliseGarchParams(params, modelType);
  // No step of this bridge reaches the generator, so the mutex stays held from the seed to the
  // last draw.
  ProgressBridge bridge{py::none()};
  return Simulate(GarchSeriesTitle(modelType, order), length, seed, bridge,
                  [&](SimulatedSeries& series) { return GenerateGarch(normalised, length, series); });
}

Simulation SimulateHarch(double c0, const std::optional<std::vector<std::tuple<double, double, double>>>& ranges,
                         int length, std::uint64_t seed, const py::object& progress) {
  HarchParams params = DefaultHarchParams();
  params.c0 = AbsoluteCoefficient(Finite(c0, "c0"));
  if (ranges) {
    if (ranges->size() < MinHarchRanges || ranges->size() > MaxHarchRanges)
      throw Failure{FailureKind::Parameter, "ranges takes 2 to 16 items (from, to, c)"};
    std::vector<HarchRange> table;
    for (const auto& [from, to, weight] : *ranges) {
      // The table's size before the push is the index of the current item: with two rows stored, a
      // NaN in the third is reported as "ranges[2] to".
      const std::string row = "ranges[" + std::to_string(table.size()) + "]";
      table.push_back({Finite(from, row + " from"), Finite(to, row + " to"),
                       Finite(weight, row + " c")});
    }
    // Takes the place of the whole default table, unlike the GARCH lists, which keep the defaults
    // they do not cover.
    params.Ranges = NormaliseHarchRanges(table);
  }
  CheckLength(length);
  ProgressBridge bridge(progress);
  return Simulate(HarchSeriesTitle(params), length, seed, bridge,
                  [&](SimulatedSeries& series) {
                    return GenerateHarch(params, length, bridge.Step(0, 1), series);
                  });
}

Simulation SimulateTarch(const std::optional<std::vector<double>>& a,
                         const std::optional<std::vector<double>>& a2,
                         const std::optional<std::vector<double>>& c, double threshold,
                         double delay, int length, std::uint64_t seed) {
  TarchParams params;
  const std::pair<const char*, const std::optional<std::vector<double>>*> given[] = {
      {"a", &a}, {"a2", &a2}, {"c", &c}};
  // Runs parallel to `given`: entry i of both must mean the same list, or checked numbers land in
  // the wrong weights.
  std::vector<double>* weights[] = {&params.a, &params.aPrime, &params.c};
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::vector<double>>& values = *given[i].second;
    if (!values) continue;
    if (values->size() < 2 || values->size() > MaxTarchOrder + 1) {
      throw Failure{FailureKind::Parameter,
                    std::string(given[i].first) + " takes 2 to 16 numbers v0, v1, ..."};
    }
    CheckFinite(*values, given[i].first);
    // Drops the defaults, so that the list's length alone sets the order: [0.1, 0.2, 0.3] gives
    // order 2. Without this the numbers would be added after the defaults.
    weights[i]->clear();
    for (double value : *values) weights[i]->push_back(SignedCoefficient(value));
  }
  params.Threshold = SignedCoefficient(Finite(threshold, "threshold"));
  params.Delay = TarchDelay(AbsoluteCoefficient(Finite(delay, "delay")));
  CheckLength(length);
  const auto order = [](const std::vector<double>& w) { return static_cast<int>(w.size()) - 1; };
  ProgressBridge bridge{py::none()};
  return Simulate(TarchSeriesTitle(order(params.a), order(params.aPrime), order(params.c)),
                  length, seed, bridge,
                  [&](SimulatedSeries& series) { return GenerateTarch(params, length, series); });
}

}  // namespace

void BindSimulations(py::module_& module) {
  py::class_<Simulation>(module, "Simulation", "A simulated series.")
      .def_readonly("title", &Simulation::Title,
                    "The title of the saved series, e.g. \"GARCH(1,1)\".")
      .def_readonly("values", &Simulation::Values,
                    "The quotes X[1..n] from X[0] = 100, as korvane-batch simulate saves them.")
      .def_readonly("returns", &Simulation::Returns, "The simulated returns Z[1..n].")
      .def_readonly("variance", &Simulation::Variance,
                    "The conditional variance behind each return.")
      .def("__repr__",
           [](const Simulation& s) {
             return Describe("Simulation", {{"title", py::str(s.Title)}, {"values", s.Values}});
           })
      .def("__reduce_ex__", &ReduceFromProtocol2)
      .def(py::pickle(
          [](const Simulation& s) {
            // The order of this tuple is the pickle format: the restoring function reads the items
            // by position and expects four. A new field needs both sides and the count changed.
            return py::make_tuple(s.Title, s.Values, s.Returns, s.Variance);
          },
          [](const py::tuple& pickled) {
            const py::tuple state = StateOf(pickled, 4, "Simulation");
            return Simulation{state[0].cast<std::string>(), Restored<double>(state[1]),
                              Restored<double>(state[2]), Restored<double>(state[3])};
          }));

  // The py::arg names pair with the C++ parameters by position, so both lists change together. The
  // seed has no default, which keyword-only arguments allow after defaulted ones; leaving it out
  // raises TypeError.
  module.def("simulate_garch", &SimulateGarch, py::kw_only(), py::arg("type") = "garch",
             py::arg("order") = 1, py::arg("c") = py::none(), py::arg("b") = py::none(),
             py::arg("length") = DefaultSampleLength, py::arg("seed"),
             R"(Simulates ARCH(p) or GARCH(p,p) as korvane-batch simulate garch does.

type: "arch" or "garch"; order: 1 .. 4; c: c0, c1, ... (1 to 5 numbers, replacing the
first of 0.0001, 0.4, 0.1, 0.1, 0.1); b: b1, ... (1 to 4 numbers over 0.4, 0.1, 0.1, 0.1);
length: 50 .. 10000000; seed: the random stream's starting state (korvane-batch uses 1).
Raises SimulationError when the parameters give a failed series, ParameterError for a
coefficient that is NaN or infinite.)");
  module.def("simulate_harch", &SimulateHarch, py::kw_only(), py::arg("c0") = 0.0001,
             py::arg("ranges") = py::none(), py::arg("length") = DefaultSampleLength,
             py::arg("seed"), py::arg("progress") = py::none(),
             R"(Simulates HARCH as korvane-batch simulate harch does.

ranges: 2 to 16 (from, to, c) tuples (korvane-batch's --ranges from:to:c,...), made
contiguous as the window makes them; by default [1,1] .. [4,4] with weight 0.
length: 50 .. 10000000; seed: the random stream's starting state (korvane-batch uses 1).
A c0 or a range number that is NaN or infinite raises ParameterError. progress: a callable
receiving the fraction done; it runs with the random stream let go (the series is the same),
so it may simulate too.)");
  module.def("simulate_tarch", &SimulateTarch, py::kw_only(), py::arg("a") = py::none(),
             py::arg("a2") = py::none(), py::arg("c") = py::none(), py::arg("threshold") = 0.0,
             py::arg("delay") = 0.0, py::arg("length") = DefaultSampleLength, py::arg("seed"),
             R"(Simulates TARCH as korvane-batch simulate tarch does.

a, a2, c: 2 to 16 weights v0, v1, ... of the high regime, the low regime and the error
variance (default 0.001, 0.01, 0.01 each); threshold; delay (its whole part);
length: 50 .. 10000000; seed: the random stream's starting state (korvane-batch uses 1).
A weight, threshold or delay that is NaN or infinite raises ParameterError.)");
}

}  // namespace krv::python
