#pragma once

#include <QFuture>
#include <QObject>
#include <memory>
#include <string>

#include "core/data/data_file.h"
#include "core/result.h"

namespace krv {

// Loads data files on a worker thread while the window thread goes on: windows repaint, timers
// fire, and the progress dialog "loading data..." shows the share of the file read, with a
// "Stop" button; Stop, Esc or closing the dialog stops the load. One load runs at a time.
class DataFileLoadJob : public QObject {
  Q_OBJECT

 public:
  explicit DataFileLoadJob(QObject* parent = nullptr);
  // Stops a running load and waits for its thread.
  ~DataFileLoadJob() override;

  // LoadDataFile(fileName, options) on the worker thread; returns its result once the load has
  // ended, running the calling thread's event loop meanwhile under the progress dialog. A load
  // ended by Stop, Esc, closing the dialog, Cancel, a later Load or the destruction of this job
  // returns Stopped(); a load already running is stopped first and its result dropped. Call it on
  // the window thread.
  Result<DataSet> Load(const std::string& fileName, const LoadOptions& options);

  // Stops the running load, if any, and waits for its thread; its Load returns Stopped().
  void Cancel();

  // Whether a load runs.
  bool Running() const { return job_ != nullptr; }

 signals:
  // A load was cancelled: its Load stops waiting.
  void Cancelled();

 private:
  struct Job;  // what the worker shares with the window thread
  std::shared_ptr<Job> job_;
  QFuture<void> future_;
};

}  // namespace krv
