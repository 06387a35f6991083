/*
 * Exercises the volatility window, whose single analysis setting is the block size, against the
 * batch program's export. The tests move the size bar by mouse and by value, and check that the
 * text field, the analysis and the saved file follow it. A short made-up series covers the case
 * where too few blocks remain for a variance, in which the chart carries a message and no file is
 * written. The last test reloads the main window's data while the volatility window is open.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <memory>

#include "analysis_window_support.h"
#include "ui/volatility_window.h"

namespace krv::testing {
namespace {

// The " Size of sample " bar.
QScrollBar* BlockSizes(const VolatilityWindow& window) {
  // Never returns null: a missing bar is recorded as a test failure and ends the test with an
  // exception.
  return Control<QScrollBar>(window, "blockSizeScrollBar");
}

class VolatilityWindowTest : public ::testing::Test {
 protected:
  // The window's "fine_coarse_volatilities.prn" equals korvane-batch volatility's with `options`.
  void ExpectExportMatchesBatch(VolatilityWindow& window, std::vector<std::string> options) {
    // The file name is fixed to dax.txt, so this helper does not suit a test that opens the window
    // on another series.
    std::vector<std::string> words{"volatility", session.Path("dax.txt")};
    words.insert(words.end(), options.begin(), options.end());
    const BatchRun run = session.Batch(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QTest::mouseClick(Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
    const std::string exported = session.Exported("fine_coarse_volatilities.prn");
    EXPECT_FALSE(exported.empty());
    EXPECT_EQ(exported, session.BatchExported("fine_coarse_volatilities.prn"));
  }

  ErrorLog errors;
  // Built after the error log, so loading errors are recorded as well.
  AnalysisSession session{"dax.txt"};
};

TEST_F(VolatilityWindowTest, OpensComputedAndRecomputesForEveryBlockSize) {
  std::unique_ptr<VolatilityWindow> window(OpenWith<VolatilityWindow>(testing::Control<QPushButton>(session.main, "volatilityButton")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Fine & coarse volatility");
  EXPECT_EQ(window->SourceTitleLabel()->text(), testing::Control<QLineEdit>(session.main, "dataSet1TitleField")->text());
  EXPECT_EQ(BlockSizes(*window)->minimum(), 3);
  EXPECT_EQ(BlockSizes(*window)->maximum(), 20);
  EXPECT_EQ(BlockSizes(*window)->value(), 5);
  EXPECT_EQ(Control<QLineEdit>(*window, "blockSizeField")->text(), "5");
  EXPECT_TRUE(window->Analysis().Computed());
  // 1860 quotes in blocks of 5 make 372 blocks.
  EXPECT_EQ(window->Analysis().BlockCount(), 372);
  ExpectExportMatchesBatch(*window, {});

  // The arrows move the block size one by one; the field beside them follows.
  const QPoint rightArrow(BlockSizes(*window)->width() - 4, BlockSizes(*window)->height() / 2);
  // Four pixels in from the right edge, at half height, the click lands on the bar's right arrow
  // and takes the size from 5 to 6.
  QTest::mouseClick(BlockSizes(*window), Qt::LeftButton, {}, rightArrow);
  EXPECT_EQ(Control<QLineEdit>(*window, "blockSizeField")->text(), "6");
  EXPECT_EQ(window->Analysis().BlockSize(), 6);
  ExpectExportMatchesBatch(*window, {"--block", "6"});
  // Both ends of the bar, the largest size first, so that the window also has to go from few long
  // blocks (1860 / 20 = 93) to many short ones (1860 / 3 = 620).
  for (int blockSize : {20, 3}) {
    BlockSizes(*window)->setValue(blockSize);
    EXPECT_EQ(Control<QLineEdit>(*window, "blockSizeField")->text(), QString::number(blockSize));
    ExpectExportMatchesBatch(*window, {"--block", std::to_string(blockSize)});
  }
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(VolatilityWindowTest, ASeriesWithoutVarianceShowsTheMessageAndExportsNothing) {
  std::vector<double> quotes;
  // Twenty quotes repeating 100, 101, 102: they vary within a block, so only the number of blocks
  // can leave the volatilities without a variance.
  for (int i = 0; i < 20; ++i) quotes.push_back(100 + (i % 3));
  // Replaces dax.txt before the window is opened, so the window starts on the short series. Its
  // opening size of 5 gives 4 blocks, which is enough.
  ASSERT_TRUE(session.main.LoadDataSet(
      1, WriteDataFile(session.folder.path().string(), "twenty.txt", "twenty", quotes)));
  std::unique_ptr<VolatilityWindow> window(OpenWith<VolatilityWindow>(testing::Control<QAction>(session.main, "volatilityAction")));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Chart().Insufficient);
  // All 20 quotes fall into one block, and a single volatility has no variance.
  BlockSizes(*window)->setValue(20);
  EXPECT_EQ(window->Analysis().BlockCount(), 1);
  EXPECT_TRUE(window->Chart().Insufficient);
  EXPECT_EQ(window->Chart().Message, "Unfortunately, insufficient lenght of data...");
  QTest::mouseClick(Control<QPushButton>(*window, "saveChartButton"), Qt::LeftButton);
  // The save button was clicked just above, so this shows that the click wrote nothing into the
  // session's folder.
  EXPECT_FALSE(std::filesystem::exists(session.Path("fine_coarse_volatilities.prn")));
  // The shortage is reported in the chart alone, not through the error dialog.
  EXPECT_TRUE(errors.Messages().empty());
  // Smaller blocks give the volatilities a variance again.
  BlockSizes(*window)->setValue(4);
  // 20 quotes in blocks of 4 make 5 blocks, and the message state must clear without reopening the
  // window.
  EXPECT_FALSE(window->Chart().Insufficient);
}

TEST_F(VolatilityWindowTest, KeepsItsDataWhenDataSet1IsReloaded) {
  std::unique_ptr<VolatilityWindow> window(OpenWith<VolatilityWindow>(testing::Control<QPushButton>(session.main, "volatilityButton")));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(session.Load(1, "cac.txt"));
  // Moving off the opening size of 5 forces a new calculation after the reload, which must still
  // run on the dax.txt quotes.
  BlockSizes(*window)->setValue(10);
  ExpectExportMatchesBatch(*window, {"--block", "10"});
}

}  // namespace
}  // namespace krv::testing
