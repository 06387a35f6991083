#pragma once

// The cases that compare the default choice of threads with one thread and with all the
// processors the process may run on (pin it with taskset to fix that set), at the lengths
// 1 000 .. 49 999 quotes. Arguments: (quotes, choice) with choice 0 for the default, 1 for one
// thread and -1 for all threads. Times are wall-clock: the waiting of the calling thread is
// part of the cost.
#include <benchmark/benchmark.h>

#include "core/parallel_parts.h"

namespace krv::bench {

inline constexpr int kThreadCaseQuotes[] = {1000, 2000, 5000, 10000, 49999};

inline void ThreadCases(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"quotes", "threads"});
  for (int quotes : kThreadCaseQuotes)
    for (int choice : {0, 1, -1}) benchmark->Args({quotes, choice});
  benchmark->UseRealTime()->Unit(benchmark::kMicrosecond);
}

// Sets the program's thread choice of the case for its lifetime and labels the case.
class CaseThreadChoice {
 public:
  explicit CaseThreadChoice(benchmark::State& state) {
    const auto choice = static_cast<int>(state.range(1));
    SetThreadChoice(choice < 0 ? AnalysisThreadCount() : choice);
    state.SetLabel(choice == 0 ? "default" : choice == 1 ? "one" : "all");
    state.counters["cores"] = AnalysisThreadCount();
  }
  ~CaseThreadChoice() { SetThreadChoice(0); }
  CaseThreadChoice(const CaseThreadChoice&) = delete;
  CaseThreadChoice& operator=(const CaseThreadChoice&) = delete;
};

}  // namespace krv::bench
