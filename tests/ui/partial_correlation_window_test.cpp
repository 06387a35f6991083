#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "analysis_window_support.h"
#include "core/data_file.h"
#include "ui/analysis_controls.h"
#include "ui/interpretation_group.h"
#include "ui/partial_correlation_window.h"

namespace krv::testing {
namespace {

class PartialCorrelationWindowTest : public ::testing::Test {
 protected:
  // The window's "lagged_correlation.prn" equals korvane-batch correlation's on data set 1 with
  // `options`.
  void ExpectExportMatchesBatch(PartialCorrelationWindow& window, std::vector<std::string> options) {
    std::vector<std::string> words{"correlation", session.Path("dax.txt")};
    words.insert(words.end(), options.begin(), options.end());
    const BatchRun run = session.Batch(words);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "correlation = " + window.Edit1->text().toStdString() + "\n");
    QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
    const std::string exported = session.Exported("lagged_correlation.prn");
    EXPECT_FALSE(exported.empty());
    EXPECT_EQ(exported, session.BatchExported("lagged_correlation.prn"));
  }

  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

TEST_F(PartialCorrelationWindowTest, OpensWithBothDataSetsAndFollowsTheChoice) {
  ASSERT_TRUE(session.Load(2, "cac.txt"));
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Partial correlation");
  EXPECT_EQ(window->Label4->text(), testing::Control<QLineEdit>(session.main, "dataSet1TitleField")->text());
  EXPECT_EQ(window->Label9->text(), testing::Control<QLineEdit>(session.main, "dataSet2TitleField")->text());
  EXPECT_EQ(window->Analysis().DataInterpretation(), Interpretation::SquaredReturn);
  EXPECT_TRUE(window->Analysis().Computed());
  EXPECT_EQ(window->RadioGroup2->ItemIndex(), 0);
  EXPECT_EQ(window->Label1->text(), "Autocorrelation");
  EXPECT_EQ(window->Edit1->text(), "1");
  // Grid x 2 .. m at 100; Range 10 .. N1/2 at 10, so every lag is shown.
  EXPECT_EQ(window->ScrollBar1->minimum(), 2);
  EXPECT_EQ(window->ScrollBar1->maximum(), 1860);
  EXPECT_EQ(window->ScrollBar1->value(), 100);
  EXPECT_EQ(window->ScrollBar2->maximum(), 930);
  EXPECT_EQ(window->Settings().Range, 930);
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt")});

  ClickIndicator(window->RadioGroup2->Item(1));
  EXPECT_EQ(window->Analysis().Choice(), CorrelationChoice::TwoToOne);
  EXPECT_EQ(window->Label1->text(), "Lagged Correlation");
  EXPECT_EQ(window->Shape3->text(), window->Label4->text());
  EXPECT_EQ(window->Shape4->text(), window->Label9->text());
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "2-1"});

  ClickIndicator(window->RadioGroup1->Item(Interpretation::Return));
  window->ScrollBar2->setValue(500);
  EXPECT_EQ(window->Settings().Range, 440);
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "2-1",
                                     "--interp", "return", "--range", "440"});

  ClickIndicator(window->RadioGroup2->Item(3));
  EXPECT_EQ(window->Label1->text(), "Autocorrelation");
  EXPECT_EQ(window->Edit1->text(), "1");
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "2-2",
                                     "--interp", "return", "--range", "440"});

  // Display controls change only the drawing.
  ClickIndicator(window->RadioGroup4->Item(2));
  ClickIndicator(window->RadioGroup3->Item(1));
  window->ScrollBar3->setValue(70);
  window->ScrollBar1->setValue(50);
  const CorrelationSettings settings = window->Settings();
  EXPECT_EQ(settings.GraphType, GraphKind::PointsAndLine);
  EXPECT_EQ(settings.DotRadius, 2);
  EXPECT_EQ(settings.SmoothingPosition, 70);
  EXPECT_EQ(window->Chart().XGridStep, 50);
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "2-2",
                                     "--interp", "return", "--range", "440"});
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(PartialCorrelationWindowTest, WithoutDataSet2OnlyOneToOneCanBeChosen) {
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QAction>(session.main, "partialCorrelationAction")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Label9->text(), " ");
  EXPECT_FALSE(window->Analysis().HasSecond());
  for (int choice : {1, 2, 3}) {
    ClickIndicator(window->RadioGroup2->Item(choice));
    EXPECT_EQ(window->RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(window->Analysis().Choice(), CorrelationChoice::OneToOne);
    EXPECT_EQ(window->Label1->text(), "Autocorrelation");
  }
  ExpectExportMatchesBatch(*window, {});
}

TEST_F(PartialCorrelationWindowTest, CrossPassesUseTheFirstN1ValuesOfALongerDataSet2) {
  ASSERT_TRUE(session.Load(2, "cac.txt"));
  std::unique_ptr<PartialCorrelationWindow> common(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(common, nullptr);
  // Data set 2 with 100 more quotes after the same 1860.
  std::vector<double> longer = session.main.LoadedDataSet(2).Values;
  for (int i = 0; i < 100; ++i) longer.push_back(2000 + (i % 7) * 13.5);
  ASSERT_TRUE(session.main.LoadDataSet(
      2, WriteDataFile(session.folder.path().string(), "longer.txt", "longer", longer)));
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Analysis().N2(), 1960);
  EXPECT_EQ(window->Analysis().CommonLength(), 1860);
  for (int choice : {1, 2}) {
    ClickIndicator(common->RadioGroup2->Item(choice));
    ClickIndicator(window->RadioGroup2->Item(choice));
    EXPECT_EQ(window->Chart().Band, common->Chart().Band);
    QTest::mouseClick(common->BitBtn2, Qt::LeftButton);
    const std::string expected = session.Exported("lagged_correlation.prn");
    QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(session.Exported("lagged_correlation.prn"), expected);
  }
  ExpectExportMatchesBatch(*window, {"--with", session.Path("longer.txt"), "--between", "1-2"});
}

TEST_F(PartialCorrelationWindowTest, KeepsItsDataWhenDataSet1IsReloaded) {
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(session.Load(1, "cac.txt"));
  ClickIndicator(window->RadioGroup1->Item(Interpretation::AbsoluteReturn));
  ExpectExportMatchesBatch(*window, {"--interp", "absolute"});
}

}  // namespace
}  // namespace krv::testing
