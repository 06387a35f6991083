#include "core/parallel_parts.h"

#include "core/vector_state.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace krv {
namespace {

std::atomic<int> threadChoice{0};

// One call of RunParts: its parts are taken one by one by the calling thread and the workers
// until none is left; the caller waits for the taken ones to end.
struct PartBatch {
  const std::function<void(int)>* Work = nullptr;
  int Parts = 0;
  std::atomic<int> Next{1};  // part 0 is the caller's
  std::mutex Lock;
  std::condition_variable AllEnded;
  int Ended = 0;
  std::exception_ptr Failure;

  void Run(int part) {
    std::exception_ptr failure;
    try {
      (*Work)(part);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> guard(Lock);
    if (failure && !Failure) Failure = failure;
    if (++Ended == Parts) AllEnded.notify_all();
  }

  // Takes and runs parts until none is left.
  void RunLeft() {
    for (int part = Next.fetch_add(1); part < Parts; part = Next.fetch_add(1)) Run(part);
  }
};

// The program's worker threads. Each waits for a batch, runs its left parts and waits again;
// the threads end when the program does. The pool is never destroyed: at exit its idle workers
// end with the process, and no static destructor waits for a thread that may run a part. A
// child of fork() has none of its parent's threads (and maybe a lock a parent's thread held),
// so it starts a pool of its own and leaves the inherited one untouched.
class WorkerPool {
 public:
  static WorkerPool& Instance() {
    static const bool forkHandled = [] {
      pthread_atfork(nullptr, nullptr, [] { current_.store(new WorkerPool); });
      return true;
    }();
    (void)forkHandled;
    WorkerPool* pool = current_.load();
    if (pool) return *pool;
    WorkerPool* created = new WorkerPool;
    if (current_.compare_exchange_strong(pool, created)) return *created;
    delete created;  // another thread made the pool first
    return *pool;
  }

  // Offers `batch` to up to `helpers` workers, starting workers up to that number when fewer
  // exist. Returns without waiting; fewer helpers (none) when no thread can be started.
  void Offer(const std::shared_ptr<PartBatch>& batch, int helpers) {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      while (static_cast<int>(workers_.size()) < helpers) {
        try {
          workers_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
          break;  // no more threads now: those there are, and the caller, share the parts
        }
      }
      helpers = std::min(helpers, static_cast<int>(workers_.size()));
      for (int k = 0; k < helpers; ++k) offers_.push_back(batch);
    }
    if (helpers == 1) {
      wake_.notify_one();
    } else if (helpers > 1) {
      wake_.notify_all();
    }
  }

 private:
  WorkerPool() = default;

  void Serve() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      wake_.wait(guard, [this] { return !offers_.empty(); });
      const std::shared_ptr<PartBatch> batch = std::move(offers_.front());
      offers_.pop_front();
      guard.unlock();
      ClearUpperVectorState();
      batch->RunLeft();
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<PartBatch>> offers_;
  std::vector<std::thread> workers_;
  static std::atomic<WorkerPool*> current_;
};

std::atomic<WorkerPool*> WorkerPool::current_{nullptr};

}  // namespace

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

void SetThreadChoice(int threads) { threadChoice.store(std::max(threads, 0)); }

int ThreadChoice() { return threadChoice.load(); }

int PartsForWork(double operations, std::int64_t parts) {
  const int chosen = ThreadChoice();
  std::int64_t threads = chosen;
  if (chosen == 0) {
    const double paying = std::floor(operations / kOperationsPerThread);
    threads = paying >= AnalysisThreadCount() ? AnalysisThreadCount()
                                               : static_cast<std::int64_t>(std::max(paying, 1.0));
  }
  return static_cast<int>(std::clamp<std::int64_t>(std::min(threads, parts), 1, threads));
}

int PartsToCut(int threads, std::int64_t parts) {
  if (threads <= 1) return 1;
  return static_cast<int>(std::clamp<std::int64_t>(parts, 1, std::int64_t{threads} * kPartsPerThread));
}

void RunParts(int parts, const std::function<void(int part)>& work, int threads) {
  // Code run before may leave the wide registers in use (see vector_state.h).
  ClearUpperVectorState();
  if (parts <= 1) {
    work(0);
    return;
  }
  const auto batch = std::make_shared<PartBatch>();
  batch->Work = &work;
  batch->Parts = parts;
  WorkerPool::Instance().Offer(batch, (threads > 0 ? std::min(threads, parts) : parts) - 1);
  batch->Run(0);
  batch->RunLeft();
  std::unique_lock<std::mutex> guard(batch->Lock);
  batch->AllEnded.wait(guard, [&] { return batch->Ended == parts; });
  if (batch->Failure) std::rethrow_exception(batch->Failure);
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
    // Ten weights of 1 in 3 parts: targets 3.33 and 6.67 give the bounds 0, 3, 7, 10.
    const double target = total * part / parts;
    while (i < last && done + weight(i) / 2 < target) done += weight(i++);
    bounds.push_back(i);
  }
  bounds.push_back(last);
  return bounds;
}

}  // namespace krv
