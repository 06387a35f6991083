#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace krv::bench {

// The console report, plus the CPU time of each reader against its reference at the end:
// "reader / reference: ratio (label)" for each pair given.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::vector<std::pair<std::string, std::string>> pairs, std::string label)
      : pairs_(std::move(pairs)), label_(std::move(label)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        cpuTime_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    for (const auto& [reader, reference] : pairs_) {
      const auto a = cpuTime_.find(reader);
      const auto b = cpuTime_.find(reference);
      if (a == cpuTime_.end() || b == cpuTime_.end()) continue;
      std::printf("%s / %s: %.2f (%s)\n", reader.c_str(), reference.c_str(), a->second / b->second,
                  label_.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::string label_;
  std::map<std::string, double> cpuTime_;
};

}  // namespace krv::bench
