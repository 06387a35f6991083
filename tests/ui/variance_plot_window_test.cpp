/*
 * Drives the variance plot window through its controls and compares the chart file it saves with
 * the one the batch command writes for the same series. The fixture holds a session with dax.txt
 * loaded, and each test opens a window from that session's main window. The shared helper runs the
 * batch command with the matching options, clicks the save button and compares the two exports as
 * text. Control positions and chart contents are also read back directly, which separates a wrong
 * setting from a wrong number.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "analysis_window_support.h"
#include "ui/analysis_controls.h"
#include "ui/interpretation_group.h"
#include "ui/variance_plot_window.h"

namespace krv::testing {
namespace {

// The leading colons matter: inside krv::testing a plain testing:: names this namespace, not
// GoogleTest's.
class VariancePlotWindowTest : public ::testing::Test {
 protected:
  // The window's "variance_plot.prn" equals korvane-batch variance's with `options`.
  void ExpectExportMatchesBatch(VariancePlotWindow& window, std::vector<std::string> options) {
    // The input is always dax.txt, whatever the main window has loaded by then. An empty options
    // list compares the window's defaults with the batch command's own.
    std::vector<std::string> words{"variance", session.Path("dax.txt")};
    words.insert(words.end(), options.begin(), options.end());
    const BatchRun run = session.Batch(words);
    // A failed assertion here leaves only this helper; the calling test carries on with its next
    // statement.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QTest::mouseClick(Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
    const std::string exported = session.Exported("variance_plot.prn");
    // Two empty texts would pass the comparison below, so emptiness is ruled out first.
    EXPECT_FALSE(exported.empty());
    EXPECT_EQ(exported, session.BatchExported("variance_plot.prn"));
  }

  // Declared before the session, so errors raised while the session is being set up are recorded
  // too, and the recorder is removed only after the session is gone.
  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

TEST_F(VariancePlotWindowTest, OpensComputedWithItsDefaults) {
  std::unique_ptr<VariancePlotWindow> window(OpenWith<VariancePlotWindow>(testing::Control<QPushButton>(session.main, "variancePlotButton")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Variance plot");
  EXPECT_EQ(window->SourceTitleLabel()->text(), testing::Control<QLineEdit>(session.main, "dataSet1TitleField")->text());
  EXPECT_EQ(Control<InterpretationGroup>(*window, "interpretationGroup")->DataInterpretation(), Interpretation::SquaredReturn);
  // Must stop the test when there is no plot, because the next check reads through the optional.
  ASSERT_TRUE(window->Plot().has_value());
  EXPECT_EQ(window->Plot()->DataInterpretation, Interpretation::SquaredReturn);
  // 1860 quotes: Grid x 12 .. floor(100 log10 930) at 200; Range 10 .. 930 at
  // floor(930 - 372 + 10) = 568, so R = 372.
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->minimum(), 12);
  // log10 930 is about 2.968, so 100 times that is cut down to 296.
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->maximum(), 296);
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->value(), 200);
  // The bar holds hundredths of the grid step: 200 / 100 = 2.0.
  EXPECT_DOUBLE_EQ(window->GridStep(), 2.0);
  EXPECT_EQ(Control<QScrollBar>(*window, "rangeScrollBar")->minimum(), 10);
  EXPECT_EQ(Control<QScrollBar>(*window, "rangeScrollBar")->maximum(), 930);
  EXPECT_EQ(Control<QScrollBar>(*window, "rangeScrollBar")->value(), 568);
  EXPECT_EQ(window->Range(), 372);
  EXPECT_EQ(window->DotRadius(), 2);
  EXPECT_TRUE(window->Chart().HasReferenceLine);
  ExpectExportMatchesBatch(*window, {});
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(VariancePlotWindowTest, InterpretationRecomputesAndRangeLimitsTheExport) {
  std::unique_ptr<VariancePlotWindow> window(OpenWith<VariancePlotWindow>(testing::Control<QAction>(session.main, "variancePlotAction")));
  ASSERT_NE(window, nullptr);
  // Moves away from the squared returns the window opens with, so a new plot has to be computed.
  // The reference line, present at opening, is gone for quotes.
  ClickIndicator(Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::Quote));
  EXPECT_EQ(window->Plot()->DataInterpretation, Interpretation::Quote);
  EXPECT_FALSE(window->Chart().HasReferenceLine);
  ExpectExportMatchesBatch(*window, {"--interp", "quote"});

  // The Range bar works in reverse: further right shows fewer block sizes.
  Control<QScrollBar>(*window, "rangeScrollBar")->setValue(800);
  // Range is 930 - position + 10, so 930 - 800 + 10 = 140.
  EXPECT_EQ(window->Range(), 140);
  // The chart holds one dot fewer than Range.
  EXPECT_EQ(window->Chart().Dots.size(), 139u);
  ExpectExportMatchesBatch(*window, {"--interp", "quote", "--range", "140"});
  Control<QScrollBar>(*window, "rangeScrollBar")->setValue(Control<QScrollBar>(*window, "rangeScrollBar")->maximum());
  EXPECT_EQ(window->Range(), 10);

  // Only the interpretation is changed here, yet the batch run needs a range of 10: the Range
  // setting has to survive the recomputation.
  ClickIndicator(Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::AbsoluteReturn));
  ExpectExportMatchesBatch(*window, {"--interp", "absolute", "--range", "10"});

  // Grid and dots only redraw.
  Control<QScrollBar>(*window, "gridScrollBar")->setValue(150);
  EXPECT_DOUBLE_EQ(window->GridStep(), 1.5);
  ClickIndicator(Control<RadioGroup>(*window, "dotsGroup")->Item(0));
  EXPECT_EQ(window->DotRadius(), 1);
  EXPECT_EQ(window->Plot()->DataInterpretation, Interpretation::AbsoluteReturn);
  ExpectExportMatchesBatch(*window, {"--interp", "absolute", "--range", "10"});
}

TEST_F(VariancePlotWindowTest, KeepsItsDataWhenDataSet1IsReloaded) {
  std::unique_ptr<VariancePlotWindow> window(OpenWith<VariancePlotWindow>(testing::Control<QPushButton>(session.main, "variancePlotButton")));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(session.Load(1, "cac.txt"));
  // An interpretation other than the opening one forces a calculation after the reload. It must
  // still use the dax.txt quotes, since the batch run reads that file and not cac.txt.
  ClickIndicator(Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::Return));
  ExpectExportMatchesBatch(*window, {"--interp", "return"});
}

}  // namespace
}  // namespace krv::testing
