// Feeds arbitrary command lines to korvane-batch, run in this process: the input's lines are the
// words after the program name. The commands run in a temporary folder of their own holding a
// small data file "data.txt" and its delimited twin "data.csv" (written anew for every input);
// words naming anything outside it (with a "/" or "..") are not tried, so no input can write
// elsewhere, and --png finds no renderer, which ends in its error. Besides crashes and hangs it
// checks the exit status against the messages: 0 with nothing on stderr but the command's notes,
// 1 with a message, 2 with the usage. Every word is also given to the option value readers,
// checked against the C library's strtoll and strtod.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/command_line.h"
#include "batch/png_output.h"
#include "decimal_number.h"

namespace {

void Check(bool condition, const char* what, const std::string& word) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s (\"%s\")\n", what, word.c_str());
    std::abort();
  }
}

// Whether `text` is, whole, a decimal real number as an edit box holds it.
bool IsDecimalReal(const std::string& text) {
  return !text.empty() && krv::fuzz::DecimalNumberLength(text) == text.size();
}

void CheckValueReaders(const std::string& word) {
  using krv::batch::ParseInteger;
  using krv::batch::ParseReal;
  // Whole numbers: an optional minus and digits, within the range of long long.
  const std::optional<long long> integer = ParseInteger(word);
  std::size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
  const bool digitsOnly =
      i < word.size() && word.find_first_not_of("0123456789", i) == std::string::npos;
  errno = 0;
  const long long expectedInteger = std::strtoll(word.c_str(), nullptr, 10);
  const bool inRange = errno != ERANGE;
  Check(integer.has_value() == (digitsOnly && inRange), "ParseInteger accepts", word);
  if (integer) Check(*integer == expectedInteger, "ParseInteger reads as strtoll", word);

  // Real numbers: decimal text with a finite value; text whose value leaves the double range
  // may be refused.
  const std::optional<double> real = ParseReal(word);
  errno = 0;
  const double expectedReal = std::strtod(word.c_str(), nullptr);
  const bool outOfRange = errno == ERANGE;
  if (real) {
    Check(IsDecimalReal(word), "ParseReal accepts only decimal text", word);
    Check(*real == expectedReal, "ParseReal reads as strtod", word);
  } else {
    Check(!IsDecimalReal(word) || outOfRange, "ParseReal accepts decimal text", word);
  }

  // Lists: every comma-separated item a real number.
  const std::optional<std::vector<double>> list = krv::batch::ParseRealList(word);
  std::vector<double> items;
  bool allReal = true;
  std::stringstream stream(word + ",");
  for (std::string item; std::getline(stream, item, ',');) {
    const std::optional<double> value = ParseReal(item);
    allReal = allReal && value.has_value();
    if (value) items.push_back(*value);
  }
  Check(list.has_value() == allReal, "ParseRealList accepts", word);
  if (list) Check(*list == items, "ParseRealList reads each item", word);
}

const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("korvane-batch-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    krv::batch::SetPngModulePath((path / "no-renderer.so").string());
    std::atexit([] { std::filesystem::remove_all(WorkFolder()); });
    return path;
  }();
  return folder;
}

// "data.txt" in the input format and "data.csv", the same quotes as a provider's export, newest
// first, with a holiday row of missing values.
void WriteDataFile() {
  std::ofstream out(WorkFolder() / "data.txt", std::ios::binary | std::ios::trunc);
  std::ofstream csv(WorkFolder() / "data.csv", std::ios::binary | std::ios::trunc);
  out << "Fuzz series\n";
  csv << "Date,Close,Volume\n";
  double quote = 100.0;
  for (int i = 0; i < 120; ++i) {
    quote *= 1.0 + 0.01 * std::sin(i * 1.7) + 0.002 * ((i * 7919) % 13 - 6);
    out << quote << "\n";
    csv << "2024-" << 12 - i / 28 << "-" << 28 - i % 28 << "," << quote << "," << i << "\n";
    if (i == 40) csv << "2024-11-15,null,null\n";
  }
}

// Whether the command line asks for more work than one input may take, so that the command is
// not run (its words still go to the value readers): a number above 100 000 in any word (a simulation of millions of steps, a long forecast), or an estimate of an order-3
// or order-4 model (GARCH(3,3), GARCH(4,4), "all"), whose grid takes tens of seconds under the
// fuzzer's instrumentation. Those paths hold no parsing of their own; the unit tests cover
// their computations. So the fuzzer's time goes to the command line, and no input is a false
// hang.
bool AsksTooMuchWork(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    std::uint64_t run = 0;
    for (char c : word) {
      if (c >= '0' && c <= '9') {
        run = std::min<std::uint64_t>(run * 10 + static_cast<std::uint64_t>(c - '0'), 1u << 30);
        if (run > 100000) return true;
      } else {
        run = 0;
      }
    }
  }
  if (words.empty() || words[0] != "estimate") return false;
  for (const std::string& word : words) {
    std::string letters;  // the word as a model name reads it: no blanks, capitals
    for (char c : word) {
      if (std::isspace(static_cast<unsigned char>(c))) continue;
      letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const char* heavy : {"33", "44", "(3", "(4", "3,3", "4,4", "ALL"})
      if (letters.find(heavy) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= input.size() && words.size() < 64) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    words.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& word : words) {
    if (word.find('/') != std::string::npos || word.find("..") != std::string::npos ||
        word.find('\0') != std::string::npos)
      return -1;  // not added to the corpus
  }
  for (const std::string& word : words) CheckValueReaders(word);
  if (AsksTooMuchWork(words)) return 0;  // its words were read; the command is not run

  // Run in the work folder; the fuzzer's own paths stay relative to where it was started.
  WriteDataFile();
  const std::filesystem::path startFolder = std::filesystem::current_path();
  std::filesystem::current_path(WorkFolder());
  std::ostringstream out, err;
  const int code = krv::batch::RunBatch(words, out, err);
  std::filesystem::current_path(startFolder);
  const std::string joined = input.empty() ? "" : std::string(input.substr(0, 200));
  Check(code == krv::batch::kExitOk || code == krv::batch::kExitFailure ||
            code == krv::batch::kExitUsage,
        "exit status 0, 1 or 2", joined);
  if (code == krv::batch::kExitOk) {
    // Only a note of the command on what it did instead of what was asked (correlation without
    // --with shows 1-1) may stand beside a success.
    std::istringstream lines(err.str());
    for (std::string line; std::getline(lines, line);)
      Check(!words.empty() && line.starts_with("korvane-batch " + words[0] + ": "),
            "success says nothing on stderr but the command's notes", joined);
  }
  if (code == krv::batch::kExitFailure) Check(!err.str().empty(), "a failure says why", joined);
  if (code == krv::batch::kExitUsage) {
    Check(err.str().find("usage:") != std::string::npos, "a bad command line shows the usage",
          joined);
  }
  return 0;
}
