#include "core/parallel_parts.h"

#include "core/vector_state.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace krv {

namespace {

// The processors this process may run on: its affinity mask where the system keeps one (a
// program started under `taskset -c 0,1` gets 2), else every processor of the machine.
int UsableProcessorCount() {
#if defined(__linux__)
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof(mask), &mask) == 0) {
    const int usable = CPU_COUNT(&mask);
    if (usable > 0) return usable;
  }
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int AnalysisThreadCount() {
  static const int count = UsableProcessorCount();
  return count;
}

void RunParts(int parts, const std::function<void(int part)>& work) {
  // The parts' threads start from the calling thread's register state.
  ClearUpperVectorState();
  if (parts <= 1) {
    work(0);
    return;
  }
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto guarded = [&](int part) {
    try {
      work(part);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<int> leftOver;
  threads.reserve(static_cast<std::size_t>(parts - 1));
  for (int part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(guarded, part);
    } catch (const std::system_error&) {
      leftOver.push_back(part);  // no thread for it now: the calling thread takes it
    }
  }
  guarded(0);
  for (int part : leftOver) guarded(part);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

std::vector<std::size_t> SplitByWeight(std::size_t first, std::size_t last, int parts,
                                       const std::function<double(std::size_t)>& weight) {
  parts = std::max(parts, 1);
  double total = 0;
  for (std::size_t i = first; i < last; ++i) total += weight(i);
  std::vector<std::size_t> bounds{first};
  double done = 0;
  std::size_t i = first;
  for (int part = 1; part < parts; ++part) {
    const double target = total * part / parts;
    while (i < last && done + weight(i) / 2 < target) done += weight(i++);
    bounds.push_back(i);
  }
  bounds.push_back(last);
  return bounds;
}

}  // namespace krv
