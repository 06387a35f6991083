#include "ui/estimate_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <sstream>

#include "batch/batch_runner.h"
#include "core/data_file.h"
#include "ui/garch_simulation_window.h"
#include "ui/harch_simulation_window.h"
#include "ui/main_window.h"
#include "ui/tarch_simulation_window.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::RunBatchWords;
using testing::TempDir;

// The first quotes of the example series, saved where korvane-batch can read them.
struct ShortSeries {
  TempDir Folder;
  std::vector<double> Quotes;
  QString Path;

  explicit ShortSeries(std::size_t count) {
    const Result<DataSet> example =
        LoadDataFile(testing::ExampleFile("dax.txt").toStdString());
    Quotes.assign(example.value().Values.begin(), example.value().Values.begin() + count);
    Path = testing::WriteDataFile(Folder.path().string(), "short.txt", "short", Quotes);
  }
};

std::unique_ptr<EstimateWindow> OpenWindow(const std::vector<double>& quotes) {
  auto window = std::make_unique<EstimateWindow>();
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->Label1()->setText(QStringLiteral("short"));
  window->SetupData(quotes);
  window->show();
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  return window;
}

// Presses `button` and waits until the search it starts has ended.
void RunSearch(EstimateWindow& window, QAbstractButton* button) {
  QSignalSpy finished(&window, &EstimateWindow::SearchFinished);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(window.Searching());
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_FALSE(window.Searching());
}

// The lines of `korvane-batch estimate`: model name, then ln L, AIC, SC and the coefficients.
std::map<std::string, std::vector<std::string>> BatchFits(const std::vector<std::string>& words,
                                                          std::string* optimal) {
  const testing::BatchRun run = RunBatchWords(words);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, std::vector<std::string>> fits;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name, field;
    fields >> name;
    if (name == "optimal:") {
      fields >> *optimal;
      continue;
    }
    while (fields >> field) fits[name].push_back(field);
  }
  return fits;
}

std::vector<std::string> TableColumn(const EstimateWindow& window, int column) {
  std::vector<std::string> cells;
  for (int row = 0; row < 5; ++row) {
    cells.push_back(window.StringGrid1->item(row, column)->text().toStdString());
  }
  return cells;
}

TEST(EstimateWindow, PrecisionFieldShowsOneOverTwoToThePasses) {
  const ShortSeries series(100);
  const auto window = OpenWindow(series.Quotes);
  EXPECT_EQ(window->windowTitle(), "ARCH / GARCH estimate");
  EXPECT_EQ(window->Edit27->text(), "0.0009765625");
  const std::pair<int, const char*> cases[] = {{2, "0.25"}, {40, "9.09494701772928E-13"},
                                               {10, "0.0009765625"}};
  for (const auto& [passes, shown] : cases) {
    window->ScrollBar1->setValue(passes);
    EXPECT_EQ(window->Edit27->text(), shown);
  }
}

TEST(EstimateWindow, ButtonsBeforeACalculationDoNothing) {
  const ShortSeries series(100);
  const auto window = OpenWindow(series.Quotes);
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(window->Button9),
                                  static_cast<QAbstractButton*>(window->Button4),
                                  static_cast<QAbstractButton*>(window->Button13),
                                  static_cast<QAbstractButton*>(window->Button12)}) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(window->Label45->text(), " ");
  EXPECT_EQ(TableColumn(*window, 0), std::vector<std::string>(5));
  EXPECT_EQ(TableColumn(*window, 1), std::vector<std::string>(5));
  EXPECT_EQ(window->Edit25->text(), "");
  EXPECT_EQ(window->Edit26->text(), " ");
  EXPECT_FALSE(window->Searching());
}

TEST(EstimateWindow, CalculateAllFillsSixRowsAsTheEngineComputesThem) {
  const ShortSeries series(300);
  std::string optimal;
  const auto fits = BatchFits({"estimate", series.Path.toStdString(), "--passes", "3"}, &optimal);
  const auto window = OpenWindow(series.Quotes);
  window->ScrollBar1->setValue(3);
  // The gauge follows the passes of each model and returns to 0 after it.
  std::vector<int> gauge;
  QObject::connect(window->Gauge1, &QProgressBar::valueChanged,
                   [&gauge](int value) { gauge.push_back(value); });
  RunSearch(*window, window->BitBtn1);
  std::vector<int> expectedGauge;
  for (int model = 0; model < 6; ++model) expectedGauge.insert(expectedGauge.end(), {33, 66, 100, 0});
  EXPECT_EQ(gauge, expectedGauge);

  for (const ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
    for (int p = 1; p <= 4; ++p) {
      const std::string name = ModelName(family, p);
      SCOPED_TRACE(name);
      const EstimateWindow::ModelRow& row = window->Row(family, p);
      if (family == ModelFamily::GARCH && p > 2) {
        EXPECT_EQ(row.LnL->text(), "0");
        EXPECT_EQ(row.AIC->text(), "0");
        EXPECT_EQ(row.SC->text(), "0");
        continue;
      }
      ASSERT_EQ(fits.count(name), 1u);
      const std::vector<std::string>& batch = fits.at(name);
      EXPECT_EQ(row.LnL->text().toStdString(), batch[0]);
      EXPECT_EQ(row.AIC->text().toStdString(), batch[1]);
      EXPECT_EQ(row.SC->text().toStdString(), batch[2]);
    }
  }
  const QString shown = window->Edit26->text() == "ARCH"
                            ? QStringLiteral("ARCH(%1)").arg(window->Edit25->text())
                            : QStringLiteral("GARCH(%1,%1)").arg(window->Edit25->text());
  EXPECT_EQ(shown.toStdString(), optimal);
  EXPECT_EQ(window->Gauge1->value(), 0);

  // The table of an ARCH model has no b column; a GARCH model's b column starts at row 1.
  QTest::mouseClick(window->Button6, Qt::LeftButton);  // ARCH(3)
  EXPECT_EQ(window->Label45->text(), "ARCH(3)");
  EXPECT_EQ(TableColumn(*window, 0), std::vector<std::string>(5));
  const std::vector<std::string>& arch3 = fits.at("ARCH(3)");
  EXPECT_EQ(TableColumn(*window, 1),
            (std::vector<std::string>{arch3[3], arch3[4], arch3[5], arch3[6], ""}));
  QTest::mouseClick(window->Button9, Qt::LeftButton);  // GARCH(2,2)
  const std::vector<std::string>& garch2 = fits.at("GARCH(2,2)");
  EXPECT_EQ(window->Label45->text(), "GARCH(2,2)");
  EXPECT_EQ(TableColumn(*window, 1),
            (std::vector<std::string>{garch2[3], garch2[4], garch2[5], "", ""}));
  EXPECT_EQ(TableColumn(*window, 0),
            (std::vector<std::string>{"", garch2[6], garch2[7], "", ""}));
  // "optimal model" shows the optimal model's coefficients.
  QTest::mouseClick(window->Button13, Qt::LeftButton);
  EXPECT_EQ(window->Label45->text().toStdString(), optimal);

  // GARCH(3,3) alone, from its own button.
  RunSearch(*window, window->SpeedButton2);
  std::string unused;
  const auto garch3 = BatchFits(
      {"estimate", series.Path.toStdString(), "--passes", "3", "--models", "GARCH33"}, &unused);
  EXPECT_EQ(window->Row(ModelFamily::GARCH, 3).LnL->text().toStdString(),
            garch3.at("GARCH(3,3)")[0]);
  EXPECT_EQ(window->Label45->text(), "GARCH(3,3)");
}

TEST(EstimateWindow, RefinementShowsTheRefinedFit) {
  const ShortSeries series(300);
  std::string optimal;
  const auto fits = BatchFits({"estimate", series.Path.toStdString(), "--passes", "2",
                               "--models", "GARCH11", "--refine"},
                              &optimal);
  const auto window = OpenWindow(series.Quotes);
  window->ScrollBar1->setValue(2);
  QTest::mouseClick(window->CheckBox1, Qt::LeftButton);
  ASSERT_TRUE(window->CheckBox1->isChecked());
  RunSearch(*window, window->SpeedButton4);
  const std::vector<std::string>& batch = fits.at("GARCH(1,1)");
  const EstimateWindow::ModelRow& row = window->Row(ModelFamily::GARCH, 1);
  EXPECT_EQ(row.LnL->text().toStdString(), batch[0]);
  EXPECT_EQ(row.SC->text().toStdString(), batch[2]);
  EXPECT_EQ(TableColumn(*window, 1), (std::vector<std::string>{batch[3], batch[4], "", "", ""}));
  EXPECT_EQ(TableColumn(*window, 0), (std::vector<std::string>{"", batch[5], "", "", ""}));
}

TEST(EstimateWindow, StopLeavesTheRowAndTheTableAsTheyWere) {
  const ShortSeries series(1800);
  const auto window = OpenWindow(series.Quotes);
  window->ScrollBar1->setValue(2);
  RunSearch(*window, window->SpeedButton1);  // GARCH(4,4), quickly
  const EstimateWindow::ModelRow& row = window->Row(ModelFamily::GARCH, 4);
  const QString lnL = row.LnL->text(), aic = row.AIC->text(), sc = row.SC->text();
  const std::vector<std::string> cColumn = TableColumn(*window, 1);
  ASSERT_NE(lnL, "0");

  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Esc" : "Stop");
    window->ScrollBar1->setValue(40);
    QSignalSpy finished(window.get(), &EstimateWindow::SearchFinished);
    QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(window->Searching());
    EXPECT_FALSE(window->BitBtn1->isEnabled());
    EXPECT_FALSE(window->Button11->isEnabled());
    EXPECT_TRUE(window->BitBtn2->isEnabled());
    if (byEscape) {
      QTest::keyClick(window.get(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
    }
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(row.LnL->text(), lnL);
    EXPECT_EQ(row.AIC->text(), aic);
    EXPECT_EQ(row.SC->text(), sc);
    EXPECT_EQ(window->Label45->text(), "GARCH(4,4)");
    EXPECT_EQ(TableColumn(*window, 1), cColumn);
    EXPECT_EQ(window->Gauge1->value(), 0);
    EXPECT_TRUE(window->BitBtn1->isEnabled());
    EXPECT_FALSE(window->BitBtn2->isEnabled());
  }
}

TEST(EstimateWindow, ClosingStopsTheSearch) {
  const ShortSeries series(1800);
  auto* window = new EstimateWindow();
  window->SetupData(series.Quotes);
  window->show();
  QPointer<EstimateWindow> alive(window);
  window->ScrollBar1->setValue(40);
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(window->Searching());
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST(EstimateWindow, CoefficientTableCopiesAsTabSeparatedText) {
  const ShortSeries series(200);
  const auto window = OpenWindow(series.Quotes);
  window->ScrollBar1->setValue(2);
  RunSearch(*window, window->SpeedButton4);  // GARCH(1,1)
  window->StringGrid1->clearSelection();
  window->StringGrid1->setFocus();
  QTest::keyClick(window->StringGrid1, Qt::Key_C, Qt::ControlModifier);
  const std::vector<std::string> b = TableColumn(*window, 0), c = TableColumn(*window, 1);
  std::string expected;
  for (int row = 0; row < 5; ++row) expected += b[row] + "\t" + c[row] + "\n";
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
}

TEST(EstimateWindow, MainWindowOpensTheModelWindowsFromItsMenu) {
  const ShortSeries series(150);
  MainWindow main;
  EXPECT_FALSE(testing::Control<QAction>(main, "estimateAction")->isEnabled());
  ASSERT_TRUE(main.LoadDataSet(1, series.Path));
  const auto opened = [](QAction* action) -> QWidget* {
    const QWidgetList before = QApplication::topLevelWidgets();
    action->trigger();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!before.contains(widget) && widget->isVisible()) return widget;
    }
    return nullptr;
  };
  auto* estimate = qobject_cast<EstimateWindow*>(opened(testing::Control<QAction>(main, "estimateAction")));
  ASSERT_NE(estimate, nullptr);
  EXPECT_EQ(estimate->Label1()->text(), testing::Control<QLineEdit>(main, "dataSet1TitleField")->text());
  EXPECT_EQ(estimate->Estimator().QuoteCount(), 150.0);
  const std::pair<QAction*, const char*> simulations[] = {
      {testing::Control<QAction>(main, "garchSimulationAction"), "krv::GarchSimulationWindow"}, {testing::Control<QAction>(main, "harchSimulationAction"), "krv::HarchSimulationWindow"}, {testing::Control<QAction>(main, "tarchSimulationAction"), "krv::TarchSimulationWindow"}};
  std::vector<QWidget*> windows = {estimate};
  for (const auto& [action, className] : simulations) {
    QWidget* window = opened(action);
    ASSERT_NE(window, nullptr) << className;
    EXPECT_TRUE(window->inherits(className));
    windows.push_back(window);
  }
  for (QWidget* window : windows) delete window;
}

// A series whose likelihood has no admissible point (quotes alternating the smallest double and
// 2.5) shows so in the row and names no optimal model.
TEST(EstimateWindow, ShowsAModelWithoutAdmissibleCoefficients) {
  std::vector<double> quotes;
  for (int i = 0; i < 30; ++i) quotes.push_back(i % 2 == 0 ? 4.9e-324 : 2.5);
  const auto window = OpenWindow(quotes);
  window->ScrollBar1->setValue(2);
  testing::ErrorLog errors;
  RunSearch(*window, window->Row(ModelFamily::ARCH, 1).Calculate);
  const EstimateWindow::ModelRow& row = window->Row(ModelFamily::ARCH, 1);
  EXPECT_EQ(row.LnL->text().toStdString(), kNoAdmissibleCoefficients);
  EXPECT_EQ(row.SC->text().toStdString(), kNoAdmissibleCoefficients);
  EXPECT_EQ(window->Edit26->text(), "none");
  EXPECT_EQ(errors.Messages(), std::vector<std::string>{std::string(kNoOptimalModel)});
}

}  // namespace
}  // namespace krv
