#include "ui/data_file_load_job.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <new>
#include <optional>

#include "ui/progress_dialog.h"

namespace krv {
namespace {

// How often the window thread shows the worker's position and looks at the dialog's Stop.
constexpr int kPollMilliseconds = 40;

}  // namespace

struct DataFileLoadJob::Job {
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};
  // Written by the worker before its future finishes, read by the window thread after.
  std::optional<Result<DataSet>> result;
};

DataFileLoadJob::DataFileLoadJob(QObject* parent) : QObject(parent) {}

DataFileLoadJob::~DataFileLoadJob() { Cancel(); }

void DataFileLoadJob::Cancel() {
  if (!job_) return;
  job_->stop = true;
  future_.waitForFinished();
  job_.reset();
  emit Cancelled();
}

Result<DataSet> DataFileLoadJob::Load(const std::string& fileName, const LoadOptions& options) {
  Cancel();
  const auto job = std::make_shared<Job>();
  job_ = job;
  future_ = QtConcurrent::run([job, fileName, options]() noexcept {
    // Nothing may escape the worker: an exception left in the future would be rethrown by
    // whoever waits for it, the close paths included.
    Result<DataSet> result = Error{"Loading " + fileName + " failed."};
    try {
      result = LoadDataFile(fileName, options, [&job](std::int64_t done, std::int64_t total) {
        job->done = done;
        job->total = total;
        return !job->stop;
      });
    } catch (const std::bad_alloc&) {
      result = Error{"Not enough memory to load " + fileName + "."};
    } catch (const std::exception& exception) {
      result = Error{"Loading " + fileName + " failed: " + exception.what()};
    } catch (...) {
    }
    job->result.emplace(std::move(result));
  });

  // The dialog's bar runs over the percentage of the file's bytes read.
  ProgressDialog dialog(QStringLiteral("loading data..."), 100, 0);
  // Stop reaches the worker at once; Esc and closing the dialog at the next poll.
  connect(dialog.OfferStop(), &QPushButton::clicked, &dialog, [job] { job->stop = true; });
  QEventLoop loop;
  QFutureWatcher<void> watcher;
  connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  connect(this, &DataFileLoadJob::Cancelled, &loop, &QEventLoop::quit);
  connect(this, &DataFileLoadJob::Cancelled, &dialog, &QWidget::hide);
  connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  QTimer poll;
  poll.setInterval(kPollMilliseconds);
  connect(&poll, &QTimer::timeout, &dialog, [&dialog, job] {
    if (dialog.Stopped() || dialog.isHidden()) job->stop = true;
    const std::int64_t total = job->total;
    if (total > 0) {
      dialog.ShowPosition(100.0 * static_cast<double>(std::min<std::int64_t>(job->done, total)) /
                          static_cast<double>(total));
    }
  });
  const QPointer<DataFileLoadJob> self(this);
  watcher.setFuture(future_);
  poll.start();
  loop.exec();
  // Destroyed, cancelled or superseded meanwhile: whoever ended the load waited for its thread.
  if (!self || job_ != job) return Stopped();
  // The event loop also ends when the application quits: a load still running is stopped.
  if (!future_.isFinished()) job->stop = true;
  future_.waitForFinished();
  job_.reset();
  return std::move(*job->result);
}

}  // namespace krv
