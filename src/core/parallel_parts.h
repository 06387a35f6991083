#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace krv {

// The analyses split their longest loops over the processor's cores. Each part computes its own
// elements exactly as one thread would, so the results are the same bits whatever the number of
// parts.

// The number of processors the process may run on (its affinity mask on Linux), at least 1.
int AnalysisThreadCount();

// The work a thread must receive to pay for taking part, in elementary operations of about a
// nanosecond each on one core (an add, a multiply or a load of a double in a loop; each split
// computation counts its own in these units, measured on one thread). bench/parallel_parts_bench,
// pinned by taskset to 2 and to 4 of the build machine's 15 cores while other builds kept its load
// average at 25 to 45, measured the cost of handing parts to the pool's workers and collecting
// them: 2 to 15 us for one worker, 35 to 40 us for three, 45 to 100 us for fourteen, the time the
// workers wait for a core included. With 50 us of work per thread a split at worst about pays for
// its workers on such a loaded machine and gains nearly their number on a quiet one; the
// *Threads cases of the analyses' and the grid search's benchmarks compare the result with one
// thread and with all (README, "Threads only where they pay").
inline constexpr double kOperationsPerThread = 50'000;

// The number of threads a computation of about `operations` elementary operations, cut into
// `parts` independent parts, should run on: one per kOperationsPerThread operations, never more
// than `parts`, nor than ThreadChoice() when that is set, nor than AnalysisThreadCount() when it
// is not; at least 1.
int PartsForWork(double operations, std::int64_t parts);

// The parts to cut a computation of `parts` independent parts into for `threads` threads:
// kPartsPerThread per thread, so that the threads that start late or are held up by other
// programs leave their parts to the others (the calling thread first); 1 for one thread; never
// more than `parts`.
inline constexpr int kPartsPerThread = 4;
int PartsToCut(int threads, std::int64_t parts);

// The program's choice of threads for every split computation: 0 (the default) chooses from the
// work by PartsForWork's rule; n >= 1 runs each computation on min(n, its parts) threads whatever
// its work (1: everything on the calling thread). Negative values mean 0.
void SetThreadChoice(int threads);
int ThreadChoice();

// Runs work(part) for part = 0 .. parts - 1 and returns when every part has ended: part 0 first
// on the calling thread, the others on up to threads - 1 (0: parts - 1) of the program's pool of
// worker threads (started when first needed and kept for later calls) and on the calling thread,
// whichever takes a part first. A
// part no worker takes runs on the calling thread, so the call ends even when no worker thread
// can be started and when it is made from a part of another call. The first exception of any
// part is rethrown once all have ended. Only part 0 may report progress; the parts must write
// nothing they share.
void RunParts(int parts, const std::function<void(int part)>& work, int threads = 0);

// Cuts the indices first .. last - 1 into `parts` contiguous runs of nearly equal total
// weight(i): element p of the result is the first index of run p, element `parts` is last. A run
// may be empty.
std::vector<std::size_t> SplitByWeight(std::size_t first, std::size_t last, int parts,
                                       const std::function<double(std::size_t)>& weight);

}  // namespace krv
