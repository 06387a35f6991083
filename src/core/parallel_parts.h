#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace krv {

// The analyses split their longest loops over the processor's cores. Each part computes its own
// elements exactly as one thread would, so the results are the same bits whatever the number of
// parts.

// The number of parts an analysis splits its work into: the number of processors the process may
// run on (its affinity mask on Linux), at least 1.
int AnalysisThreadCount();

// Runs work(part) for part = 0 .. parts - 1 and returns when every part has ended: part 0 on the
// calling thread, each other one on a thread of its own. A part whose thread cannot be started
// runs on the calling thread after part 0. The first exception of any part is rethrown once all
// have ended. Only part 0 may report progress; the parts must write nothing they share.
void RunParts(int parts, const std::function<void(int part)>& work);

// Cuts the indices first .. last - 1 into `parts` contiguous runs of nearly equal total
// weight(i): element p of the result is the first index of run p, element `parts` is last. A run
// may be empty.
std::vector<std::size_t> SplitByWeight(std::size_t first, std::size_t last, int parts,
                                       const std::function<double(std::size_t)>& weight);

}  // namespace krv
