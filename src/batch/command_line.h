#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "chart/export_file.h"
#include "core/data/data_file.h"
#include "core/analysis/interpretation.h"

namespace krv::batch {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the data or the analysis failed; message on stderr
inline constexpr int kExitUsage = 2;    // bad command line; usage on stderr

// The words after the subcommand's name: positional arguments, "--name value" (or
// "--name=value") options and bare "--name" flags.
struct CommandLine {
  std::vector<std::string> Positional;
  std::map<std::string, std::string> Options;
  std::set<std::string> Flags;

  std::optional<std::string> Option(const std::string& name) const;
  bool Flag(const std::string& name) const { return Flags.count(name) != 0; }
};

struct BatchIo {
  std::ostream& Out;
  std::ostream& Err;
};

// One subcommand. ValueOptions and FlagOptions list the names it accepts (without "--");
// anything else is a usage error before Run is called.
struct Command {
  std::string Name;
  std::string Usage;  // one or more lines, each starting with "korvane-batch <name>"
  std::vector<std::string> ValueOptions;
  std::vector<std::string> FlagOptions;
  std::function<int(const CommandLine&, BatchIo&)> Run;
};

// Adds a subcommand to the table; meant for a namespace-scope initialiser in the command's file:
//   const bool registered = RegisterCommand({...});
bool RegisterCommand(Command command);

// Runs `korvane-batch` with the words after the program name; returns the exit code. Output
// that cannot be written to `out` (checked by flushing it at the end) makes a failure with a
// message on `err`.
int RunBatch(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// Prints `message` and the command's usage to stderr; returns kExitUsage.
int UsageError(const Command& command, BatchIo& io, const std::string& message);

// The option naming the value column of a delimited data file: "--column NAME|N". A data
// command adds kColumnOption to its ValueOptions and kColumnUsage to its usage line.
inline constexpr const char* kColumnOption = "column";
inline constexpr const char* kColumnUsage = "[--column NAME|N]";

// The option naming the decimal mark of a delimited data file's numbers: "--decimal-mark .|,",
// taken by every command that takes kColumnOption. Any other value is a usage error before the
// command runs.
inline constexpr const char* kDecimalMarkOption = "decimal-mark";
// The option naming the order of day and month of a delimited data file's dates:
// "--date-format dd/mm/yyyy|mm/dd/yyyy" (ParseDateFormat), taken by every command that takes
// kDecimalMarkOption. A format not understood is a usage error before the command runs.
inline constexpr const char* kDateFormatOption = "date-format";

// How a data file's numbers and dates are to be read, as the command line says.
struct FileReading {
  std::optional<char> DecimalMark;
  std::optional<std::string> DateFormat;
};
// The --decimal-mark and --date-format given.
FileReading FileReadingOption(const CommandLine& line);

// Loads a data file, a delimited one when its name or start says so or `column` or `reading`
// names anything (LoadDataFile); on failure prints the loader's message and returns nothing.
std::optional<DataSet> LoadOrReport(const std::string& path,
                                    const std::optional<std::string>& column, BatchIo& io,
                                    const FileReading& reading = {});

// Writes an export into the --out folder (default: the current one); on failure prints the
// message and returns false.
bool WriteExportOrReport(const CommandLine& line, const ExportFile& file, BatchIo& io);

// Whole-number and real-number option values; nothing when the text is not entirely a number
// (a finite one: "nan" and "inf" are refused).
std::optional<long long> ParseInteger(const std::string& text);
std::optional<double> ParseReal(const std::string& text);
// The items of a comma-separated option value, in order, empty items kept ("a,,b" gives three,
// "" one empty item).
std::vector<std::string> SplitList(const std::string& text);
// A comma-separated list of real numbers ("0.1,0.2"); nothing when any item is not a number.
std::optional<std::vector<double>> ParseRealList(const std::string& text);

// The whole-number option `name` from `lowest` to `highest`; `fallback` when it is not given,
// nothing when its value is not such a number.
std::optional<long long> IntegerOption(const CommandLine& line, const std::string& name,
                                       long long lowest, long long highest, long long fallback);

// The --interp option read by ParseInterpretation, `fallback` when it is not given; nothing for
// an unknown word, which a command refuses with kInterpretationError.
std::optional<Interpretation> InterpretationOption(const CommandLine& line,
                                                    Interpretation fallback);
inline constexpr const char* kInterpretationError =
    "--interp must be quote, return, squared or absolute";

}  // namespace krv::batch
