/*
 * Works EstimateWindow as a user would and compares the texts it shows with those korvane-batch
 * prints for the same quotes and settings. A click only starts a search; its end arrives as
 * SearchFinished while events are processed, so tests watch that signal with a spy created
 * beforehand and read the fields afterwards. ShortSeries feeds both sides the same numbers, and
 * BatchFits turns the printed lines into texts indexed by model name. Other tests stop a search,
 * close the window or quit during one, make one fail, or check layout, contrast, clipboard and
 * menu actions.
 */
#include "ui/estimate_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "batch/batch_runner.h"
#include "core/data/data_file.h"
#include "ui/garch_simulation_window.h"
#include "ui/harch_simulation_window.h"
#include "ui/main_window.h"
#include "ui/tarch_simulation_window.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::Control;
using testing::RunBatchWords;
using testing::TempDir;

// The first quotes of the example series, saved where korvane-batch can read them.
struct ShortSeries {
  // Path below names a file inside this folder, so the two stay together in one object.
  TempDir Folder;
  std::vector<double> Quotes;
  QString Path;

  // `count` must not exceed the length of the example, because the copy below does no check of its
  // own. The file holds 1860 quotes and the largest request here is 1800.
  explicit ShortSeries(std::size_t count) {
    const Result<DataSet> example =
        LoadDataFile(testing::ExampleFile("dax.txt").toStdString());
    Quotes.assign(example.value().Values.begin(), example.value().Values.begin() + count);
    // The file receives the very quotes handed to the window, so differences between window and
    // batch cannot come from the input.
    Path = testing::WriteDataFile(Folder.path().string(), "short.txt", "short", Quotes);
  }
};

// The window's controls, found by their object names.
struct Controls {
  // Looks each control up once. The pointers do not own the controls and are valid only while the
  // window lives.
  explicit Controls(const EstimateWindow& window)
      : precisionScrollBar(Control<QScrollBar>(window, "precisionScrollBar")),
        precisionField(Control<QLineEdit>(window, "precisionField")),
        refineCheckBox(Control<QCheckBox>(window, "refineCheckBox")),
        calculateAllButton(Control<QPushButton>(window, "calculateAllButton")),
        stopButton(Control<QPushButton>(window, "stopButton")),
        optimalModelButton(Control<QPushButton>(window, "optimalModelButton")),
        optimalOrderButton(Control<QPushButton>(window, "optimalOrderButton")),
        optimalFamilyField(Control<QLineEdit>(window, "optimalFamilyField")),
        optimalOrderField(Control<QLineEdit>(window, "optimalOrderField")),
        shownModelLabel(Control<QLabel>(window, "shownModelLabel")),
        coefficientTable(Control<QTableWidget>(window, "coefficientTable")),
        searchGauge(Control<QProgressBar>(window, "searchGauge")) {}
  QScrollBar* precisionScrollBar;
  QLineEdit* precisionField;
  QCheckBox* refineCheckBox;
  QPushButton* calculateAllButton;
  QPushButton* stopButton;
  QPushButton* optimalModelButton;
  QPushButton* optimalOrderButton;
  QLineEdit* optimalFamilyField;
  QLineEdit* optimalOrderField;
  QLabel* shownModelLabel;
  QTableWidget* coefficientTable;
  QProgressBar* searchGauge;
};

// The controls of one model's row ("garch2LnLField", "arch1CalculateButton").
struct RowControls {
  // Row() fills this struct by position, so the order of these members has to match the order of
  // its list; the three line edits could be swapped without a compile error.
  QPushButton* coefficientsButton;
  QToolButton* calculateButton;
  QLineEdit* lnLField;
  QLineEdit* aicField;
  QLineEdit* scField;
};

RowControls Row(const EstimateWindow& window, ModelFamily family, int order) {
  // GJR with order 2 gives "gjr2", and name("LnLField") then "gjr2LnLField". A family other than
  // GARCH and GJR falls through to "arch".
  const std::string prefix = (family == ModelFamily::GARCH ? "garch"
                              : family == ModelFamily::GJR ? "gjr"
                                                           : "arch") +
                             std::to_string(order);
  const auto name = [&prefix](const char* control) { return prefix + control; };
  return {Control<QPushButton>(window, name("CoefficientsButton").c_str()),
          Control<QToolButton>(window, name("CalculateButton").c_str()),
          Control<QLineEdit>(window, name("LnLField").c_str()),
          Control<QLineEdit>(window, name("AicField").c_str()),
          Control<QLineEdit>(window, name("ScField").c_str())};
}

std::unique_ptr<EstimateWindow> OpenWindow(const std::vector<double>& quotes) {
  auto window = std::make_unique<EstimateWindow>();
  // The unique_ptr owns the window. If closing deleted it too, it would be destroyed twice, and
  // tests could not examine it after close().
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->SourceTitleLabel()->setText(QStringLiteral("short"));
  window->SetupData(quotes);
  window->show();
  window->activateWindow();
  // Key presses and focus depend on the window being active, so wait for the window system here. A
  // failure is recorded but the window is still returned.
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  return window;
}

// Presses `button` and waits until the search it starts has ended.
void RunSearch(EstimateWindow& window, QAbstractButton* button) {
  // Created before the click, so the signal cannot be missed however soon the search ends.
  QSignalSpy finished(&window, &EstimateWindow::SearchFinished);
  QTest::mouseClick(button, Qt::LeftButton);
  // The click has to return with the search still under way. A failed ASSERT in this helper ends
  // only the helper; the calling test goes on.
  ASSERT_TRUE(window.Searching());
  // wait() processes events, which lets the end of the search reach the window; it gives up after
  // 60 seconds.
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
  // Fields are split at white space, so a name such as "GARCH(2,2)" has to be one word. The values
  // after it keep their printed form, with index 0 for ln L, 1 for AIC, 2 for SC and the
  // coefficients from 3 on.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name, field;
    fields >> name;
    if (name == "optimal:") {
      // `*optimal` is written only when this line occurs; otherwise the caller's string keeps what
      // it had.
      fields >> *optimal;
      continue;
    }
    while (fields >> field) fits[name].push_back(field);
  }
  return fits;
}

// Column 0 holds the b coefficients and column 1 the c coefficients. The row is the coefficient's
// index, so five rows take 0 to 4. Each cell needs an item, even an empty one, since its text is
// read without a null check.
std::vector<std::string> TableColumn(const EstimateWindow& window, int column) {
  std::vector<std::string> cells;
  for (int row = 0; row < 5; ++row) {
    cells.push_back(Control<QTableWidget>(window, "coefficientTable")
                        ->item(row, column)
                        ->text()
                        .toStdString());
  }
  return cells;
}

TEST(EstimateWindow, PrecisionFieldShowsOneOverTwoToThePasses) {
  const ShortSeries series(100);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  EXPECT_EQ(window->windowTitle(), "ARCH / GARCH estimate");
  // The window starts at 10 passes: 1/2^10 = 1/1024 = 0.0009765625.
  EXPECT_EQ(ui.precisionField->text(), "0.0009765625");
  // 1/2^2 is 0.25, and 1/2^40 appears with 15 significant digits and an exponent. Going back to 10
  // last shows that the first text returns after the longer ones.
  const std::pair<int, const char*> cases[] = {{2, "0.25"}, {40, "9.09494701772928E-13"},
                                               {10, "0.0009765625"}};
  for (const auto& [passes, shown] : cases) {
    ui.precisionScrollBar->setValue(passes);
    EXPECT_EQ(ui.precisionField->text(), shown);
  }
}

TEST(EstimateWindow, ButtonsBeforeACalculationDoNothing) {
  const ShortSeries series(100);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  for (QPushButton* button : {Row(*window, ModelFamily::GARCH, 2).coefficientsButton,
                              Row(*window, ModelFamily::ARCH, 1).coefficientsButton,
                              ui.optimalModelButton, ui.optimalOrderButton}) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The empty state differs by control: the model label and the family field hold one space, the
  // order field and the table cells hold nothing.
  EXPECT_EQ(ui.shownModelLabel->text(), " ");
  EXPECT_EQ(TableColumn(*window, 0), std::vector<std::string>(5));
  EXPECT_EQ(TableColumn(*window, 1), std::vector<std::string>(5));
  EXPECT_EQ(ui.optimalOrderField->text(), "");
  EXPECT_EQ(ui.optimalFamilyField->text(), " ");
  EXPECT_FALSE(window->Searching());
  EXPECT_FALSE(window->ShownModel().has_value());
}

TEST(EstimateWindow, CalculateAllFillsSixRowsAsTheEngineComputesThem) {
  const ShortSeries series(300);
  std::string optimal;
  const auto fits = BatchFits({"estimate", series.Path.toStdString(), "--passes", "3"}, &optimal);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  // Has to match "--passes 3" above, otherwise the two searches would use different grids and the
  // texts would differ.
  ui.precisionScrollBar->setValue(3);
  // The gauge follows the passes of each model and returns to 0 after it.
  std::vector<int> gauge;
  // Records each change from here on, so it is connected after the settings are made and before
  // the search starts.
  QObject::connect(ui.searchGauge, &QProgressBar::valueChanged,
                   [&gauge](int value) { gauge.push_back(value); });
  RunSearch(*window, ui.calculateAllButton);
  std::vector<int> expectedGauge;
  // With 3 passes the gauge shows 100/3 and 200/3 cut to 33 and 66, then 100, then 0. The six
  // models, ARCH of orders 1 to 4 and GARCH of orders 1 and 2, make 24 values.
  for (int model = 0; model < 6; ++model) expectedGauge.insert(expectedGauge.end(), {33, 66, 100, 0});
  EXPECT_EQ(gauge, expectedGauge);

  for (const ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
    for (int p = 1; p <= 4; ++p) {
      const std::string name = ModelName(family, p);
      SCOPED_TRACE(name);
      const RowControls row = Row(*window, family, p);
      // "Calculate all" leaves out GARCH of orders 3 and 4, so their rows still show the starting
      // "0".
      if (family == ModelFamily::GARCH && p > 2) {
        EXPECT_EQ(row.lnLField->text(), "0");
        EXPECT_EQ(row.aicField->text(), "0");
        EXPECT_EQ(row.scField->text(), "0");
        continue;
      }
      // An ASSERT, because fits.at() below would throw for a model the batch did not print.
      ASSERT_EQ(fits.count(name), 1u);
      const std::vector<std::string>& batch = fits.at(name);
      // The texts are compared, not the numbers, so the rounding and format of both programs have
      // to agree too.
      EXPECT_EQ(row.lnLField->text().toStdString(), batch[0]);
      EXPECT_EQ(row.aicField->text().toStdString(), batch[1]);
      EXPECT_EQ(row.scField->text().toStdString(), batch[2]);
    }
  }
  // arg() replaces both places marked %1 with the one order, so order 2 becomes "GARCH(2,2)", the
  // form in which the batch names its optimal model.
  const QString shown = ui.optimalFamilyField->text() == "ARCH"
                            ? QStringLiteral("ARCH(%1)").arg(ui.optimalOrderField->text())
                            : QStringLiteral("GARCH(%1,%1)").arg(ui.optimalOrderField->text());
  EXPECT_EQ(shown.toStdString(), optimal);
  EXPECT_EQ(ui.searchGauge->value(), 0);

  // The table of an ARCH model has no b column; a GARCH model's b column starts at row 1.
  QTest::mouseClick(Row(*window, ModelFamily::ARCH, 3).coefficientsButton, Qt::LeftButton);
  EXPECT_EQ(ui.shownModelLabel->text(), "ARCH(3)");
  ASSERT_TRUE(window->ShownModel().has_value());
  EXPECT_EQ(window->ShownModel()->Family, ModelFamily::ARCH);
  EXPECT_EQ(window->ShownModel()->Order, 3);
  EXPECT_EQ(TableColumn(*window, 0), std::vector<std::string>(5));
  const std::vector<std::string>& arch3 = fits.at("ARCH(3)");
  // arch3[3] to arch3[6] are c0 to c3, in rows 0 to 3; order 3 leaves the fifth row empty.
  EXPECT_EQ(TableColumn(*window, 1),
            (std::vector<std::string>{arch3[3], arch3[4], arch3[5], arch3[6], ""}));
  QTest::mouseClick(Row(*window, ModelFamily::GARCH, 2).coefficientsButton, Qt::LeftButton);
  const std::vector<std::string>& garch2 = fits.at("GARCH(2,2)");
  EXPECT_EQ(ui.shownModelLabel->text(), "GARCH(2,2)");
  EXPECT_EQ(TableColumn(*window, 1),
            (std::vector<std::string>{garch2[3], garch2[4], garch2[5], "", ""}));
  // b1 and b2 follow the three c values in the batch line, at 6 and 7. They start in row 1, beside
  // c1 and c2, as there is no b0.
  EXPECT_EQ(TableColumn(*window, 0),
            (std::vector<std::string>{"", garch2[6], garch2[7], "", ""}));
  // "optimal model" shows the optimal model's coefficients.
  QTest::mouseClick(ui.optimalModelButton, Qt::LeftButton);
  EXPECT_EQ(ui.shownModelLabel->text().toStdString(), optimal);

  // GARCH(3,3) alone, from its own button.
  RunSearch(*window, Row(*window, ModelFamily::GARCH, 3).calculateButton);
  std::string unused;
  // The option spells the model "GARCH33", but the output line, and with it the key of the map,
  // reads "GARCH(3,3)".
  const auto garch3 = BatchFits(
      {"estimate", series.Path.toStdString(), "--passes", "3", "--models", "GARCH33"}, &unused);
  EXPECT_EQ(Row(*window, ModelFamily::GARCH, 3).lnLField->text().toStdString(),
            garch3.at("GARCH(3,3)")[0]);
  EXPECT_EQ(ui.shownModelLabel->text(), "GARCH(3,3)");
}

TEST(EstimateWindow, RefinementShowsTheRefinedFit) {
  const ShortSeries series(300);
  std::string optimal;
  const auto fits = BatchFits({"estimate", series.Path.toStdString(), "--passes", "2",
                               "--models", "GARCH11", "--refine"},
                              &optimal);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  ui.precisionScrollBar->setValue(2);
  QTest::mouseClick(ui.refineCheckBox, Qt::LeftButton);
  // Makes sure the click reached the box; without it an unrefined fit would be compared with the
  // batch's refined one.
  ASSERT_TRUE(ui.refineCheckBox->isChecked());
  RunSearch(*window, Row(*window, ModelFamily::GARCH, 1).calculateButton);
  const std::vector<std::string>& batch = fits.at("GARCH(1,1)");
  const RowControls row = Row(*window, ModelFamily::GARCH, 1);
  EXPECT_EQ(row.lnLField->text().toStdString(), batch[0]);
  EXPECT_EQ(row.scField->text().toStdString(), batch[2]);
  // For GARCH(1,1) the batch line holds c0, c1 and b1 at 3, 4 and 5.
  EXPECT_EQ(TableColumn(*window, 1), (std::vector<std::string>{batch[3], batch[4], "", "", ""}));
  EXPECT_EQ(TableColumn(*window, 0), (std::vector<std::string>{"", batch[5], "", "", ""}));
}

TEST(EstimateWindow, StopLeavesTheRowAndTheTableAsTheyWere) {
  const ShortSeries series(1800);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  ui.precisionScrollBar->setValue(2);
  // Two passes give the row real numbers in a short time. These are the values each stopped search
  // has to leave behind.
  RunSearch(*window, Row(*window, ModelFamily::GARCH, 4).calculateButton);  // quickly
  const RowControls row = Row(*window, ModelFamily::GARCH, 4);
  const QString lnL = row.lnLField->text(), aic = row.aicField->text(), sc = row.scField->text();
  const std::vector<std::string> cColumn = TableColumn(*window, 1);
  // If the row still showed "0", finding it unchanged later would prove nothing.
  ASSERT_NE(lnL, "0");

  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Esc" : "Stop");
    // 40 passes over 1800 quotes keep the search running long enough for the checks and the stop
    // that follow.
    ui.precisionScrollBar->setValue(40);
    // A new spy each round, created before the click, so the signal of the round before is not
    // taken for this one.
    QSignalSpy finished(window.get(), &EstimateWindow::SearchFinished);
    QTest::mouseClick(Row(*window, ModelFamily::GARCH, 4).calculateButton, Qt::LeftButton);
    ASSERT_TRUE(window->Searching());
    EXPECT_FALSE(ui.calculateAllButton->isEnabled());
    EXPECT_FALSE(Row(*window, ModelFamily::GARCH, 4).coefficientsButton->isEnabled());
    EXPECT_TRUE(ui.stopButton->isEnabled());
    if (byEscape) {
      // The key goes to the window itself and not to a button, so Esc has to work as a command of
      // the whole window.
      QTest::keyClick(window.get(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(ui.stopButton, Qt::LeftButton);
    }
    // A stopped search has to send SearchFinished as well; code waiting for the signal cannot tell
    // from its arrival alone that a result exists.
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(row.lnLField->text(), lnL);
    EXPECT_EQ(row.aicField->text(), aic);
    EXPECT_EQ(row.scField->text(), sc);
    // The table still belongs to the earlier fit of the same model, so its label and its c column
    // are checked together.
    EXPECT_EQ(ui.shownModelLabel->text(), "GARCH(4,4)");
    EXPECT_EQ(TableColumn(*window, 1), cColumn);
    EXPECT_EQ(ui.searchGauge->value(), 0);
    EXPECT_TRUE(ui.calculateAllButton->isEnabled());
    EXPECT_FALSE(ui.stopButton->isEnabled());
  }
}

// A long search: GARCH(4,4) at the finest precision.
void StartLongSearch(EstimateWindow& window) {
  Control<QScrollBar>(window, "precisionScrollBar")->setValue(40);
  QTest::mouseClick(Row(window, ModelFamily::GARCH, 4).calculateButton, Qt::LeftButton);
  ASSERT_TRUE(window.Searching());
}

TEST(EstimateWindow, ClosingStopsTheSearchBeforeTheWindowGoes) {
  const ShortSeries series(1800);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  StartLongSearch(*window);
  QSignalSpy finished(window.get(), &EstimateWindow::SearchFinished);
  // No events are processed between this call and the checks, so close() itself has to wait for
  // the search to end and send the signal before it returns.
  window->close();
  // The search has ended by the time the window is closed, not some time later.
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(window->Searching());
  // This row was never computed before, so an abandoned search has to leave its "0". The window
  // can still be read because OpenWindow() turned off deletion on close.
  EXPECT_EQ(Row(*window, ModelFamily::GARCH, 4).lnLField->text(), "0");
  EXPECT_TRUE(ui.calculateAllButton->isEnabled());
  EXPECT_FALSE(ui.stopButton->isEnabled());
}

TEST(EstimateWindow, QuittingTheProgramWhileASearchRunsEndsIt) {
  const ShortSeries series(1800);
  auto main = std::make_unique<MainWindow>();
  ASSERT_TRUE(main->LoadDataSet(1, series.Path));
  main->show();
  Control<QAction>(*main, "estimateAction")->trigger();
  // Becomes null by itself when the window is deleted, which the last check of this test uses.
  QPointer<EstimateWindow> estimate;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // The visibility test passes over hidden windows of the same class that may be among the
    // top-level widgets.
    if (auto* window = qobject_cast<EstimateWindow*>(widget); window && window->isVisible()) {
      estimate = window;
    }
  }
  ASSERT_FALSE(estimate.isNull());
  StartLongSearch(*estimate);
  // Closing the main window ends the program: its event loop closes every other window.
  QSignalSpy finished(estimate.data(), &EstimateWindow::SearchFinished);
  // The close is queued so that it runs inside exec(). Called directly, it would happen before the
  // loop had started, and there would be no loop for it to end.
  QTimer::singleShot(0, main.get(), [&main] { main->close(); });
  EXPECT_EQ(QApplication::exec(), 0);
  // The spy is an object of its own, so its count can still be read after the window it watched
  // has been deleted.
  EXPECT_EQ(finished.count(), 1);
  // Here the window keeps its own closing behaviour, unlike one from OpenWindow(), and has to be
  // deleted by the time exec() returns.
  EXPECT_TRUE(estimate.isNull());
}

TEST(EstimateWindow, ShowsAFailedSearchAndKeepsTheRow) {
  const ShortSeries series(300);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  ui.precisionScrollBar->setValue(2);
  testing::ErrorLog errors;
  const RowControls row = Row(*window, ModelFamily::GARCH, 1);
  // Stands in for starting a thread and throws instead. The return type is spelled out because the
  // body returns nothing, and a deduced void would not fit a function that has to yield a
  // std::thread.
  const auto failingStarter = [](std::function<void()>) -> std::thread {
    throw std::runtime_error("no thread for the grid");
  };
  // The model's name, the text of the exception and a closing full stop; the window has to pass on
  // what() unchanged.
  const std::string message = "The search of GARCH(1,1) failed: no thread for the grid.";

  // Never computed: the row keeps "0", the table and the optimal model stay empty.
  window->SetSearchThreads(2, failingStarter);
  // RunSearch() waits for SearchFinished, so a failed search has to send it too and leave the
  // window ready for the next one.
  RunSearch(*window, row.calculateButton);
  EXPECT_EQ(errors.Messages(), std::vector<std::string>{message});
  EXPECT_EQ(row.lnLField->text(), "0");
  EXPECT_EQ(row.scField->text(), "0");
  EXPECT_EQ(ui.shownModelLabel->text(), " ");
  EXPECT_EQ(TableColumn(*window, 1), std::vector<std::string>(5));
  EXPECT_FALSE(window->ShownModel().has_value());
  EXPECT_EQ(ui.optimalFamilyField->text(), " ");
  EXPECT_TRUE(ui.calculateAllButton->isEnabled());

  // Computed before: a failed search at another precision leaves its numbers and coefficients.
  window->SetSearchThreads(2, {});
  // The empty function takes the failing starter away again, so this search succeeds and gives the
  // numbers that the next failure must not touch.
  RunSearch(*window, row.calculateButton);
  const QString lnL = row.lnLField->text(), sc = row.scField->text();
  const std::vector<std::string> cColumn = TableColumn(*window, 1);
  ASSERT_NE(lnL, "0");
  window->SetSearchThreads(2, failingStarter);
  // Another precision than the 2 passes of the good fit, so the failing search is a new request
  // and not a repeat of it.
  ui.precisionScrollBar->setValue(4);
  RunSearch(*window, row.calculateButton);
  // Exactly two messages: the successful search between the failures has added none.
  EXPECT_EQ(errors.Messages(), (std::vector<std::string>{message, message}));
  EXPECT_EQ(row.lnLField->text(), lnL);
  EXPECT_EQ(row.scField->text(), sc);
  EXPECT_EQ(ui.shownModelLabel->text(), "GARCH(1,1)");
  EXPECT_EQ(TableColumn(*window, 1), cColumn);
  EXPECT_EQ(ui.optimalFamilyField->text(), "GARCH");
}

// The caption of "Refine to the likelihood maximum" is shown whole and keeps clear of the
// warning and its panel.
TEST(EstimateWindow, RefineCaptionKeepsClearOfTheWarning) {
  // Three quotes are enough, since this test starts no search.
  const auto window = OpenWindow({1.0, 2.0, 3.0});
  const Controls ui(*window);
  QCheckBox* refine = ui.refineCheckBox;
  QStyleOptionButton option;
  // Copies the size, font and state of the check box into the option; the caption is not part of
  // that and is set separately.
  option.initFrom(refine);
  option.text = refine->text();
  const QRect contents =
      refine->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, refine);
  const int textWidth = refine->fontMetrics().horizontalAdvance(refine->text());
  // The caption starts where the style places the contents, right of the indicator, and has to end
  // within the width of the box, or it would be cut off.
  EXPECT_LE(contents.left() + textWidth, refine->width());
  // Maps the caption into window coordinates, the system the geometry of the warning controls is
  // compared in. It covers the text alone, not any free width of the check box to its right.
  const QRect caption(refine->mapTo(window.get(), QPoint(contents.left(), 0)),
                      QSize(textWidth, refine->height()));
  for (const char* name : {"warningPanel", "warningLabel"}) {
    SCOPED_TRACE(name);
    const QWidget* warning = testing::Control<QWidget>(*window, name);
    // Widened by one pixel on each side, so the caption may not even touch the warning.
    EXPECT_FALSE(caption.adjusted(-1, -1, 1, 1).intersects(warning->geometry()));
  }
}

// The percentage on the gauge contrasts with what lies under it, the blue bar or the face of
// the window (a contrast ratio of at least 4.5, the WCAG minimum for text).
TEST(EstimateWindow, GaugePercentageReadsOnTheBarAndBesideIt) {
  const auto window = OpenWindow({1.0, 2.0, 3.0});
  const Controls ui(*window);
  QProgressBar* gauge = ui.searchGauge;
  // Relative luminance as WCAG defines it, from 0 for black to 1 for white: each channel is made
  // linear and then weighted. White on pure blue gives (1 + 0.05) / (0.0722 + 0.05), about 8.6.
  const auto luminance = [](QRgb colour) {
    const auto channel = [](int value) {
      const double c = value / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
  };
  for (const int percent : {0, 50, 100}) {
    SCOPED_TRACE(percent);
    gauge->setValue(percent);
    const QImage image = gauge->grab().toImage();
    // Inside the frame each column has the colour under the text in its top row (the text is
    // centred and leaves that row free); the strongest contrast of a pixel against it, over the
    // bar and beside it.
    double strongest[2] = {0, 0};  // beside the bar, on the bar
    // Tells a region without text apart from one with poor contrast, so only regions the
    // percentage reaches are judged.
    bool hasText[2] = {false, false};
    for (int x = 1; x < image.width() - 1; ++x) {
      const QRgb under = image.pixel(x, 1);
      // The bar is recognised by exact equality with pure blue; a gradient or another shade would
      // count as beside the bar.
      const int onBar = under == qRgb(0, 0, 255) ? 1 : 0;
      for (int y = 2; y < image.height() - 1; ++y) {
        const QRgb pixel = image.pixel(x, y);
        if (pixel == under) continue;
        hasText[onBar] = true;
        const double a = luminance(pixel), b = luminance(under);
        // The strongest pixel is taken because smoothed edges of the digits blend into the
        // background and would give a low ratio even for readable text. The lighter colour goes on
        // top, so the ratio is at least 1.
        strongest[onBar] =
            std::max(strongest[onBar], (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
      }
    }
    EXPECT_TRUE(hasText[0] || hasText[1]);
    for (int region = 0; region < 2; ++region) {
      if (!hasText[region]) continue;
      EXPECT_GE(strongest[region], 4.5) << (region == 1 ? "on the bar" : "beside it");
    }
    // The text is centred: at 0 there is no bar beneath it, at 50 the end of the bar lies in the
    // middle of the gauge, and at 100 the bar fills it.
    EXPECT_EQ(hasText[1], percent == 100 || percent == 50);
  }
}

TEST(EstimateWindow, CoefficientTableCopiesAsTabSeparatedText) {
  const ShortSeries series(200);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  ui.precisionScrollBar->setValue(2);
  RunSearch(*window, Row(*window, ModelFamily::GARCH, 1).calculateButton);
  // With nothing selected the copy has to take in the whole table. The focus set next is needed
  // for the table to receive Ctrl+C.
  ui.coefficientTable->clearSelection();
  ui.coefficientTable->setFocus();
  QTest::keyClick(ui.coefficientTable, Qt::Key_C, Qt::ControlModifier);
  const std::vector<std::string> b = TableColumn(*window, 0), c = TableColumn(*window, 1);
  std::string expected;
  // Each row is b, a tab, c and a line end. A model without b0 makes the first line start with the
  // tab, and unused rows still give a line holding just the tab.
  for (int row = 0; row < 5; ++row) expected += b[row] + "\t" + c[row] + "\n";
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
}

TEST(EstimateWindow, MainWindowOpensTheModelWindowsFromItsMenu) {
  const ShortSeries series(150);
  MainWindow main;
  EXPECT_FALSE(testing::Control<QAction>(main, "estimateAction")->isEnabled());
  ASSERT_TRUE(main.LoadDataSet(1, series.Path));
  // Triggers the action and returns the first visible top-level widget that was not there before,
  // or null if none appeared.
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
  EXPECT_EQ(estimate->SourceTitleLabel()->text(), testing::Control<QLineEdit>(main, "dataSet1TitleField")->text());
  EXPECT_EQ(estimate->Estimator().QuoteCount(), 150.0);
  // inherits() compares class names from Qt's meta-object system, so these have to include the
  // namespace.
  const std::pair<QAction*, const char*> simulations[] = {
      {testing::Control<QAction>(main, "garchSimulationAction"), "krv::GarchSimulationWindow"}, {testing::Control<QAction>(main, "harchSimulationAction"), "krv::HarchSimulationWindow"}, {testing::Control<QAction>(main, "tarchSimulationAction"), "krv::TarchSimulationWindow"}};
  std::vector<QWidget*> windows = {estimate};
  for (const auto& [action, className] : simulations) {
    QWidget* window = opened(action);
    ASSERT_NE(window, nullptr) << className;
    EXPECT_TRUE(window->inherits(className));
    windows.push_back(window);
  }
  // The windows are deleted here, while `main` still exists, so they do not stay among the
  // top-level widgets that later tests search.
  for (QWidget* window : windows) delete window;
}

// A series whose likelihood has no admissible point (quotes alternating the smallest double and
// 2.5) shows so in the row and names no optimal model.
TEST(EstimateWindow, ShowsAModelWithoutAdmissibleCoefficients) {
  std::vector<double> quotes;
  // 2.5 divided by the smallest double is about 5e323, beyond the largest double of about 1.8e308,
  // so the quotient of neighbouring quotes cannot be represented.
  for (int i = 0; i < 30; ++i) quotes.push_back(i % 2 == 0 ? 4.9e-324 : 2.5);
  const auto window = OpenWindow(quotes);
  const Controls ui(*window);
  ui.precisionScrollBar->setValue(2);
  testing::ErrorLog errors;
  RunSearch(*window, Row(*window, ModelFamily::ARCH, 1).calculateButton);
  const RowControls row = Row(*window, ModelFamily::ARCH, 1);
  EXPECT_EQ(row.lnLField->text().toStdString(), kNoAdmissibleCoefficients);
  EXPECT_EQ(row.scField->text().toStdString(), kNoAdmissibleCoefficients);
  EXPECT_EQ(ui.optimalFamilyField->text(), "none");
  // The search itself ends normally; the one message is about the missing optimal model, not about
  // a failed search.
  EXPECT_EQ(errors.Messages(), std::vector<std::string>{std::string(kNoOptimalModel)});
}

// Constant quotes: every return is 0 and the likelihood has no maximum; the rows say so, with
// or without the refinement, and no model is optimal.
TEST(EstimateWindow, ConstantReturnsHaveNoFitInTheirRows) {
  const auto window = OpenWindow(std::vector<double>(40, 12.5));
  const Controls ui(*window);
  ui.precisionScrollBar->setValue(2);
  testing::ErrorLog errors;
  RunSearch(*window, ui.calculateAllButton);
  QTest::mouseClick(ui.refineCheckBox, Qt::LeftButton);
  // "Calculate all" does not cover GARCH(3,3), so this row comes from the refined search alone.
  RunSearch(*window, Row(*window, ModelFamily::GARCH, 3).calculateButton);
  // ARCH(1) and GARCH(2,2) come from the search without refinement. They are read after the box
  // was ticked, so ticking it must not clear the rows, unlike a change of the model options.
  for (const auto& [family, p] : {std::pair{ModelFamily::ARCH, 1}, std::pair{ModelFamily::GARCH, 2},
                                  std::pair{ModelFamily::GARCH, 3}}) {
    const RowControls row = Row(*window, family, p);
    EXPECT_EQ(row.lnLField->text().toStdString(), kConstantReturns);
    EXPECT_EQ(row.scField->text().toStdString(), kConstantReturns);
  }
  EXPECT_EQ(ui.optimalFamilyField->text(), "none");
  // Two searches give two messages: one for each search, not one for each of the models that had
  // no fit.
  EXPECT_EQ(errors.Messages(), (std::vector<std::string>(2, std::string(kNoOptimalModel))));
}

// " Model options " starts at the program's original model; Student t, a constant mean and a
// GJR row give what korvane-batch gives with --dist t --mean constant; the parameters after b and
// c are named below the table; any change of an option clears every result.
TEST(EstimateWindow, ModelOptionsFitGjrAsTheBatchDoesAndClearResultsWhenChanged) {
  const ShortSeries series(400);
  const auto window = OpenWindow(series.Quotes);
  const Controls ui(*window);
  auto* density = Control<QComboBox>(*window, "densityBox");
  auto* constantMean = Control<QCheckBox>(*window, "constantMeanCheckBox");
  auto* sampleStart = Control<QCheckBox>(*window, "sampleStartCheckBox");
  auto* others = Control<QLineEdit>(*window, "otherParametersField");
  EXPECT_EQ(density->currentText(), "Normal");
  EXPECT_EQ(density->count(), 3);
  EXPECT_FALSE(constantMean->isChecked());
  EXPECT_FALSE(sampleStart->isChecked());
  EXPECT_TRUE(window->Estimator().Options().IsDefault());
  ui.precisionScrollBar->setValue(3);
  testing::ErrorLog errors;

  // A default fit first: its numbers go when the options change.
  RunSearch(*window, Row(*window, ModelFamily::ARCH, 1).calculateButton);
  EXPECT_NE(Row(*window, ModelFamily::ARCH, 1).lnLField->text(), "0");
  EXPECT_EQ(ui.shownModelLabel->text(), "ARCH(1)");
  EXPECT_EQ(others->text(), "");

  density->setFocus();
  // A letter typed into a combo box that has the focus selects an entry beginning with it, so this
  // also depends on setFocus() above.
  QTest::keyClicks(density, "S");  // "Student t"
  EXPECT_EQ(density->currentText(), "Student t");
  EXPECT_EQ(window->Estimator().Options().Density, InnovationDensity::StudentT);
  for (const char* field : {"arch1LnLField", "arch1AicField", "arch1ScField"})
    EXPECT_EQ(Control<QLineEdit>(*window, field)->text(), "0") << field;
  // The estimator has to forget the fit as well; clearing only the fields would let the old
  // coefficients come back through the row's button.
  EXPECT_FALSE(window->Estimator().Fit(ModelFamily::ARCH, 1).Computed);
  EXPECT_EQ(ui.shownModelLabel->text(), " ");
  EXPECT_EQ(TableColumn(*window, 1), std::vector<std::string>(5));
  EXPECT_FALSE(Control<QPushButton>(*window, "fitDetailsButton")->isEnabled());

  testing::ClickIndicator(constantMean);
  EXPECT_EQ(window->Estimator().Options().Mean, MeanModel::Constant);
  const RowControls gjr = Row(*window, ModelFamily::GJR, 1);
  EXPECT_EQ(gjr.coefficientsButton->text(), "GJR(1,1)");
  EXPECT_EQ(Row(*window, ModelFamily::GJR, 2).coefficientsButton->text(), "GJR(2,2)");
  RunSearch(*window, gjr.calculateButton);
  std::string optimal;
  const auto fits =
      BatchFits({"estimate", series.Path.toStdString(), "--passes", "3", "--models", "GJR11",
                 "--dist", "t", "--mean", "constant"},
                &optimal);
  ASSERT_EQ(fits.count("GJR(1,1)"), 1u);
  // ln L, AIC, SC, then c0, c1, b1, gamma1, mu, nu.
  const std::vector<std::string>& batch = fits.at("GJR(1,1)");
  // Three criteria and six parameters. The count is checked first because the indices up to 8 are
  // used without a range check.
  ASSERT_EQ(batch.size(), 9u);
  EXPECT_EQ(gjr.lnLField->text().toStdString(), batch[0]);
  EXPECT_EQ(gjr.aicField->text().toStdString(), batch[1]);
  EXPECT_EQ(gjr.scField->text().toStdString(), batch[2]);
  EXPECT_EQ(ui.optimalFamilyField->text(), "GJR");
  EXPECT_EQ(ui.optimalOrderField->text(), "1");
  // The search leaves the whole line in view: c and b in the table, the rest below it.
  EXPECT_EQ(ui.shownModelLabel->text(), "GJR(1,1)");
  EXPECT_EQ(others->text().toStdString(),
            "gamma1 = " + batch[6] + "   mu = " + batch[7] + "   nu = " + batch[8]);
  QTest::mouseClick(ui.optimalModelButton, Qt::LeftButton);
  EXPECT_EQ(ui.shownModelLabel->text(), "GJR(1,1)");
  EXPECT_EQ(TableColumn(*window, 1), (std::vector<std::string>{batch[3], batch[4], "", "", ""}));
  // In a GJR line c0, c1 and b1 stand at 3, 4 and 5 as for GARCH(1,1), so the table is filled the
  // same way; gamma1, mu and nu at 6 to 8 go to the field below.
  EXPECT_EQ(TableColumn(*window, 0), (std::vector<std::string>{"", batch[5], "", "", ""}));
  EXPECT_EQ(others->text().toStdString(),
            "gamma1 = " + batch[6] + "   mu = " + batch[7] + "   nu = " + batch[8]);

  // The options take no input during a search, like the other settings.
  QSignalSpy finished(window.get(), &EstimateWindow::SearchFinished);
  // Clicked directly and not through RunSearch(), because the state of the options has to be read
  // between the start and the end of the search.
  QTest::mouseClick(Row(*window, ModelFamily::GJR, 2).calculateButton, Qt::LeftButton);
  EXPECT_FALSE(density->isEnabled());
  EXPECT_FALSE(sampleStart->isEnabled());
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_TRUE(sampleStart->isEnabled());
  EXPECT_NE(Row(*window, ModelFamily::GJR, 2).lnLField->text(), "0");

  testing::ClickIndicator(sampleStart);
  EXPECT_EQ(window->Estimator().Options().Start, VarianceStart::Sample);
  // Both GJR rows held results, from two separate searches, and the one change of an option has to
  // clear both.
  for (const int p : {1, 2})
    EXPECT_EQ(Row(*window, ModelFamily::GJR, p).lnLField->text(), "0");
  EXPECT_EQ(ui.optimalFamilyField->text(), " ");
  EXPECT_EQ(ui.optimalOrderField->text(), "");
  EXPECT_EQ(others->text(), "");
  EXPECT_TRUE(errors.Messages().empty());
}

// The GJR rows and " Model options " take places of their own: no control of the window covers
// another, and each lies inside the window.
TEST(EstimateWindow, ModelOptionsAndGjrRowsOverlapNothing) {
  const auto window = OpenWindow({1.0, 2.0, 3.0});
  std::vector<QWidget*> placed;
  // Only direct children are taken: a control inside a group box lies within its box by design,
  // and its geometry refers to that box, not to the window.
  for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isVisible() && (qobject_cast<QGroupBox*>(child) != nullptr ||
                               qobject_cast<QAbstractButton*>(child) != nullptr ||
                               qobject_cast<QScrollBar*>(child) != nullptr ||
                               qobject_cast<QProgressBar*>(child) != nullptr)) {
      placed.push_back(child);
    }
  }
  // Guards the loops below, which would pass without checking anything if the filter found no
  // controls.
  EXPECT_GE(placed.size(), 20u);
  const QRect client(QPoint(0, 0), window->size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(placed[i]->objectName().toStdString());
    EXPECT_TRUE(client.contains(placed[i]->geometry()));
    // Starting at i + 1 compares each pair once and never a control with itself, which would
    // always intersect.
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      EXPECT_FALSE(placed[i]->geometry().intersects(placed[j]->geometry()))
          << placed[j]->objectName().toStdString();
    }
  }
  EXPECT_NE(window->findChild<QGroupBox*>("gjrGroup"), nullptr);
  EXPECT_EQ(window->findChild<QGroupBox*>("modelOptionsGroup")->title(), " Model options ");
}

}  // namespace
}  // namespace krv
