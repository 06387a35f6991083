// korvane-batch simulate garch|harch|tarch ... --save FILE: generates a series as the simulation
// windows do and saves its quotes as a data file. The random stream starts at state 1 for every
// command, so the same command line always writes the same file. With --png FILE the window's two
// charts of the series (all of it, "Grid x" 500) are drawn as well, a failed series with its
// message; --png alone draws without saving.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/command_line.h"
#include "batch/png_output.h"
#include "chart/simulation_chart_data.h"
#include "chart/simulation_painter.h"
#include "core/data/data_file.h"
#include "core/random_stream.h"
#include "core/models/simulation/simulation_params.h"

namespace krv::batch {
namespace {

// Declared ahead because kSimulate stores this handler, while the handler and its helpers name
// kSimulate in their usage errors.
int RunSimulate(const CommandLine& line, BatchIo& io);

// The option list is the union of what the three models take, so being listed here does not mean
// an option suits the chosen model; RunSimulate narrows that down through ForeignOption. An option
// added for one model has to be entered here and in that model's `own` list.
const Command kSimulate{
    "simulate",
    "korvane-batch simulate garch [--type arch|garch] [--order p] [--c c0,c1,...] [--b b1,...] "
    "[--length n] --save FILE [--png FILE]\n"
    "  korvane-batch simulate harch [--c0 v] [--ranges from:to:c,...] [--length n] --save FILE "
    "[--png FILE]\n"
    "  korvane-batch simulate tarch [--a v0,v1,...] [--a2 v0,v1,...] [--c v0,v1,...] "
    "[--threshold T] [--delay d] [--length n] --save FILE [--png FILE]",
    {"type", "order", "c", "b", "c0", "ranges", "a", "a2", "threshold", "delay", "length", "save",
     kPngOption},
    {},
    RunSimulate};
// Initialised for its side effect, before the command line is handled. Objects of one file are
// initialised in the order of their definitions, so this has to stay below kSimulate.
const bool registered = RegisterCommand(kSimulate);

// A generated series and the title of its file, or the exit code of a refusal.
struct Simulation {
  // Left empty on a refusal.
  std::string Title;
  // The default lets a successful generator return the title alone. With any other value the
  // message has already been written, and RunSimulate passes the code on unchanged.
  int ExitCode = kExitOk;
};

// Options that belong to another model than the one named.
std::optional<std::string> ForeignOption(const CommandLine& line,
                                         const std::vector<std::string>& own) {
  // Returns the first option that is neither shared by all models nor in `own`, or nullopt when
  // all fit. For example, `simulate garch --delay 2` yields "delay".
  for (const auto& [name, value] : line.Options) {
    if (name == "length" || name == "save" || name == kPngOption) continue;
    if (std::find(own.begin(), own.end(), name) == own.end()) return name;
  }
  return std::nullopt;
}

// A comma-separated list of between `fewest` and `most` numbers.
std::optional<std::vector<double>> ListOption(const CommandLine& line, const std::string& name,
                                              std::size_t fewest, std::size_t most) {
  // The option is dereferenced without a test, so callers must first make sure that it was given.
  const std::optional<std::vector<double>> values = ParseRealList(*line.Option(name));
  // A malformed list and a wrong count give the same result, which is why each caller has one
  // message covering both.
  if (!values || values->size() < fewest || values->size() > most) return std::nullopt;
  return values;
}

Simulation SimulateGarch(const CommandLine& line, int n, SimulatedSeries& series,
                          BatchIo& io) {
  GarchModelType type = GarchModelType::Garch;
  if (const auto text = line.Option("type")) {
    if (*text == "arch") {
      type = GarchModelType::Arch;
    } else if (*text != "garch") {
      return {"", UsageError(kSimulate, io, "--type is arch or garch")};
    }
  }
  GarchParams params;
  // The order GarchParams starts with serves as the default.
  const std::optional<long long> order =
      IntegerOption(line, "order", 1, MaxGarchOrder, params.Order);
  if (!order) return {"", UsageError(kSimulate, io, "--order is a whole number from 1 to 4")};
  params.Order = static_cast<int>(*order);
  // The accepted count depends on MaxGarchOrder and not on the chosen --order.
  if (line.Option("c")) {
    const auto values = ListOption(line, "c", 1, MaxGarchOrder + 1);
    if (!values) return {"", UsageError(kSimulate, io, "--c takes 1 to 5 numbers c0,c1,...")};
    // Overwrites only as many leading coefficients as were given: `--c 0.1,0.2` replaces c[0] and
    // c[1], and the others keep their initial values. The copy checks no bounds itself, so the
    // upper limit passed to ListOption has to match the array.
    std::copy(values->begin(), values->end(), params.c);
  }
  if (line.Option("b")) {
    const auto values = ListOption(line, "b", 1, MaxGarchOrder);
    if (!values) return {"", UsageError(kSimulate, io, "--b takes 1 to 4 numbers b1,b2,...")};
    // The first value, b1 in the usage text, goes into the first element of b.
    std::copy(values->begin(), values->end(), params.b);
  }
  // Normalising waits until all options are read because it needs the final type along with the
  // coefficients.
  const Status status = GenerateGarch(NormaliseGarchParams(params, type), n, series);
  if (!status) {
    io.Err << status.error() << "\n";
    return {"", kExitFailure};
  }
  return {GarchSeriesTitle(type, params.Order)};
}

// "from:to:c" items separated by commas.
std::optional<std::vector<HarchRange>> ParseRanges(const std::string& text) {
  std::vector<HarchRange> ranges;
  for (const std::string& item : SplitList(text)) {
    // For "1:5:0.2" the colons are at 1 and 3, so the pieces are "1", one character from position
    // 2, "5", and the rest from position 4, "0.2".
    const std::size_t first = item.find(':');
    // A missing first colon carries over as npos, so the single test below catches items with no
    // colon or just one.
    const std::size_t second = first == std::string::npos ? first : item.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto from = ParseReal(item.substr(0, first));
    const auto to = ParseReal(item.substr(first + 1, second - first - 1));
    const auto c = ParseReal(item.substr(second + 1));
    // One unreadable number rejects the whole list, not just its item.
    if (!from || !to || !c) return std::nullopt;
    ranges.push_back({*from, *to, *c});
  }
  return ranges;
}

Simulation SimulateHarch(const CommandLine& line, int n, SimulatedSeries& series,
                          BatchIo& io) {
  HarchParams params = DefaultHarchParams();
  if (const auto text = line.Option("c0")) {
    const std::optional<double> c0 = ParseReal(*text);
    if (!c0) return {"", UsageError(kSimulate, io, "--c0 takes a number")};
    params.c0 = AbsoluteCoefficient(*c0);
  }
  if (const auto text = line.Option("ranges")) {
    const auto ranges = ParseRanges(*text);
    // The count is checked on the items as typed, before they are normalised.
    if (!ranges || ranges->size() < MinHarchRanges || ranges->size() > MaxHarchRanges) {
      return {"", UsageError(kSimulate, io, "--ranges takes 2 to 16 items from:to:c")};
    }
    // The given ranges replace the default ones as a whole; nothing is merged.
    params.Ranges = NormaliseHarchRanges(*ranges);
  }
  const Status status = GenerateHarch(params, n, {}, series);
  if (!status) {
    io.Err << status.error() << "\n";
    return {"", kExitFailure};
  }
  return {HarchSeriesTitle(params)};
}

Simulation SimulateTarch(const CommandLine& line, int n, SimulatedSeries& series,
                          BatchIo& io) {
  TarchParams params;
  // Pairs each option name with the weight vector it fills, so the three lists share one set of
  // checks.
  for (const auto& [name, weights] :
       {std::pair{"a", &params.a}, std::pair{"a2", &params.aPrime}, std::pair{"c", &params.c}}) {
    if (!line.Option(name)) continue;
    const auto values = ListOption(line, name, 2, MaxTarchOrder + 1);
    if (!values) {
      return {"", UsageError(kSimulate, io,
                             std::string("--") + name + " takes 2 to 16 numbers v0,v1,...")};
    }
    // The default weights must go first: the length of the vector sets the order in the title, so
    // leftovers would raise it.
    weights->clear();
    for (double value : *values) weights->push_back(SignedCoefficient(value));
  }
  if (const auto text = line.Option("threshold")) {
    const std::optional<double> threshold = ParseReal(*text);
    if (!threshold) return {"", UsageError(kSimulate, io, "--threshold takes a number")};
    params.Threshold = SignedCoefficient(*threshold);
  }
  if (const auto text = line.Option("delay")) {
    const std::optional<double> delay = ParseReal(*text);
    if (!delay) return {"", UsageError(kSimulate, io, "--delay takes a number")};
    params.Delay = TarchDelay(AbsoluteCoefficient(*delay));
  }
  const Status status = GenerateTarch(params, n, series);
  if (!status) {
    io.Err << status.error() << "\n";
    return {"", kExitFailure};
  }
  // The weight v0 does not count towards the order, so `--a 0.1,0.5,0.2` has three weights and
  // order 2. The minimum of two values above keeps the order of a given list at 1 or more.
  const auto order = [](const std::vector<double>& w) { return static_cast<int>(w.size()) - 1; };
  return {TarchSeriesTitle(order(params.a), order(params.aPrime), order(params.c))};
}

int RunSimulate(const CommandLine& line, BatchIo& io) {
  if (line.Positional.size() != 1) {
    return UsageError(kSimulate, io, "expects the model: garch, harch or tarch");
  }
  const std::string& model = line.Positional[0];
  std::vector<std::string> own;
  if (model == "garch") {
    own = {"type", "order", "c", "b"};
  } else if (model == "harch") {
    own = {"c0", "ranges"};
  } else if (model == "tarch") {
    own = {"a", "a2", "c", "threshold", "delay"};
  } else {
    return UsageError(kSimulate, io, "unknown model '" + model + "'");
  }
  if (const auto foreign = ForeignOption(line, own)) {
    return UsageError(kSimulate, io, "--" + *foreign + " does not apply to " + model);
  }
  const std::optional<std::string> save = line.Option("save");
  // True only when --save is absent altogether. An empty --save value still counts as given, so it
  // is refused below even with --png.
  const bool drawOnly = !save && line.Option(kPngOption);
  if (!drawOnly && (!save || save->empty())) return UsageError(kSimulate, io, "needs --save FILE");
  const std::optional<long long> length =
      IntegerOption(line, "length", MinSampleLength, MaxSampleLength, DefaultSampleLength);
  if (!length) return UsageError(kSimulate, io, "--length is a whole number from 50 to " + std::to_string(MaxSampleLength));
  const int n = static_cast<int>(*length);

  // The stream is shared by the program, so it has to be reset before a generator draws from it;
  // otherwise the series would depend on earlier draws.
  ProgramRandomStream().SetState(1);
  SimulatedSeries series(n);
  // Only the chosen model's function runs. It fills `series` through the reference and returns the
  // title or the refusal.
  const Simulation simulation = model == "garch"   ? SimulateGarch(line, n, series, io)
                                 : model == "harch" ? SimulateHarch(line, n, series, io)
                                                    : SimulateTarch(line, n, series, io);
  if (simulation.ExitCode != kExitOk) return simulation.ExitCode;
  const SimulationCharts charts = BuildSimulationCharts(series, n, 500);
  // Drawn before the Failed test, so that a failed series still gets its picture although the
  // command then ends with kExitFailure.
  if (!WritePngOrReport(line, kSimulationClientWidth, kSimulationClientHeight,
                        [&](Canvas& canvas) { PaintSimulationCharts(canvas, charts); }, io)) {
    return kExitFailure;
  }
  // A second kind of failure: the generator returned a good status but marked the series itself as
  // failed. No data file is written then.
  if (series.Failed) {
    io.Err << kBadParametersMessage << "\n";
    return kExitFailure;
  }
  if (!drawOnly) {
    // The quotes sit at indices 1 to n and X[0] is skipped. With n = 50 this copies X[1] to X[50],
    // so X must hold at least n + 1 values.
    const std::vector<double> quotes(series.X.begin() + 1, series.X.begin() + n + 1);
    if (const Status saved = SaveDataFile(*save, simulation.Title, quotes); !saved) {
      io.Err << saved.error() << "\n";
      return kExitFailure;
    }
  }
  // Printed for draw-only runs too, but not after a failure.
  io.Out << "title: " << simulation.Title << "\n" << "count: " << n << "\n";
  return kExitOk;
}

}  // namespace
}  // namespace krv::batch
