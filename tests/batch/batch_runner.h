#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/png_output.h"

namespace krv::testing {

struct BatchRun {
  int exitCode;
  std::string out;
  std::string err;
};

// The commands' --png draws with the renderer module of the build tree.
inline const bool kPngModuleOfTheBuildTree =
    (batch::SetPngModulePath(KORVANE_BATCH_PNG_MODULE), true);

// Runs korvane-batch in-process with the given words after the program name.
inline BatchRun RunBatchWords(const std::vector<std::string>& words) {
  std::ostringstream out, err;
  const int code = batch::RunBatch(words, out, err);
  return {code, out.str(), err.str()};
}

// A fresh empty folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("korvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// Program output split into lines, each split at its two-blank separators (an indent of two
// blanks gives an empty first field).
inline std::vector<std::vector<std::string>> OutputFields(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0, at = 0;
    while ((at = line.find("  ", start)) != std::string::npos) {
      fields.push_back(line.substr(start, at - start));
      start = at + 2;
    }
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ExampleFile(const std::string& name) {
  return std::string(KORVANE_EXAMPLES_DIR) + "/" + name;
}

}  // namespace krv::testing
