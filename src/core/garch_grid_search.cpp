/*
 * Finds the grid point with the highest likelihood, identifying points by one running index over
 * all axes. SearchGrid splits the index range into blocks that threads draw from a shared counter,
 * and the kernel evaluates a block at a time. Each thread keeps its own best, and these are merged
 * after the threads have joined. Ties go to the lowest index, so the result of a finished search
 * does not depend on thread count or timing. GridPoint turns the winning index back into
 * coefficients.
 */
#include "core/garch_grid_search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <thread>

#include "core/garch_grid_kernel.h"

namespace krv {
namespace {

// Column of TGridBlock that axis k of the grid fills.
struct TAxisTarget {
  bool IsB;
  int Lag;  // 0 for c0
};

// The axes must be ordered b1 .. bp, c1 .. cp, c0 for GARCH and c1 .. cp, c0 for ARCH. With GARCH
// and p = 2, axes 0 and 1 are b1 and b2, axes 2 and 3 are c1 and c2, and axis 4 is c0.
TAxisTarget TargetOfAxis(TModelFamily family, int p, std::size_t k) {
  const int axis = static_cast<int>(k);
  if (family == TModelFamily::GARCH) {
    if (axis < p) return {true, axis + 1};
    if (axis < 2 * p) return {false, axis - p + 1};
    return {false, 0};
  }
  if (axis < p) return {false, axis + 1};
  return {false, 0};
}

// Decodes `index` into one value position per axis (innermost axis varies fastest).
void DecodeIndex(const TGridAxes& axes, std::int64_t index, std::vector<std::size_t>& positions) {
  // Peels off digits from the last axis: with sizes 3 and 4, index 7 gives 7 % 4 = 3 and 7 / 4 =
  // 1, so positions (1, 3). No axis may be empty, as its size is a divisor.
  for (std::size_t k = axes.size(); k-- > 0;) {
    const auto size = static_cast<std::int64_t>(axes[k].size());
    positions[k] = static_cast<std::size_t>(index % size);
    index /= size;
  }
}

// Steps to the next index without divisions, carrying like an odometer: with sizes 3 and 4, (1, 3)
// becomes (2, 0).
void AdvancePositions(const TGridAxes& axes, std::vector<std::size_t>& positions) {
  for (std::size_t k = axes.size(); k-- > 0;) {
    if (++positions[k] < axes[k].size()) return;
    positions[k] = 0;
  }
}

struct TLocalBest {
  bool Found = false;
  double LnL = 0;
  std::int64_t Index = 0;
};

// Better by value, then by earlier enumeration index.
bool IsBetter(const TLocalBest& candidate, const TLocalBest& current) {
  if (!candidate.Found) return false;
  if (!current.Found) return true;
  if (candidate.LnL != current.LnL) return candidate.LnL > current.LnL;
  return candidate.Index < current.Index;
}

}  // namespace

// A low above high gives an empty axis, which makes GridSize 0 and leaves the search nothing to
// find.
std::vector<double> AxisValues(double low, double high, double step) {
  assert(step > 0);
  std::vector<double> values;
  for (double value = low; value <= high; value += step) values.push_back(value);
  return values;
}

std::int64_t GridSize(const TGridAxes& axes) {
  std::int64_t size = 1;
  for (const std::vector<double>& axis : axes) size *= static_cast<std::int64_t>(axis.size());
  // The empty product is 1, so a grid without axes needs its own answer.
  return axes.empty() ? 0 : size;
}

// c is indexed by lag with c0 first, while b has no entry for lag 0 and holds b1 at element 0.
void GridPoint(const TGridAxes& axes, TModelFamily family, int p, std::int64_t index,
               std::span<double> c, std::span<double> b) {
  std::vector<std::size_t> positions(axes.size());
  DecodeIndex(axes, index, positions);
  for (std::size_t k = 0; k < axes.size(); ++k) {
    const TAxisTarget target = TargetOfAxis(family, p, k);
    const double value = axes[k][positions[k]];
    if (target.IsB) {
      b[target.Lag - 1] = value;
    } else {
      c[target.Lag] = value;
    }
  }
}

TGridSearchResult SearchGrid(std::span<const double> padded, TModelFamily family, int p,
                             const TGridAxes& axes, int threads,
                             const std::atomic<bool>* stop) {
  const std::int64_t size = GridSize(axes);
  const std::int64_t blocks = (size + GridBlockSize - 1) / GridBlockSize;
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // More threads than blocks would have no work; at least one remains even for an empty grid,
  // because bests[0] is used below.
  threads = static_cast<int>(std::min<std::int64_t>(threads, std::max<std::int64_t>(blocks, 1)));

  std::atomic<std::int64_t> nextBlock{0};
  std::atomic<bool> stopped{false};
  std::vector<TLocalBest> bests(static_cast<std::size_t>(threads));

  auto work = [&](TLocalBest& best) {
    std::vector<std::size_t> positions(axes.size());
    TGridBlock block{};
    double lnL[GridBlockSize];
    for (;;) {
      // Checked once per block, so a stop request waits for the block in progress.
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
        stopped.store(true, std::memory_order_relaxed);
        return;
      }
      // Relaxed order is enough: the counter only has to hand out distinct blocks, and the results
      // are read after the joins.
      const std::int64_t blockIndex = nextBlock.fetch_add(1, std::memory_order_relaxed);
      if (blockIndex >= blocks) return;
      const std::int64_t first = blockIndex * GridBlockSize;
      const std::int64_t count = std::min<std::int64_t>(GridBlockSize, size - first);
      DecodeIndex(axes, first, positions);
      for (int i = 0; i < GridBlockSize; ++i) {
        // Lanes past the end of the grid repeat the last point; their results are ignored.
        if (i > 0 && i < count) AdvancePositions(axes, positions);
        for (std::size_t k = 0; k < axes.size(); ++k) {
          const TAxisTarget target = TargetOfAxis(family, p, k);
          (target.IsB ? block.B : block.C)[target.Lag][i] = axes[k][positions[k]];
        }
      }
      EvaluateGridBlock(padded, family, p, block, lnL);
      for (int i = 0; i < count; ++i) {
        // NaN marks an invalid point. Accepted as the first best, it could never be replaced,
        // since no comparison with NaN is true.
        if (std::isnan(lnL[i])) continue;
        // A thread receives blocks in rising order, so the strict comparison keeps its lowest
        // index on a tie.
        if (!best.Found || lnL[i] > best.LnL) best = {true, lnL[i], first + i};
      }
    }
  };

  if (threads == 1) {
    work(bests[0]);
  } else {
    std::vector<std::thread> pool;
    // std::ref makes the thread write into the vector's element, as std::thread would otherwise
    // pass a copy. The calling thread takes slot 0.
    for (int k = 1; k < threads; ++k) pool.emplace_back(work, std::ref(bests[k]));
    work(bests[0]);
    for (std::thread& thread : pool) thread.join();
  }

  TGridSearchResult result;
  // One worker seeing the stop discards the whole result, since some blocks may not have been
  // evaluated.
  if (stopped.load()) {
    result.Stopped = true;
    return result;
  }
  TLocalBest overall;
  for (const TLocalBest& best : bests) {
    if (IsBetter(best, overall)) overall = best;
  }
  result.Found = overall.Found;
  result.LnL = overall.LnL;
  result.Index = overall.Index;
  return result;
}

}  // namespace krv
