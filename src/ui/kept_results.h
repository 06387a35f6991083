#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/analysis/interpretation.h"
#include "core/progress.h"
#include "core/random_stream.h"
#include "core/result.h"

namespace krv {

// The progress dialog a window's computation runs under: its message and the positions of 100 %
// and of 0 %, as ProgressDialog takes them.
struct ProgressDialogSetup {
  QString Message;
  double EndValue = 1;
  double StartValue = 0;
};

// Runs `compute` on a worker thread under a progress dialog set up by `setup`, with "Stop"; the
// window thread's event loop runs meanwhile and shows the position a few times a second. The
// progress callback counts at most one report per percent and asks to stop once Stop, Esc or
// the end of the program's event loop came; the call returns when `compute` has returned, so
// `compute` may read and write what the caller owns. Returns how many reports were made: each
// of them draws once from the program's random stream, as the dialog's gate would.
std::uint64_t RunUnderProgressDialog(const ProgressDialogSetup& setup,
                                     const std::function<void(const Progress&)>& compute);

// A window's computation over more quotes than this runs on a worker thread under the progress
// dialog (RunUnderProgressDialog); up to it, it takes well under a frame and runs at once.
inline constexpr std::size_t kQuotesComputedAtOnce = 49999;

// compute() for a series of `quotes` quotes: at once on the window thread up to
// kQuotesComputedAtOnce, on a worker thread under the progress dialog showing `message` above it
// (a computation with no steps of its own to report); Stop pressed before it ended gives
// Stopped() and drops its result.
template <class T>
Result<T> ComputeForSeries(std::size_t quotes, const QString& message,
                           const std::function<Result<T>()>& compute) {
  if (quotes <= kQuotesComputedAtOnce) return compute();
  std::optional<Result<T>> computed;
  RunUnderProgressDialog({message, 1, 0}, [&](const Progress& progress) {
    Result<T> result = compute();
    computed.emplace(progress(1, 1) ? std::move(result) : Result<T>(Stopped()));
  });
  return std::move(*computed);
}

// Whether a computation runs under RunUnderProgressDialog, and a request that it stop: a window
// asked to close meanwhile stops it and closes once the computation has returned, since the
// computation reads what the window owns. Window thread only.
bool ComputationUnderDialogRunning();
void StopComputationUnderDialog();

// An analysis window's results, one per interpretation computed since its data was set up.
// Switching back to an interpretation computed before then costs nothing but the chart.
template <class T>
class ResultsByInterpretation {
 public:
  using Computation = std::function<Result<T>(const Progress&)>;

  // The result of `interpretation`. The first time it is `compute`'s, run under a progress
  // dialog set up by `setup` (RunUnderProgressDialog); a success is kept together with the
  // number of the dialog's reports, a failure is not (it is computed again next time). A kept
  // result comes back at once with no dialog, and the program's random stream is moved on by the
  // draws those reports made, so the stream ends where a recomputation would have left it.
  Result<T> Obtain(Interpretation interpretation, const ProgressDialogSetup& setup,
                   const Computation& compute) {
    if (const auto kept = kept_.find(interpretation); kept != kept_.end()) {
      ProgramRandomStream().Skip(kept->second.progressReports);
      return kept->second.value;
    }
    std::optional<Result<T>> result;
    const std::uint64_t reports = RunUnderProgressDialog(
        setup, [&](const Progress& progress) { result.emplace(compute(progress)); });
    if (result->ok()) kept_.insert_or_assign(interpretation, Kept{result->value(), reports});
    return std::move(*result);
  }

  // Forgets every kept result, as new data makes them stale.
  void Forget() { kept_.clear(); }

 private:
  struct Kept {
    T value;
    std::uint64_t progressReports = 0;
  };
  std::map<Interpretation, Kept> kept_;
};

}  // namespace krv
