#include <gtest/gtest.h>

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <sstream>

#include "analysis_window_support.h"
#include "chart/rs_painter.h"
#include "core/analysis/rs_analysis.h"
#include "core/analysis/rs_hurst_test.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/rs_analysis_window.h"

namespace krv::testing {
namespace {

// The pixels of the log plot's main line colour in the window's chart.
int MainLinePixels(const RsAnalysisWindow& window) {
  const QImage image = window.ChartArea()->RenderImage();
  const QRgb main = qRgb(0, 64, 128);
  int count = 0;
  // Only exact matches count, so pixels blended at a line's edge are left out; the number serves
  // to tell no line from some line, not to measure it.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == main;
  return count;
}

// The segment table as korvane-batch rs prints it: flag ("-" for none), range and the three
// numbers, one line per segment.
std::string GridAsBatchLines(const QTableWidget& grid) {
  // Call this only after Calculate: before it the rows below the heading have no items, and item()
  // would return null.
  std::string lines;
  for (int row = 1; row < grid.rowCount(); ++row) {
    const std::string flag = grid.item(row, 0)->text().toStdString();
    // A row with an empty flag and cells a, b, c, d becomes "-  a  b  c  d", with two spaces
    // before each cell as in the batch output.
    lines += (flag.empty() ? "-" : flag);
    for (int column = 1; column < 5; ++column)
      lines += "  " + grid.item(row, column)->text().toStdString();
    lines += "\n";
  }
  return lines;
}

// The segment lines of korvane-batch rs's output (after its three heading lines).
std::string BatchSegmentLines(const std::string& out) {
  std::istringstream in(out);
  std::string line, lines;
  // Output of three lines or fewer gives an empty string. getline strips each line's end and it is
  // put back below, so the result matches GridAsBatchLines character for character.
  for (int skipped = 0; std::getline(in, line);) {
    if (skipped < 3) {
      ++skipped;
      continue;
    }
    lines += line + "\n";
  }
  return lines;
}

// The window's controls, found by their names.
QPushButton* Button(const RsAnalysisWindow& window, const char* name) {
  return Control<QPushButton>(window, name);
}
QTableWidget& HurstTable(const RsAnalysisWindow& window) {
  return *Control<QTableWidget>(window, "hurstTable");
}
UpDown& MoveUpDown(const RsAnalysisWindow& window) {
  return *Control<UpDown>(window, "moveBreakpointUpDown");
}

class RsAnalysisWindowTest : public ::testing::Test {
 protected:
  // Runs korvane-batch rs on the data file with the extra words and returns its stdout; its
  // exports go to the "batch" folder.
  std::string RunBatch(std::vector<std::string> extra) {
    // The window exports files with the same names, so the batch files need a folder of their own
    // or one set would overwrite the other.
    const std::string out = session.Path("batch");
    // An existing folder is no error, so a test may run the batch program several times; later
    // runs reuse the folder.
    std::filesystem::create_directories(out);
    std::vector<std::string> words{"rs", session.Path("dax.txt"), "--out", out};
    words.insert(words.end(), extra.begin(), extra.end());
    const BatchRun run = RunBatchWords(words);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }

  // The window's two exports equal korvane-batch's for the same settings.
  void ExpectExportsMatchBatch(RsAnalysisWindow& window, std::vector<std::string> extra) {
    RunBatch(std::move(extra));
    // One press writes both files, so it stands outside the loop that reads them.
    Button(window, "saveChartButton")->click();
    for (const char* name : {"rs.prn", "h_plot.prn"}) {
      SCOPED_TRACE(name);
      const std::string exported = session.Exported(name);
      EXPECT_FALSE(exported.empty());
      EXPECT_EQ(exported, ReadFileText(session.Path("batch") + "/" + name));
    }
  }

  // Constructed before the session and destroyed after it, since members are built in order of
  // declaration.
  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

TEST_F(RsAnalysisWindowTest, OpensWithTheDataSetAndComputesNothingBeforeCalculate) {
  std::unique_ptr<RsAnalysisWindow> window(OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "RS analysis");
  EXPECT_EQ(window->SourceTitleLabel()->text(), testing::Control<QLineEdit>(session.main, "dataSet1TitleField")->text());
  EXPECT_EQ(Control<QLineEdit>(*window, "lengthField")->text(), "1860");
  EXPECT_EQ(Control<QLineEdit>(*window, "optimalLengthField")->text(), "1848");
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->minimum(), 30);
  // 924 is half the optimal length of 1848; log10(924) is about 2.9657, so 296.57 is cut to 296.
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->maximum(), 296);  // floor(100 log10(924))
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->value(), 46);
  // The bar counts hundredths: position 46 is a step of 0.46, and position 100 set below is a step
  // of 1.
  EXPECT_DOUBLE_EQ(window->GridStep(), 0.46);

  // "+", "-", Move, the chart modes and "Grid x" change no result before "Calculate".
  Button(*window, "addBreakpointButton")->click();
  Button(*window, "removeBreakpointButton")->click();
  MoveUpDown(*window).RaiseButton()->click();
  Control<QRadioButton>(*window, "vAnalysisButton")->click();
  Control<QScrollBar>(*window, "gridScrollBar")->setValue(100);
  EXPECT_FALSE(window->Analysis().Results().Calculated);
  EXPECT_EQ(window->Analysis().Points().size(), 1u);
  // The blank table has 20 rows, which Calculate replaces with the heading and the real segments.
  EXPECT_EQ(HurstTable(*window).rowCount(), 20);
  EXPECT_EQ(HurstTable(*window).item(0, 1)->text(), "n");
  EXPECT_EQ(HurstTable(*window).item(0, 4)->text(), "Difference");
  // The cells below the heading hold no item at all, not an item with empty text.
  EXPECT_EQ(HurstTable(*window).item(1, 1), nullptr);
  EXPECT_TRUE(Control<QLineEdit>(*window, "sqrtInverseLengthField")->text().isEmpty());
  EXPECT_EQ(MainLinePixels(*window), 0);
  // Mode and grid step are settings, so they do follow their controls although no result exists
  // yet.
  EXPECT_EQ(window->ChartMode(), RsChartMode::VAnalysis);
  EXPECT_DOUBLE_EQ(window->GridStep(), 1.0);
  // Nothing is exported before "Calculate".
  Button(*window, "saveChartButton")->click();
  EXPECT_FALSE(std::filesystem::exists(session.Path("rs.prn")));
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(RsAnalysisWindowTest, TheLengthCaptionsFitInsideTheSourceDataFrame) {
  std::unique_ptr<RsAnalysisWindow> window(
      OpenWith<RsAnalysisWindow>(Control<QPushButton>(session.main, "rsAnalysisButton")));
  ASSERT_NE(window, nullptr);
  // geometry() is relative to a widget's parent, so the comparisons below hold only while the
  // frame, captions and fields share one parent.
  const QRect frame = Control<QGroupBox>(*window, "sourceDataBox")->geometry();
  // The captions are found by their text: nothing else needs them.
  auto findCaption = [&](const char* text) {
    // The text must match exactly, including the space that ends the second caption.
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->text() == text) return label;
    ADD_FAILURE() << "no caption " << text;
    // The cast gives this return the same type as the one in the loop; a plain nullptr would break
    // the deduction of the lambda's return type.
    return static_cast<QLabel*>(nullptr);
  };
  const std::pair<QLabel*, QLineEdit*> rows[] = {
      {findCaption("length of set ="), Control<QLineEdit>(*window, "lengthField")},
      {findCaption("optimal length of set = "), Control<QLineEdit>(*window, "optimalLengthField")}};
  for (const auto& [caption, field] : rows) {
    SCOPED_TRACE(caption->text().toStdString());
    // Clear of the frame's line on the left, whole, and ending before its field.
    EXPECT_GE(caption->x(), frame.left() + 4);
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width());
    // QRect::right() is left + width - 1: a caption at x = 10 that is 90 wide ends at 99.
    EXPECT_LE(caption->geometry().right(), field->x());
    EXPECT_LE(field->geometry().right(), frame.right() - 4);
  }
}

TEST_F(RsAnalysisWindowTest, CalculateFillsTheTableAndExportsAsTheBatchCommand) {
  std::unique_ptr<RsAnalysisWindow> window(OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton")));
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(Button(*window, "calculateButton"), Qt::LeftButton);
  const std::string batch = RunBatch({});
  // The heading plus a single segment, as there are no breakpoints yet.
  EXPECT_EQ(HurstTable(*window).rowCount(), 2);
  EXPECT_EQ(GridAsBatchLines(HurstTable(*window)), BatchSegmentLines(batch));
  // The line end belongs to the searched text, so a longer number in the output that merely begins
  // with the field's digits does not match.
  EXPECT_NE(batch.find("sqrt(1/N) = " + Control<QLineEdit>(*window, "sqrtInverseLengthField")->text().toStdString() + "\n"),
            std::string::npos);
  EXPECT_GT(MainLinePixels(*window), 0);
  ExpectExportsMatchBatch(*window, {});

  // The chart modes change the log plot's export as --mode does.
  QTest::mouseClick(Control<QRadioButton>(*window, "rsRatioButton"), Qt::LeftButton);
  ExpectExportsMatchBatch(*window, {"--mode", "2"});
  QTest::mouseClick(Control<QRadioButton>(*window, "vAnalysisButton"), Qt::LeftButton);
  ExpectExportsMatchBatch(*window, {"--mode", "3"});
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(RsAnalysisWindowTest, PointEditingRefitsAndMovesTheUpDownRange) {
  std::unique_ptr<RsAnalysisWindow> window(OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton")));
  ASSERT_NE(window, nullptr);
  Button(*window, "calculateButton")->click();
  // A copy, so the numbers stay fixed while the points are edited below.
  const std::vector<int> candidates = window->Analysis().Results().Candidates;
  // At least five candidates make the last index 4 or more, so c_3, used further down, is still an
  // inner point and not the end.
  ASSERT_GT(candidates.size(), 4u);
  const int last = static_cast<int>(candidates.size()) - 1;

  // With only the two end points "-" does nothing.
  QTest::mouseClick(Button(*window, "removeBreakpointButton"), Qt::LeftButton);
  EXPECT_EQ(HurstTable(*window).rowCount(), 2);

  // "+" inserts c_1; Move then ranges over the indices 1 .. M - 1.
  QTest::mouseClick(Button(*window, "addBreakpointButton"), Qt::LeftButton);
  // A breakpoint stays strictly between its neighbours, here the end points at indices 0 and last,
  // which leaves 1 to last - 1.
  EXPECT_EQ(MoveUpDown(*window).Minimum(), 1);
  EXPECT_EQ(MoveUpDown(*window).Maximum(), last - 1);
  EXPECT_EQ(MoveUpDown(*window).Position(), 1);
  // The batch option takes the candidate's value, while the up-down works with its index.
  std::string batch = RunBatch({"--breakpoints", std::to_string(candidates[1])});
  EXPECT_EQ(GridAsBatchLines(HurstTable(*window)), BatchSegmentLines(batch));

  // Move right twice and left once puts the breakpoint on c_2.
  QTest::mouseClick(MoveUpDown(*window).RaiseButton(), Qt::LeftButton);
  QTest::mouseClick(MoveUpDown(*window).RaiseButton(), Qt::LeftButton);
  QTest::mouseClick(MoveUpDown(*window).LowerButton(), Qt::LeftButton);
  EXPECT_EQ(MoveUpDown(*window).Position(), 2);
  batch = RunBatch({"--breakpoints", std::to_string(candidates[2])});
  EXPECT_EQ(GridAsBatchLines(HurstTable(*window)), BatchSegmentLines(batch));
  ExpectExportsMatchBatch(*window, {"--breakpoints", std::to_string(candidates[2])});

  // A second "+" adds c_3 after it; the up-down now starts there.
  QTest::mouseClick(Button(*window, "addBreakpointButton"), Qt::LeftButton);
  // Two breakpoints make three segments, plus the heading.
  EXPECT_EQ(HurstTable(*window).rowCount(), 4);
  // The left neighbour is now the breakpoint at index 2, so the new one can go no lower than 3.
  EXPECT_EQ(MoveUpDown(*window).Minimum(), 3);
  EXPECT_EQ(MoveUpDown(*window).Maximum(), last - 1);
  batch = RunBatch({"--breakpoints", std::to_string(candidates[2]) + "," +
                                         std::to_string(candidates[3])});
  EXPECT_EQ(GridAsBatchLines(HurstTable(*window)), BatchSegmentLines(batch));

  // "-" removes it: the up-down ranges between the neighbours of c_2 and sits on it.
  QTest::mouseClick(Button(*window, "removeBreakpointButton"), Qt::LeftButton);
  EXPECT_EQ(HurstTable(*window).rowCount(), 3);
  EXPECT_EQ(MoveUpDown(*window).Minimum(), 1);
  EXPECT_EQ(MoveUpDown(*window).Maximum(), last - 1);
  EXPECT_EQ(MoveUpDown(*window).Position(), 2);
  QTest::mouseClick(Button(*window, "removeBreakpointButton"), Qt::LeftButton);
  EXPECT_EQ(HurstTable(*window).rowCount(), 2);
  // With both breakpoints gone the fit must equal the first one, so editing leaves nothing behind.
  EXPECT_EQ(GridAsBatchLines(HurstTable(*window)), BatchSegmentLines(RunBatch({})));
}

TEST_F(RsAnalysisWindowTest, KeepsItsDataWhenDataSet1IsReloaded) {
  std::unique_ptr<RsAnalysisWindow> window(OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton")));
  ASSERT_NE(window, nullptr);
  // The batch program reads dax.txt itself, so this stays the expected result whatever the main
  // window loads next.
  const std::string dax = RunBatch({});
  ASSERT_TRUE(session.Load(1, "cac.txt"));
  Button(*window, "calculateButton")->click();
  EXPECT_EQ(GridAsBatchLines(HurstTable(*window)), BatchSegmentLines(dax));
  // The titles differ, which shows that the main window really moved to the other file and the
  // match above is no accident.
  EXPECT_NE(window->SourceTitleLabel()->text(), testing::Control<QLineEdit>(session.main, "dataSet1TitleField")->text());
}

TEST_F(RsAnalysisWindowTest, RefusesADataSetItCannotUseAndOpensNoWindow) {
  std::vector<double> quotes;
  // The quotes vary between 100 and 110 (100, 107, 103, 110, ...), so the refusal comes from
  // having just 30 of them and not from constant data.
  for (int i = 0; i < 30; ++i) quotes.push_back(100 + (i * 7) % 11);
  const QString path = WriteDataFile(session.folder.path().string(), "short.txt", "short", quotes);
  ASSERT_TRUE(session.main.LoadDataSet(1, path));
  EXPECT_EQ(OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton")), nullptr);
  // ASSERT, because the next line indexes the list and would read past its end if it were empty.
  ASSERT_EQ(errors.Messages().size(), 1u);
  EXPECT_EQ(errors.Messages()[0], rs_messages::kTooShort);

  // Constant quotes have constant returns: no positive R/S.
  const QString flat = WriteDataFile(session.folder.path().string(), "flat.txt", "flat",
                                     std::vector<double>(200, 5.0));
  ASSERT_TRUE(session.main.LoadDataSet(1, flat));
  EXPECT_EQ(OpenWith<RsAnalysisWindow>(testing::Control<QAction>(session.main, "rsAnalysisAction")), nullptr);
  // The log keeps the first message, so the new one is at index 1.
  ASSERT_EQ(errors.Messages().size(), 2u);
  EXPECT_EQ(errors.Messages()[1], rs_messages::kNoPositiveRs);
}

TEST_F(RsAnalysisWindowTest, ExportFailureIsReportedAndTheWindowStaysUsable) {
  std::unique_ptr<RsAnalysisWindow> window(OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton")));
  ASSERT_NE(window, nullptr);
  Button(*window, "calculateButton")->click();
  // A folder in the export file's place makes the write fail.
  std::filesystem::create_directory(session.Path("rs.prn"));
  Button(*window, "saveChartButton")->click();
  ASSERT_EQ(errors.Messages().size(), 1u);
  EXPECT_NE(errors.Messages()[0].find("rs.prn"), std::string::npos);
  // Adding a breakpoint needs the calculated results, so the third row shows that the failed
  // export left them intact.
  QTest::mouseClick(Button(*window, "addBreakpointButton"), Qt::LeftButton);
  EXPECT_EQ(HurstTable(*window).rowCount(), 3);
}

TEST_F(RsAnalysisWindowTest, ThePColumnFillsInTheBackgroundAfterEveryFit) {
  std::unique_ptr<RsAnalysisWindow> window(
      OpenWith<RsAnalysisWindow>(Control<QPushButton>(session.main, "rsAnalysisButton")));
  ASSERT_NE(window, nullptr);
  QTableWidget& grid = HurstTable(*window);
  EXPECT_EQ(grid.columnCount(), 6);
  EXPECT_EQ(grid.item(0, 5)->text(), "p");
  QSignalSpy shown(window.get(), &RsAnalysisWindow::SegmentPValuesShown);
  Button(*window, "calculateButton")->click();
  // The fit is shown at once; its p-values follow.
  EXPECT_EQ(grid.rowCount(), 2);
  ASSERT_TRUE(shown.count() > 0 || shown.wait(20000));

  // Three quick refits: only the last one's p-values are shown, and they are korvane-batch's
  // for the same breakpoints and seed.
  shown.clear();
  for (int i = 0; i < 2; ++i) QTest::mouseClick(Button(*window, "addBreakpointButton"), Qt::LeftButton);
  MoveUpDown(*window).RaiseButton()->click();
  EXPECT_TRUE(window->SegmentPValues().empty());
  for (int row = 1; row < grid.rowCount(); ++row) EXPECT_TRUE(grid.item(row, 5)->text().isEmpty());
  ASSERT_TRUE(shown.wait(20000));
  QTest::qWait(50);  // a superseded job's result, if any were sent, would arrive by now
  EXPECT_EQ(shown.count(), 1);
  const std::vector<int>& points = window->Analysis().Points();
  ASSERT_EQ(points.size(), 4u);
  const std::string out = RunBatch({"--breakpoints", std::to_string(points[1]) + "," +
                                                         std::to_string(points[2]),
                                    "--permutations", "199", "--seed",
                                    std::to_string(window->TestSeed())});
  std::string lines;
  for (int row = 1; row < grid.rowCount(); ++row) {
    const std::string flag = grid.item(row, 0)->text().toStdString();
    lines += flag.empty() ? "-" : flag;
    for (int column = 1; column < 6; ++column)
      lines += "  " + grid.item(row, column)->text().toStdString();
    lines += "\n";
  }
  // korvane-batch prints the segment lines after its line on the test.
  ASSERT_NE(out.find("p: "), std::string::npos);
  EXPECT_EQ(lines, out.substr(out.find('\n', out.find("p: ")) + 1));
  ASSERT_EQ(window->SegmentPValues().size(), 3u);

  // The exports and the flags stay those of the analysis without the test.
  ExpectExportsMatchBatch(*window, {"--breakpoints", std::to_string(points[1]) + "," +
                                                         std::to_string(points[2])});

  // Closing while a test runs stops it; nothing arrives at a deleted window.
  Button(*window, "removeBreakpointButton")->click();
  window.reset();
  QTest::qWait(50);
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(RsAnalysisWindowTest, TheSegmentTableCopiesAsTabSeparatedText) {
  std::unique_ptr<RsAnalysisWindow> window(OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton")));
  ASSERT_NE(window, nullptr);
  Button(*window, "calculateButton")->click();
  Button(*window, "addBreakpointButton")->click();
  QTableWidget& grid = HurstTable(*window);
  auto cell = [&](int row, int column) { return grid.item(row, column)->text(); };

  QSignalSpy tested(window.get(), &RsAnalysisWindow::SegmentPValuesShown);
  ASSERT_TRUE(tested.wait(20000));

  // Nothing selected: Ctrl+C copies the whole table.
  grid.clearSelection();
  QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
  const QString all = QGuiApplication::clipboard()->text();
  EXPECT_EQ(all.split('\n')[0], "\tn\tH empirical\tH theoretical\tDifference\tp");
  EXPECT_EQ(all.split('\n')[2], cell(2, 0) + "\t" + cell(2, 1) + "\t" + cell(2, 2) + "\t" +
                                    cell(2, 3) + "\t" + cell(2, 4) + "\t" + cell(2, 5));
  EXPECT_EQ(all.count('\n'), 3);

  // A selection: only its rectangle.
  grid.setRangeSelected(QTableWidgetSelectionRange(1, 2, 2, 3), true);
  QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            cell(1, 2) + "\t" + cell(1, 3) + "\n" + cell(2, 2) + "\t" + cell(2, 3) + "\n");

  // The context menu's "Copy all" ignores the selection.
  const QList<QAction*> actions = grid.actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[1]->text(), "Copy all");
  actions[1]->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), all);
}

}  // namespace
}  // namespace krv::testing
