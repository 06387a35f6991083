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

class VolatilityWindowTest : public ::testing::Test {
 protected:
  // The window's "fine_coarse_volatilities.prn" equals korvane-batch volatility's with `options`.
  void ExpectExportMatchesBatch(VolatilityWindow& window, std::vector<std::string> options) {
    std::vector<std::string> words{"volatility", session.Path("dax.txt")};
    words.insert(words.end(), options.begin(), options.end());
    const BatchRun run = session.Batch(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
    const std::string exported = session.Exported("fine_coarse_volatilities.prn");
    EXPECT_FALSE(exported.empty());
    EXPECT_EQ(exported, session.BatchExported("fine_coarse_volatilities.prn"));
  }

  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

TEST_F(VolatilityWindowTest, OpensComputedAndRecomputesForEveryBlockSize) {
  std::unique_ptr<VolatilityWindow> window(OpenWith<VolatilityWindow>(testing::Control<QPushButton>(session.main, "volatilityButton")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Fine & coarse volatility");
  EXPECT_EQ(window->Label4()->text(), testing::Control<QLineEdit>(session.main, "dataSet1TitleField")->text());
  EXPECT_EQ(window->ScrollBar1->minimum(), 3);
  EXPECT_EQ(window->ScrollBar1->maximum(), 20);
  EXPECT_EQ(window->ScrollBar1->value(), 5);
  EXPECT_EQ(window->Edit1->text(), "5");
  EXPECT_TRUE(window->Analysis().Computed());
  EXPECT_EQ(window->Analysis().BlockCount(), 372);
  ExpectExportMatchesBatch(*window, {});

  // The arrows move the block size one by one; Edit1 follows.
  const QPoint rightArrow(window->ScrollBar1->width() - 4, window->ScrollBar1->height() / 2);
  QTest::mouseClick(window->ScrollBar1, Qt::LeftButton, {}, rightArrow);
  EXPECT_EQ(window->Edit1->text(), "6");
  EXPECT_EQ(window->Analysis().BlockSize(), 6);
  ExpectExportMatchesBatch(*window, {"--block", "6"});
  for (int blockSize : {20, 3}) {
    window->ScrollBar1->setValue(blockSize);
    EXPECT_EQ(window->Edit1->text(), QString::number(blockSize));
    ExpectExportMatchesBatch(*window, {"--block", std::to_string(blockSize)});
  }
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(VolatilityWindowTest, ASeriesWithoutVarianceShowsTheMessageAndExportsNothing) {
  std::vector<double> quotes;
  for (int i = 0; i < 20; ++i) quotes.push_back(100 + (i % 3));
  ASSERT_TRUE(session.main.LoadDataSet(
      1, WriteDataFile(session.folder.path().string(), "twenty.txt", "twenty", quotes)));
  std::unique_ptr<VolatilityWindow> window(OpenWith<VolatilityWindow>(testing::Control<QAction>(session.main, "volatilityAction")));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Chart().Insufficient);
  window->ScrollBar1->setValue(20);
  EXPECT_EQ(window->Analysis().BlockCount(), 1);
  EXPECT_TRUE(window->Chart().Insufficient);
  EXPECT_EQ(window->Chart().Message, "Unfortunately, insufficient lenght of data...");
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(session.Path("fine_coarse_volatilities.prn")));
  EXPECT_TRUE(errors.Messages().empty());
  // Smaller blocks give the volatilities a variance again.
  window->ScrollBar1->setValue(4);
  EXPECT_FALSE(window->Chart().Insufficient);
}

TEST_F(VolatilityWindowTest, KeepsItsDataWhenDataSet1IsReloaded) {
  std::unique_ptr<VolatilityWindow> window(OpenWith<VolatilityWindow>(testing::Control<QPushButton>(session.main, "volatilityButton")));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(session.Load(1, "cac.txt"));
  window->ScrollBar1->setValue(10);
  ExpectExportMatchesBatch(*window, {"--block", "10"});
}

}  // namespace
}  // namespace krv::testing
