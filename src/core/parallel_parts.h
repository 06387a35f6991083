#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace krv {

// The analyses split their longest loops over the processor's cores. Each part computes its own
// elements exactly as one thread would, so the results are the same bits whatever the number of
// parts.

// The number of processors this process may run on (its CPU affinity), at least 1.
int AnalysisThreadCount();

// The work a thread must receive to pay for taking part, in elementary operations of about a
// nanosecond each on one core (an add, a multiply or a load of a double in a loop). Handing a
// part to a waiting worker of the pool and collecting it costs a few microseconds on an idle
// core and up to some hundreds on a loaded machine, where the worker first waits for a core.
// Measured with bench/rs_analysis_bench, variance_plot_bench, variogram_bench and
// garch_estimation_bench (their *Threads cases, pinned by taskset to 2 and 4 cores, at 1 000 to
// 49 999 quotes, on the 15-core build machine at load averages of 6 to 25): below about 200 000
// operations per thread (0.2 ms) the split was slower than one thread on the loaded machine;
// above about 1 000 000 it was within 5 % of all threads on the quiet one.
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
