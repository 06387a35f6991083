// Loading a full data file (49 999 quotes) against a bare std::from_chars loop over the same
// bytes, the least any reader of the format has to do. The loader also checks every byte, the
// line lengths and the value range; it should stay within twice the bare loop. The ratios of CPU
// times are printed after the table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data/data_file.h"
#include "ratio_reporter.h"

namespace {

// A temporary data file of 49 999 quotes of a random walk, written once per run.
class BenchFile {
 public:
  BenchFile() {
    path_ = (std::filesystem::temp_directory_path() /
             ("korvane-load-bench-" + std::to_string(::getpid()) + ".txt"))
                .string();
    std::vector<double> quotes;
    double quote = 2500;
    std::uint64_t state = 1;
    for (int i = 0; i < 49999; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      quote *= 1 + (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.02;
      quotes.push_back(quote);
    }
    bytes_ = krv::FormatDataFile("Random walk", quotes);
    std::ofstream(path_, std::ios::binary) << bytes_;
  }
  ~BenchFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string path_;
  std::string bytes_;
};

const BenchFile& File() {
  static const BenchFile file;
  return file;
}

// The reference: skip the title line, then from_chars each line's number.
std::vector<double> FromCharsLoop(const std::string& bytes) {
  std::vector<double> values;
  values.reserve(bytes.size() / 2 + 16);
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end && *p != '\n') ++p;
  while (p < end) {
    ++p;  // the line feed
    double value = 0;
    const auto result = std::from_chars(p, end, value);
    if (result.ec == std::errc()) values.push_back(value);
    p = result.ptr;
    while (p < end && *p != '\n') ++p;
  }
  return values;
}

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    text.resize(std::filesystem::file_size(path));
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
  }
  return text;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(File().bytes().size()));
}

void BM_LoadDataFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(krv::LoadDataFile(File().path()));
  SetBytes(state);
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

void BM_FromCharsFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FromCharsLoop(ReadWholeFile(File().path())));
  SetBytes(state);
}
BENCHMARK(BM_FromCharsFile)->Unit(benchmark::kMillisecond);

void BM_ParseDataFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(krv::ParseDataFile(File().bytes()));
  SetBytes(state);
}
BENCHMARK(BM_ParseDataFile)->Unit(benchmark::kMillisecond);

void BM_FromCharsLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FromCharsLoop(File().bytes()));
  SetBytes(state);
}
BENCHMARK(BM_FromCharsLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const krv::Result<krv::DataSet> loaded = krv::LoadDataFile(File().path());
  if (!loaded || loaded->Values != FromCharsLoop(File().bytes())) {
    std::fprintf(stderr, "the loader and the reference read different values\n");
    return 1;
  }
  krv::bench::RatioReporter reporter(
      {{"BM_LoadDataFile", "BM_FromCharsFile"}, {"BM_ParseDataFile", "BM_FromCharsLoop"}},
      "limit 2");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
