// korvane-screenshots OUTDIR [FILE1 [FILE2]]: opens the program's windows offscreen on the given
// data sets (the example series by default), drives them as a user would and saves each window's
// picture as a PNG file in OUTDIR. The pictures of the user's guide are made with it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <memory>
#include <clocale>
#include <cstdio>

#include "ui/application_setup.h"
#include "ui/dialogs.h"
#include "ui/estimate_window.h"
#include "ui/analysis_controls.h"
#include "ui/interpretation_group.h"
#include "ui/long_memory_window.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"
#include "ui/rs_analysis_window.h"
#include "ui/window_layout.h"

namespace {

bool Save(QWidget* window, const QDir& folder, const QString& name) {
  window->show();
  QApplication::processEvents();
  const bool saved = window->grab().save(folder.filePath(name + QStringLiteral(".png")));
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(folder.filePath(name + ".png")));
  return saved;
}

// The top-level windows opened since `before`.
QWidget* NewestWindow(const QWidgetList& before) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!before.contains(window) && window->isVisible()) return window;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  krv::SetUpApplication();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 2) {
    std::fputs("usage: korvane-screenshots OUTDIR [FILE1 [FILE2]]\n", stderr);
    return 2;
  }
  const QDir folder(arguments[1]);
  QDir().mkpath(folder.path());
  krv::SetErrorRecorder([](const std::string& message) {
    std::fprintf(stderr, "error dialog: %s\n", message.c_str());
  });
  const QString examples = QStringLiteral(KORVANE_EXAMPLES_DIR);
  // Absolute before the first load moves the current folder to its file's folder.
  const QString file1 =
      QFileInfo(arguments.size() > 2 ? arguments[2] : examples + "/dax.txt").absoluteFilePath();
  const QString file2 =
      QFileInfo(arguments.size() > 3 ? arguments[3] : examples + "/cac.txt").absoluteFilePath();

  krv::MainWindow main;
  main.show();
  main.LoadDataSet(1, file1);
  main.LoadDataSet(2, file2);
  bool ok = Save(&main, folder, QStringLiteral("main_window"));

  // A long load: its progress dialog pictured part-way, then stopped; data set 1 stays as it was.
  {
    const QString large = folder.filePath(QStringLiteral("large_load.txt"));
    {
      QFile file(large);
      file.open(QIODevice::WriteOnly);
      file.write("Large series\n");
      const QByteArray empty(1 << 20, '\n');
      for (int i = 0; i < 256; ++i) file.write(empty);
    }
    // Looks every few milliseconds until the dialog has come a fifth of the way or the load
    // has ended.
    auto loading = std::make_shared<bool>(true);
    auto look = std::make_shared<std::function<void()>>();
    *look = [&ok, folder, loading, weak = std::weak_ptr<std::function<void()>>(look)] {
      if (!*loading) return;
      krv::ProgressDialog* dialog = nullptr;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* candidate = qobject_cast<krv::ProgressDialog*>(widget);
        if (candidate != nullptr && candidate->isVisible() && candidate->Percentage() >= 20) {
          dialog = candidate;
        }
      }
      if (dialog == nullptr) {
        if (const auto again = weak.lock()) QTimer::singleShot(5, *again);
        return;
      }
      ok = Save(dialog, folder, QStringLiteral("loading_data")) && ok;
      // Under a real display the whole screen: the main window behind the dialog.
      if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        ok = QGuiApplication::primaryScreen()->grabWindow(0).save(
                 folder.filePath(QStringLiteral("loading_data_screen.png"))) &&
             ok;
      }
      dialog->findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
    };
    QTimer::singleShot(0, *look);
    main.LoadDataSet(1, large);
    *loading = false;
    QFile::remove(large);
  }

  // Each command of the main window opens one window; picture it.
  const std::pair<QPushButton*, const char*> commands[] = {
      {main.findChild<QPushButton*>(QStringLiteral("dataSet1GraphButton")), "graph"},
      {main.findChild<QPushButton*>(QStringLiteral("dataSet1ReturnsButton")), "returns"},
      {main.findChild<QPushButton*>(QStringLiteral("dataSet1StatisticsButton")), "statistics"},
      {main.findChild<QPushButton*>(QStringLiteral("frequencyDistributionButton")), "frequency_distribution"},
      {main.findChild<QPushButton*>(QStringLiteral("rsAnalysisButton")), "rs_analysis"},
      {main.findChild<QPushButton*>(QStringLiteral("variancePlotButton")), "variance_plot"},
      {main.findChild<QPushButton*>(QStringLiteral("variogramButton")), "variogram"},
      {main.findChild<QPushButton*>(QStringLiteral("partialCorrelationButton")), "partial_correlation"},
      {main.findChild<QPushButton*>(QStringLiteral("volatilityButton")), "fine_coarse_volatility"},
  };
  for (const auto& [button, name] : commands) {
    const QWidgetList before = QApplication::topLevelWidgets();
    button->click();
    QApplication::processEvents();
    QWidget* window = NewestWindow(before);
    if (!window) continue;
    ok = Save(window, folder, name) && ok;
    // The windows that keep a result per interpretation: pictured again after "Return" and
    // back to the interpretation they opened with, which comes back kept.
    if (auto* interpretations = window->findChild<krv::InterpretationGroup*>(
            QStringLiteral("interpretationGroup"))) {
      const krv::Interpretation opened = interpretations->DataInterpretation();
      if (opened != krv::Interpretation::Return) {
        interpretations->Item(krv::Interpretation::Return)->click();
        interpretations->Item(opened)->click();
        ok = Save(window, folder, QString::fromLatin1(name) + QStringLiteral("_back")) && ok;
      }
    }
    // The correlation window with the robust band of the returns.
    if (auto* robust = window->findChild<QCheckBox*>(QStringLiteral("robustBandCheckBox"))) {
      if (auto* interpretations = window->findChild<krv::InterpretationGroup*>(
              QStringLiteral("interpretationGroup"))) {
        interpretations->Item(krv::Interpretation::Return)->click();
        robust->click();
        ok = Save(window, folder, QString::fromLatin1(name) + QStringLiteral("_robust")) && ok;
      }
    }
    // The R/S window shows its charts after "Calculate"; picture it again with one breakpoint.
    if (auto* rs = qobject_cast<krv::RsAnalysisWindow*>(window)) {
      rs->findChild<QPushButton*>(QStringLiteral("calculateButton"))->click();
      rs->findChild<QPushButton*>(QStringLiteral("addBreakpointButton"))->click();
      // The p column fills in the background.
      QEventLoop waiting;
      QObject::connect(rs, &krv::RsAnalysisWindow::SegmentPValuesShown, &waiting,
                       &QEventLoop::quit);
      QTimer::singleShot(20000, &waiting, &QEventLoop::quit);
      if (rs->SegmentPValues().empty()) waiting.exec();
      ok = Save(rs, folder, QStringLiteral("rs_analysis_calculated")) && ok;
    }
  }
  // The long-memory window opens from the "Analysis" menu and fills its table in the background;
  // pictured with each chart.
  {
    const QWidgetList before = QApplication::topLevelWidgets();
    main.findChild<QAction*>(QStringLiteral("longMemoryAction"))->trigger();
    QApplication::processEvents();
    if (auto* window = qobject_cast<krv::LongMemoryWindow*>(NewestWindow(before))) {
      while (window->Computing()) {
        QEventLoop wait;
        QObject::connect(window, &krv::LongMemoryWindow::Finished, &wait, &QEventLoop::quit);
        if (window->Computing()) wait.exec();
      }
      ok = Save(window, folder, QStringLiteral("long_memory")) && ok;
      window->findChild<krv::RadioGroup*>(QStringLiteral("chartGroup"))->Item(1)->click();
      ok = Save(window, folder, QStringLiteral("long_memory_periodogram")) && ok;
    } else {
      ok = false;
    }
  }
  // The model windows open from the "Models" menu; the simulation windows are pictured after a
  // generation, each with the formula viewer its button opens.
  const std::pair<QAction*, const char*> simulations[] = {
      {main.findChild<QAction*>(QStringLiteral("garchSimulationAction")), "garch_simulation"},
      {main.findChild<QAction*>(QStringLiteral("tarchSimulationAction")), "tarch_simulation"},
      {main.findChild<QAction*>(QStringLiteral("harchSimulationAction")), "harch_simulation"},
  };
  for (const auto& [action, name] : simulations) {
    const QWidgetList before = QApplication::topLevelWidgets();
    action->trigger();
    QApplication::processEvents();
    QWidget* window = NewestWindow(before);
    if (window == nullptr) {
      ok = false;
      continue;
    }
    if (auto* generate = window->findChild<QPushButton*>(QStringLiteral("generateButton"))) {
      generate->click();
    }
    ok = Save(window, folder, name) && ok;
    if (auto* formulaButton = window->findChild<QAbstractButton*>(QStringLiteral("formulaButton"))) {
      const QWidgetList withWindow = QApplication::topLevelWidgets();
      formulaButton->click();
      QApplication::processEvents();
      if (QWidget* viewer = NewestWindow(withWindow)) {
        ok = Save(viewer, folder, QString::fromLatin1(name) + QStringLiteral("_formula")) &&
             ok;
      }
    }
  }
  // The estimate window after "Calculate all" on data set 1, without and with the refinement.
  for (const bool refine : {false, true}) {
    const QWidgetList before = QApplication::topLevelWidgets();
    main.findChild<QAction*>(QStringLiteral("estimateAction"))->trigger();
    QApplication::processEvents();
    auto* estimate = qobject_cast<krv::EstimateWindow*>(NewestWindow(before));
    if (estimate == nullptr) {
      ok = false;
      continue;
    }
    estimate->findChild<QCheckBox*>(QStringLiteral("refineCheckBox"))->setChecked(refine);
    QEventLoop wait;
    QObject::connect(estimate, &krv::EstimateWindow::SearchFinished, &wait, &QEventLoop::quit);
    estimate->findChild<QPushButton*>(QStringLiteral("calculateAllButton"))->click();
    wait.exec();
    estimate->findChild<QPushButton*>(QStringLiteral("garch1CoefficientsButton"))->click();
    ok = Save(estimate, folder, refine ? QStringLiteral("estimate_refined")
                                       : QStringLiteral("estimate")) && ok;
    // The details of the GARCH(1,1) fit the table shows.
    const QWidgetList withEstimate = QApplication::topLevelWidgets();
    estimate->findChild<QPushButton*>(QStringLiteral("fitDetailsButton"))->click();
    QApplication::processEvents();
    if (QWidget* details = NewestWindow(withEstimate)) {
      ok = Save(details, folder, refine ? QStringLiteral("fit_details_refined")
                                        : QStringLiteral("fit_details")) && ok;
    } else {
      ok = false;
    }
    if (!refine) continue;
    // The same window with Student t innovations and a constant mean: GARCH(1,1) and GJR(1,1),
    // and the details of GJR(1,1) with its Value-at-Risk.
    estimate->findChild<QComboBox*>(QStringLiteral("densityBox"))->setCurrentIndex(1);
    estimate->findChild<QCheckBox*>(QStringLiteral("constantMeanCheckBox"))->setChecked(true);
    for (const char* button : {"garch1CalculateButton", "gjr1CalculateButton"}) {
      QEventLoop search;
      QObject::connect(estimate, &krv::EstimateWindow::SearchFinished, &search,
                       &QEventLoop::quit);
      estimate->findChild<QToolButton*>(QString::fromLatin1(button))->click();
      search.exec();
    }
    estimate->findChild<QPushButton*>(QStringLiteral("gjr1CoefficientsButton"))->click();
    ok = Save(estimate, folder, QStringLiteral("estimate_model_options")) && ok;
    const QWidgetList withOptions = QApplication::topLevelWidgets();
    estimate->findChild<QPushButton*>(QStringLiteral("fitDetailsButton"))->click();
    QApplication::processEvents();
    if (QWidget* details = NewestWindow(withOptions)) {
      ok = Save(details, folder, QStringLiteral("fit_details_gjr")) && ok;
    } else {
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
