#include "core/models/estimation/garch_grid_search.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/models/estimation/garch_grid_kernel.h"
#include "core/parallel_parts.h"

namespace krv {
namespace {

// Column of GridBlock that axis k of the grid fills.
struct AxisTarget {
  bool IsB;
  int Lag;  // 0 for c0
};

AxisTarget TargetOfAxis(ModelFamily family, int p, std::size_t k) {
  const int axis = static_cast<int>(k);
  if (family == ModelFamily::GARCH) {
    if (axis < p) return {true, axis + 1};
    if (axis < 2 * p) return {false, axis - p + 1};
    return {false, 0};
  }
  if (axis < p) return {false, axis + 1};
  return {false, 0};
}

// Decodes `index` into one value position per axis (innermost axis varies fastest).
void DecodeIndex(const GridAxes& axes, std::int64_t index, std::vector<std::size_t>& positions) {
  for (std::size_t k = axes.size(); k-- > 0;) {
    const auto size = static_cast<std::int64_t>(axes[k].size());
    positions[k] = static_cast<std::size_t>(index % size);
    index /= size;
  }
}

void AdvancePositions(const GridAxes& axes, std::vector<std::size_t>& positions) {
  for (std::size_t k = axes.size(); k-- > 0;) {
    if (++positions[k] < axes[k].size()) return;
    positions[k] = 0;
  }
}

// The cost of one grid point per return in elementary operations (see parallel_parts.h),
// measured on one thread: in the SIMD blocks, and in the scalar likelihood of a candidate.
constexpr double kOperationsPerBlockedPointReturn = 1.0;
constexpr double kOperationsPerExactPointReturn = 6.0;

// The threads for `jobs` jobs of `operations` in all: `threads` when given (at most one per
// job), else as many as the work pays for.
int ThreadsForJobs(int threads, std::int64_t jobs, double operations) {
  if (threads > 0) return static_cast<int>(std::clamp<std::int64_t>(jobs, 1, threads));
  return PartsForWork(operations, jobs);
}

// Runs `work` on `count` threads, the calling one included, and waits for all: work(true) on the
// calling thread, work(false) on the others: the program's pool (RunParts) or, when given, the
// threads `startThread` starts. A thread that cannot be started (std::system_error) leaves its
// share to the others. The first exception of any other kind, of the starter or of `work` on any
// thread, sets `abandon` (which `work` polls to end early) and is rethrown here after every
// thread has ended.
void RunOnThreads(int count, const ThreadStarter& startThread, std::atomic<bool>& abandon,
                  const std::function<void(bool)>& work) {
  if (!startThread) {
    RunParts(count, [&](int part) {
      try {
        work(part == 0);
      } catch (...) {
        abandon.store(true, std::memory_order_relaxed);
        throw;
      }
    });
    return;
  }
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto recordFailure = [&] {
    abandon.store(true, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(failureLock);
    if (!failure) failure = std::current_exception();
  };
  const auto guarded = [&](bool onCallingThread) {
    try {
      work(onCallingThread);
    } catch (...) {
      recordFailure();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(count - 1));  // no allocation between start and store
  try {
    for (int k = 1; k < count; ++k) {
      std::function<void()> task = [&guarded] { guarded(false); };
      pool.push_back(startThread(std::move(task)));
    }
  } catch (const std::system_error&) {
    // No more threads for now: the threads started so far and this one share the work.
  } catch (...) {
    recordFailure();
  }
  guarded(true);
  for (std::thread& thread : pool) {
    if (thread.joinable()) thread.join();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::vector<double> AxisValues(double low, double high, double step) {
  assert(step > 0);
  std::vector<double> values;
  for (double value = low; value <= high; value += step) {
    values.push_back(value);
    // A step below half a unit in the last place of the value would never reach the high end.
    if (value + step == value) break;
  }
  return values;
}

std::int64_t GridSize(const GridAxes& axes) {
  std::int64_t size = 1;
  for (const std::vector<double>& axis : axes) size *= static_cast<std::int64_t>(axis.size());
  return axes.empty() ? 0 : size;
}

void GridPoint(const GridAxes& axes, ModelFamily family, int p, std::int64_t index,
               std::span<double> c, std::span<double> b) {
  std::vector<std::size_t> positions(axes.size());
  DecodeIndex(axes, index, positions);
  for (std::size_t k = 0; k < axes.size(); ++k) {
    const AxisTarget target = TargetOfAxis(family, p, k);
    const double value = axes[k][positions[k]];
    if (target.IsB) {
      b[target.Lag - 1] = value;
    } else {
      c[target.Lag] = value;
    }
  }
}

namespace {

// The choice among the points of the grid on `padded` itself, as SearchGrid describes it up to
// GridSearchLongestSeries quotes.
GridSearchResult SearchGridOn(std::span<const double> padded, ModelFamily family, int p,
                              const GridAxes& axes, int threads, const Progress& progress,
                              const ThreadStarter& startThread) {
  const std::int64_t size = GridSize(axes);
  const std::int64_t blocks = (size + GridBlockSize - 1) / GridBlockSize;
  const double returns = static_cast<double>(padded.size() - Presample);
  // Only the calling thread asks `progress`; the others read its answer here. A failure on any
  // thread sets it too (the search then ends with that failure, not with Stopped).
  std::atomic<bool> stopped{false};
  std::atomic<std::int64_t> blocksDone{0};
  const auto stopRequested = [&](bool onCallingThread) {
    if (onCallingThread && !stopped.load(std::memory_order_relaxed) &&
        !ReportProgress(progress, blocksDone.load(std::memory_order_relaxed), blocks)) {
      stopped.store(true, std::memory_order_relaxed);
    }
    return stopped.load(std::memory_order_relaxed);
  };

  // Phase 1: ln L of every point by the SIMD kernel, blocks handed out to the threads.
  std::vector<double> approximate(static_cast<std::size_t>(size));
  std::atomic<std::int64_t> nextBlock{0};
  const double blockedWork =
      kOperationsPerBlockedPointReturn * static_cast<double>(size) * returns;
  RunOnThreads(ThreadsForJobs(threads, blocks, blockedWork), startThread, stopped,
               [&](bool onCallingThread) {
    std::vector<std::size_t> positions(axes.size());
    GridBlock block{};
    double lnL[GridBlockSize];
    while (!stopRequested(onCallingThread)) {
      const std::int64_t blockIndex = nextBlock.fetch_add(1, std::memory_order_relaxed);
      if (blockIndex >= blocks) return;
      const std::int64_t first = blockIndex * GridBlockSize;
      const std::int64_t count = std::min<std::int64_t>(GridBlockSize, size - first);
      DecodeIndex(axes, first, positions);
      for (int i = 0; i < GridBlockSize; ++i) {
        // Lanes past the end of the grid repeat the last point; their results are ignored.
        if (i > 0 && i < count) AdvancePositions(axes, positions);
        for (std::size_t k = 0; k < axes.size(); ++k) {
          const AxisTarget target = TargetOfAxis(family, p, k);
          (target.IsB ? block.B : block.C)[target.Lag][i] = axes[k][positions[k]];
        }
      }
      EvaluateGridBlock(padded, family, p, block, lnL);
      std::copy(lnL, lnL + count, approximate.begin() + first);
      blocksDone.fetch_add(1, std::memory_order_relaxed);
    }
  });
  GridSearchResult result;
  if (stopped.load()) {
    result.Stopped = true;
    return result;
  }

  // Phase 2: the points within the kernel's error of the largest value are evaluated again by
  // the scalar likelihood, and the first of them with the largest exact value wins. So the
  // choice is the one the scalar search makes, point for point, even between points whose
  // ln L differ only in the last digits (the centre of a pass meets a copy of the previous best
  // point, shifted by rounding, in every pass).
  double largest = -std::numeric_limits<double>::infinity();
  for (double value : approximate) {
    if (!std::isnan(value)) largest = std::max(largest, value);
  }
  if (largest == -std::numeric_limits<double>::infinity()) return result;
  const double margin = 1e-9 * (std::fabs(largest) + returns);
  std::vector<std::int64_t> candidates;
  for (std::int64_t index = 0; index < size; ++index) {
    const double value = approximate[static_cast<std::size_t>(index)];
    if (!std::isnan(value) && value >= largest - margin) candidates.push_back(index);
  }
  std::vector<Likelihood> exact(candidates.size());
  std::atomic<std::int64_t> nextCandidate{0};
  const auto candidateCount = static_cast<std::int64_t>(candidates.size());
  const double exactWork =
      kOperationsPerExactPointReturn * static_cast<double>(candidateCount) * returns;
  RunOnThreads(ThreadsForJobs(threads, candidateCount, exactWork), startThread, stopped,
               [&](bool onCallingThread) {
    std::vector<double> variances(padded.size());
    double c[MaxModelOrder + 1] = {}, b[MaxModelOrder] = {};
    while (!stopRequested(onCallingThread)) {
      const std::int64_t k = nextCandidate.fetch_add(1, std::memory_order_relaxed);
      if (k >= candidateCount) return;
      GridPoint(axes, family, p, candidates[static_cast<std::size_t>(k)], c, b);
      exact[static_cast<std::size_t>(k)] =
          GarchLogLikelihood(padded, family, p, std::span<const double>(c, p + 1),
                             std::span<const double>(b, p), variances);
    }
  });
  if (stopped.load()) {
    result.Stopped = true;
    return result;
  }
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (!exact[k].Valid || std::isnan(exact[k].LnL)) continue;
    if (!result.Found || exact[k].LnL > result.LnL) {
      result.Found = true;
      result.LnL = exact[k].LnL;
      result.Index = candidates[k];
    }
  }
  return result;
}

}  // namespace

GridSearchResult SearchGrid(std::span<const double> padded, ModelFamily family, int p,
                             const GridAxes& axes, int threads, const Progress& progress,
                             const ThreadStarter& startThread) {
  const std::size_t quotes = padded.size() - Presample;
  if (quotes <= static_cast<std::size_t>(GridSearchLongestSeries))
    return SearchGridOn(padded, family, p, axes, threads, progress, startThread);
  // The last GridSearchLongestSeries quotes as PadSquaredReturns lays them out: the zeros, e[0]
  // = 0, then the squared returns between those quotes.
  const auto kept = static_cast<std::size_t>(GridSearchLongestSeries);
  std::vector<double> recent(Presample + kept, 0.0);
  std::copy(padded.end() - static_cast<std::ptrdiff_t>(kept - 1), padded.end(),
            recent.begin() + Presample + 1);
  GridSearchResult result =
      SearchGridOn(recent, family, p, axes, threads, progress, startThread);
  if (result.Stopped || !result.Found) return result;
  double c[MaxModelOrder + 1] = {}, b[MaxModelOrder] = {};
  GridPoint(axes, family, p, result.Index, c, b);
  std::vector<double> variances(padded.size());
  const Likelihood whole =
      GarchLogLikelihood(padded, family, p, std::span<const double>(c, p + 1),
                         std::span<const double>(b, p), variances);
  result.Found = whole.Valid && !std::isnan(whole.LnL);
  result.LnL = result.Found ? whole.LnL : 0;
  return result;
}

}  // namespace krv
