/*
 * Runs a computation while a local dialog shows its progress, and counts the reports that reach
 * it.
 */
#include "ui/kept_results.h"

#include "ui/analysis_controls.h"
#include "ui/progress_dialog.h"

namespace krv {

std::uint64_t RunUnderProgressDialog(const ProgressDialogSetup& setup,
                                     const std::function<void(const Progress&)>& compute) {
  std::uint64_t reports = 0;
  ProgressDialog dialog(setup.Message, setup.EndValue, setup.StartValue);
  compute(OncePerPercentWithoutStop(
      [&reports, report = dialog.AsProgress()](std::int64_t done, std::int64_t total) {
        // Counted inside the throttled callback, so the total leaves out reports dropped before
        // the dialog.
        ++reports;
        return report(done, total);
      }));
  return reports;
}

}  // namespace krv
