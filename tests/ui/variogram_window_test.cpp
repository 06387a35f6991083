#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "analysis_window_support.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/progress_dialog.h"
#include "ui/variogram_window.h"

namespace krv::testing {
namespace {

class VariogramWindowTest : public ::testing::Test {
 protected:
  // The window's "variogram.prn" equals korvane-batch variogram's with `options`.
  void ExpectExportMatchesBatch(VariogramWindow& window, std::vector<std::string> options) {
    // The options have to describe the window's current state; the helper does not read them from
    // the controls. A control changed without its option here shows up as a difference between the
    // files.
    std::vector<std::string> words{"variogram", session.Path("dax.txt")};
    words.insert(words.end(), options.begin(), options.end());
    const BatchRun run = session.Batch(words);
    // The batch program's error text is added to the failure, as its exit code alone would not
    // tell what went wrong.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QTest::mouseClick(Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
    const std::string exported = session.Exported("variogram.prn");
    // Keeps a pair of empty exports from counting as a match.
    EXPECT_FALSE(exported.empty());
    EXPECT_EQ(exported, session.BatchExported("variogram.prn"));
  }

  // Members are destroyed in reverse order, so this log still catches errors while the session is
  // torn down.
  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

TEST_F(VariogramWindowTest, OpensComputedWithItsDefaults) {
  std::unique_ptr<VariogramWindow> window(OpenWith<VariogramWindow>(testing::Control<QPushButton>(session.main, "variogramButton")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Variogram");
  EXPECT_EQ(window->SourceTitleLabel()->text(), testing::Control<QLineEdit>(session.main, "dataSet1TitleField")->text());
  ASSERT_TRUE(window->ComputedVariogram().has_value());
  // 1860 quotes: Grid x 5 .. 186 at 62; Range 62 .. 186 at floor(186 - 93 + 62) = 155, R = 93.
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->minimum(), 5);
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->maximum(), 186);
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->value(), 62);
  EXPECT_EQ(Control<QScrollBar>(*window, "rangeScrollBar")->minimum(), 62);
  EXPECT_EQ(Control<QScrollBar>(*window, "rangeScrollBar")->maximum(), 186);
  // The bar runs backwards: Range is 186 - position + 62, so position 155 gives 93, the value
  // checked in the settings below.
  EXPECT_EQ(Control<QScrollBar>(*window, "rangeScrollBar")->value(), 155);
  const VariogramSettings settings = window->Settings();
  EXPECT_EQ(settings.DataInterpretation, Interpretation::AbsoluteReturn);
  // Here the grid step is the bar position itself, with no scaling.
  EXPECT_EQ(settings.GridStep, 62);
  EXPECT_EQ(settings.Range, 93);
  EXPECT_EQ(settings.GraphType, GraphKind::PointsAndLine);
  EXPECT_EQ(settings.SmoothingPosition, 50);
  EXPECT_EQ(settings.DotRadius, 2);
  EXPECT_TRUE(settings.ReferenceLine);
  // One point for each unit of Range, 93 at the opening position.
  EXPECT_EQ(window->Chart().Points.size(), 93u);
  ExpectExportMatchesBatch(*window, {});
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(VariogramWindowTest, InterpretationRecomputesAndOtherControlsOnlyRedraw) {
  // Opens the window through the action instead of the button, so both ways in are exercised in
  // this suite.
  std::unique_ptr<VariogramWindow> window(OpenWith<VariogramWindow>(testing::Control<QAction>(session.main, "variogramAction")));
  ASSERT_NE(window, nullptr);
  ClickIndicator(Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::SquaredReturn));
  ExpectExportMatchesBatch(*window, {"--interp", "squared"});

  // The far right end gives the smallest Range: 186 - 186 + 62 = 62. This comes before the
  // reference image is taken, because a new Range changes the exported numbers and not just the
  // drawing.
  Control<QScrollBar>(*window, "rangeScrollBar")->setValue(Control<QScrollBar>(*window, "rangeScrollBar")->maximum());
  EXPECT_EQ(window->Settings().Range, 62);
  ExpectExportMatchesBatch(*window, {"--interp", "squared", "--range", "62"});

  // The display controls change the picture, not the numbers.
  const QImage before = window->ChartArea()->RenderImage();
  ClickIndicator(Control<RadioGroup>(*window, "graphTypeGroup")->Item(0));
  ClickIndicator(Control<RadioGroup>(*window, "dotsGroup")->Item(0));
  // The reference line is on when the window opens, so one click turns it off.
  ClickIndicator(Control<QCheckBox>(*window, "referenceLineCheckBox"));
  Control<QScrollBar>(*window, "smoothingScrollBar")->setValue(0);
  Control<QScrollBar>(*window, "gridScrollBar")->setValue(10);
  const VariogramSettings settings = window->Settings();
  EXPECT_EQ(settings.GraphType, GraphKind::Points);
  EXPECT_EQ(settings.DotRadius, 1);
  EXPECT_FALSE(settings.ReferenceLine);
  EXPECT_EQ(settings.SmoothingPosition, 0);
  EXPECT_EQ(window->Chart().XGridStep, 10);
  // Compares the image after all five display changes with the one before them; the checks above
  // look at the controls one by one.
  EXPECT_NE(window->ChartArea()->RenderImage(), before);
  // Uses the same options as before the display changes, so the export must not have moved.
  ExpectExportMatchesBatch(*window, {"--interp", "squared", "--range", "62"});
}

TEST_F(VariogramWindowTest, KeepsItsDataWhenDataSet1IsReloaded) {
  std::unique_ptr<VariogramWindow> window(OpenWith<VariogramWindow>(testing::Control<QPushButton>(session.main, "variogramButton")));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(session.Load(1, "cac.txt"));
  // Quotes are not the opening interpretation, so the result has to be calculated after cac.txt
  // has replaced the main window's data set, and must still match dax.txt.
  ClickIndicator(Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::Quote));
  ExpectExportMatchesBatch(*window, {"--interp", "quote"});
}

// A random walk of `count` quotes, long enough that its variogram outlasts a few events.
std::vector<double> LongWalk(std::size_t count) {
  std::vector<double> quotes;
  double level = 1000;
  unsigned state = 9;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    level *= 1 + (static_cast<int>((state >> 16) % 2001) - 1000) * 2e-5;
    quotes.push_back(level);
  }
  return quotes;
}

// The progress dialog on screen, if any.
ProgressDialog* ShownProgressDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<ProgressDialog*>(widget))
      return dialog;
  }
  return nullptr;
}

// The variogram is computed on a worker thread: the window thread's events run under the
// progress dialog, whose "Stop" ends the calculation; nothing is kept and the chart says so, and
// the next calculation runs to its end.
TEST(VariogramWindowWork, RunsOffTheWindowThreadAndStops) {
  ErrorLog errors;
  QString message;
  bool stopped = false;
  // Presses Stop as soon as the dialog offers it, from the window thread's event loop.
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    ProgressDialog* dialog = ShownProgressDialog();
    auto* stop = dialog == nullptr ? nullptr : dialog->findChild<QPushButton*>();
    if (stop == nullptr || stopped) return;
    message = dialog->Message();
    QTest::mouseClick(stop, Qt::LeftButton);
    stopped = true;
  });
  presser.start(5);
  auto* window = new VariogramWindow();
  QPointer<VariogramWindow> guard(window);
  window->SetupData(LongWalk(3000000));
  presser.stop();
  EXPECT_EQ(message, "Variogram is calculating...");
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(window->ComputedVariogram().has_value());
  EXPECT_EQ(ShownProgressDialog(), nullptr);
  window->SetupData(LongWalk(2000));
  EXPECT_TRUE(window->ComputedVariogram().has_value());
  delete window;
}

// A window asked to close while its calculation runs stops it and closes once it has returned,
// never while the calculation still reads the window's data.
TEST(VariogramWindowWork, ClosingMidWorkStopsTheCalculationFirst) {
  ErrorLog errors;
  auto* window = new VariogramWindow();
  QPointer<VariogramWindow> guard(window);
  bool asked = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    ProgressDialog* dialog = ShownProgressDialog();
    if (asked || guard.isNull() || dialog == nullptr || dialog->findChild<QPushButton*>() == nullptr)
      return;
    guard->close();
    asked = true;
  });
  closer.start(5);
  window->SetupData(LongWalk(3000000));
  closer.stop();
  ASSERT_TRUE(asked);
  ASSERT_FALSE(guard.isNull());  // still there: the close waits for the calculation
  EXPECT_FALSE(window->ComputedVariogram().has_value());
  // The close asked meanwhile comes once the window thread is back in its own loop.
  for (int i = 0; i < 200 && !guard.isNull(); ++i) {
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(guard.isNull());
}

}  // namespace
}  // namespace krv::testing
