#include "ui/kept_results.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>
#include <utility>

#include "ui/progress_dialog.h"

namespace krv {
namespace {

// What the worker shares with the window thread: the position reached, the reports made and
// whether Stop was pressed.
struct RunState {
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};
  std::atomic<std::uint64_t> reports{0};
  std::atomic<bool> stop{false};
};

// The computation running under the dialog, if any (window thread only).
RunState* runningState = nullptr;

}  // namespace

bool ComputationUnderDialogRunning() { return runningState != nullptr; }

void StopComputationUnderDialog() {
  if (runningState != nullptr) runningState->stop = true;
}

std::uint64_t RunUnderProgressDialog(const ProgressDialogSetup& setup,
                                     const std::function<void(const Progress&)>& compute) {
  ProgressDialog dialog(setup.Message, setup.EndValue, setup.StartValue);
  dialog.OfferStop();
  const auto state = std::make_shared<RunState>();
  const Progress progress = [state, shown = std::int64_t{-1}](std::int64_t done,
                                                             std::int64_t total) mutable {
    // At most one report per percent: a loop over 25 000 block sizes would otherwise spend
    // more time reporting than computing.
    const std::int64_t percent = total > 0 ? done * 100 / total : 0;
    if (percent != shown) {
      shown = percent;
      state->done = done;
      state->total = total;
      ++state->reports;
    }
    return !state->stop.load();
  };

  QEventLoop loop;
  QFutureWatcher<void> watcher;
  QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
  // The window thread shows the position a few times a second and passes Stop on.
  QTimer timer;
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, &dialog, [&dialog, state, &setup] {
    if (dialog.Stopped()) state->stop = true;
    const std::int64_t total = state->total;
    if (total <= 0) return;
    const double fraction = static_cast<double>(state->done) / static_cast<double>(total);
    dialog.ShowPosition(setup.StartValue + (setup.EndValue - setup.StartValue) * fraction);
  });
  timer.start();
  RunState* const enclosing = std::exchange(runningState, state.get());
  watcher.setFuture(QtConcurrent::run([&compute, &progress] { compute(progress); }));
  if (!watcher.isFinished()) loop.exec();
  // The loop also ends when the program quits: the computation is then stopped and waited for,
  // since it reads what the calling window owns.
  state->stop = true;
  watcher.waitForFinished();
  runningState = enclosing;
  // The dialog's gate draws once from the program's stream per report on the window thread; a
  // computation on the worker draws them here, so the stream ends where that one would leave it.
  const std::uint64_t reports = state->reports;
  ProgramRandomStream().Skip(reports);
  return reports;
}

}  // namespace krv
