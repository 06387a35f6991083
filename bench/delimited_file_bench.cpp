// Loading a provider's export of 49 999 days (date, open, high, low, close, adjusted close,
// volume) against loading the same adjusted closes from a file of the input format. The
// delimited reader has seven times the bytes to go through and more to find out; it should stay
// within twice the input format's loader. The ratios of CPU times are printed after the table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data/data_file.h"
#include "core/data/delimited_file.h"
#include "core/number_format.h"
#include "ratio_reporter.h"

namespace {

// A price in cents, as a provider writes it.
std::string Price(double value) {
  return krv::FormatGeneral(static_cast<long long>(value * 100) / 100.0);
}

// The two files, written once per run: a random walk of 49 999 days.
class BenchFiles {
 public:
  BenchFiles() {
    const std::string stem = (std::filesystem::temp_directory_path() /
                              ("korvane-delimited-bench-" + std::to_string(::getpid())))
                                 .string();
    csvPath_ = stem + ".csv";
    nativePath_ = stem + ".txt";
    std::vector<double> closes;
    csv_ = "Date,Open,High,Low,Close,Adj Close,Volume\n";
    double quote = 2500;
    std::uint64_t state = 1;
    for (int i = 0; i < 49999; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      quote *= 1 + (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.02;
      const double adjusted = static_cast<long long>(quote * 0.98 * 100) / 100.0;
      closes.push_back(adjusted);
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1850 + i / 336, 1 + i / 28 % 12,
                    1 + i % 28);
      csv_ += std::string(date) + "," + Price(quote * 0.995) + "," + Price(quote * 1.01) + "," +
              Price(quote * 0.99) + "," + Price(quote) + "," + krv::FormatGeneral(adjusted) + "," +
              std::to_string(1000000 + (state >> 44)) + "\n";
    }
    native_ = krv::FormatDataFile("Adj Close", closes);
    std::ofstream(csvPath_, std::ios::binary) << csv_;
    std::ofstream(nativePath_, std::ios::binary) << native_;
  }
  ~BenchFiles() {
    std::filesystem::remove(csvPath_);
    std::filesystem::remove(nativePath_);
  }

  std::string csvPath_, nativePath_, csv_, native_;
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

// Runs `read` for the benchmark's iterations, counting `bytes` bytes read by each.
template <class Read>
void MeasureReading(benchmark::State& state, const std::string& bytes, const Read& read) {
  for (auto _ : state) benchmark::DoNotOptimize(read());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_LoadDelimitedFile(benchmark::State& state) {
  MeasureReading(state, Files().csv_, [] { return krv::LoadDataFile(Files().csvPath_); });
}
BENCHMARK(BM_LoadDelimitedFile)->Unit(benchmark::kMillisecond);

void BM_LoadInputFormatFile(benchmark::State& state) {
  MeasureReading(state, Files().native_, [] { return krv::LoadDataFile(Files().nativePath_); });
}
BENCHMARK(BM_LoadInputFormatFile)->Unit(benchmark::kMillisecond);

void BM_ParseDelimitedFile(benchmark::State& state) {
  MeasureReading(state, Files().csv_,
                 [] { return krv::ParseDelimitedFile(Files().csv_, "prices.csv", ""); });
}
BENCHMARK(BM_ParseDelimitedFile)->Unit(benchmark::kMillisecond);

void BM_ParseInputFormat(benchmark::State& state) {
  MeasureReading(state, Files().native_, [] { return krv::ParseDataFile(Files().native_); });
}
BENCHMARK(BM_ParseInputFormat)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const krv::Result<krv::DataSet> delimited = krv::LoadDataFile(Files().csvPath_);
  const krv::Result<krv::DataSet> native = krv::LoadDataFile(Files().nativePath_);
  if (!delimited || !native || delimited->Values != native->Values) {
    std::fprintf(stderr, "the two files read different values\n");
    return 1;
  }
  krv::bench::RatioReporter reporter({{"BM_LoadDelimitedFile", "BM_LoadInputFormatFile"},
                                      {"BM_ParseDelimitedFile", "BM_ParseInputFormat"}},
                                     "target 2");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
