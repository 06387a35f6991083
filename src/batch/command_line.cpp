/*
 * Keeps the table of subcommands and turns the words of a command line into a checked CommandLine
 * before the chosen command's Run sees it. Commands enter the table through RegisterCommand;
 * RunBatch looks up the first word, sorts the rest by that command's own option lists, runs it and
 * then checks the output stream. The functions after RunBatch serve Run itself: the parsers return
 * nothing for bad text and leave the message to the command, while LoadOrReport and
 * WriteExportOrReport print it. Registration has to be over before RunBatch, which holds a
 * reference into the table.
 */
#include "batch/command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/data/date_order.h"

namespace krv::batch {

namespace {

std::vector<Command>& Commands() {
  // Built at the first call, so that initialisers in other files can register whatever order the
  // files are initialised in.
  static std::vector<Command> commands;
  return commands;
}

void PrintUsage(std::ostream& err) {
  std::vector<const Command*> sorted;
  for (const Command& command : Commands()) sorted.push_back(&command);
  std::sort(sorted.begin(), sorted.end(),
            [](const Command* a, const Command* b) { return a->Name < b->Name; });
  err << "usage:\n";
  for (const Command* command : sorted) err << "  " << command->Usage << "\n";
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::optional<std::string> CommandLine::Option(const std::string& name) const {
  const auto it = Options.find(name);
  if (it == Options.end()) return std::nullopt;
  return it->second;
}

bool RegisterCommand(Command command) {
  Commands().push_back(std::move(command));
  return true;
}

int UsageError(const Command& command, BatchIo& io, const std::string& message) {
  io.Err << "korvane-batch " << command.Name << ": " << message << "\nusage: " << command.Usage
         << "\n";
  return kExitUsage;
}

int RunBatch(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  BatchIo io{out, err};
  // Asked-for help is the program's output; without a command the usage explains the error.
  if (args.empty()) {
    PrintUsage(err);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    PrintUsage(out);
    return kExitOk;
  }
  const auto found = std::find_if(Commands().begin(), Commands().end(),
                                  [&](const Command& c) { return c.Name == args[0]; });
  if (found == Commands().end()) {
    err << "korvane-batch: unknown command '" << args[0] << "'\n";
    PrintUsage(err);
    return kExitUsage;
  }
  const Command& command = *found;

  CommandLine line;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "--" and words with a single dash, such as -0.5, count as positional.
    if (word.size() <= 2 || word.compare(0, 2, "--") != 0) {
      line.Positional.push_back(word);
      continue;
    }
    std::string name = word.substr(2);
    std::optional<std::string> value;
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      // Cut out before the name is shortened, which would lose it. The first = divides:
      // --title=a=b gives the name title and the value a=b.
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // A command that lists decimal-mark accepts date-format too, without listing it.
    const bool readsFiles = Contains(command.ValueOptions, kDecimalMarkOption);
    // A flag written with a value, --name=x, fails this test and ends as an unknown option unless
    // the name is also a value option.
    if (Contains(command.FlagOptions, name) && !value) {
      line.Flags.insert(name);
    } else if (Contains(command.ValueOptions, name) || (readsFiles && name == kDateFormatOption)) {
      if (!value) {
        if (i + 1 >= args.size()) return UsageError(command, io, "--" + name + " needs a value");
        // The next word is taken whatever it looks like, so a negative number such as -0.5 works
        // as a value, and a word starting with "--" becomes the value as well.
        value = args[++i];
      }
      if (line.Options.count(name)) return UsageError(command, io, "--" + name + " given twice");
      line.Options[name] = *value;
    } else {
      return UsageError(command, io, "unknown option --" + name);
    }
  }
  if (const auto mark = line.Option(kDecimalMarkOption); mark && *mark != "." && *mark != ",")
    return UsageError(command, io, "--decimal-mark must be . or ,");
  if (const auto format = line.Option(kDateFormatOption)) {
    // Parsed for the check alone: the text itself stays in the line and goes on to the loader.
    if (const Result<unsigned> parsed = ParseDateFormat(*format); !parsed)
      return UsageError(command, io, parsed.error());
  }
  const int code = command.Run(line, io);
  // Output that never reached its file (a full disk, a closed pipe) is a failure, not a result.
  errno = 0;
  // Sends buffered text now, while a failure can still change the exit code. A write that failed
  // earlier is caught too, as the stream stays bad, but errno may then be 0 and the message gives
  // no reason.
  out.flush();
  if (!out) {
    const int error = errno;
    err << "korvane-batch " << command.Name << ": cannot write the output"
        << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return kExitFailure;
  }
  return code;
}

std::optional<DataSet> LoadOrReport(const std::string& path,
                                    const std::optional<std::string>& column, BatchIo& io,
                                    const FileReading& reading) {
  Result<DataSet> dataSet =
      LoadDataFile(path, LoadOptions{column, reading.DecimalMark, reading.DateFormat});
  if (!dataSet) {
    io.Err << dataSet.error() << "\n";
    return std::nullopt;
  }
  return std::move(dataSet).value();
}

FileReading FileReadingOption(const CommandLine& line) {
  FileReading reading;
  const std::optional<std::string> mark = line.Option(kDecimalMarkOption);
  if (mark && mark->size() == 1) reading.DecimalMark = mark->front();
  reading.DateFormat = line.Option(kDateFormatOption);
  return reading;
}

bool WriteExportOrReport(const CommandLine& line, const ExportFile& file, BatchIo& io) {
  const Status status = WriteExport(line.Option("out").value_or(""), file);
  if (!status) io.Err << status.error() << "\n";
  return status.ok();
}

std::optional<long long> ParseInteger(const std::string& text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" and "12.0" stop early, and a number too large for long
  // long gives an error code.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  // from_chars reads no plus sign, so one is skipped here; a sign after it stays refused.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // from_chars also reads "nan" and "inf", which no edit box of a window could hold.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // With "0.1,0.2" the first pass takes 3 characters from 0; the second starts at 4 and finds no
    // comma, and substr cuts the huge count to what is left.
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

std::optional<std::vector<double>> ParseRealList(const std::string& text) {
  std::vector<double> values;
  for (const std::string& item : SplitList(text)) {
    const std::optional<double> value = ParseReal(item);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

std::optional<long long> IntegerOption(const CommandLine& line, const std::string& name,
                                       long long lowest, long long highest, long long fallback) {
  const std::optional<std::string> text = line.Option(name);
  if (!text) return fallback;
  const std::optional<long long> value = ParseInteger(*text);
  // The fallback above skips this range check, so a command can pass one outside the range to mean
  // "not given".
  if (!value || *value < lowest || *value > highest) return std::nullopt;
  return value;
}

std::optional<Interpretation> InterpretationOption(const CommandLine& line,
                                                    Interpretation fallback) {
  const std::optional<std::string> text = line.Option("interp");
  // The command has to list interp among its ValueOptions, or RunBatch refuses the option.
  return text ? ParseInterpretation(*text) : fallback;
}

}  // namespace krv::batch
