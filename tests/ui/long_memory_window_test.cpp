/*
 * Opens the long memory window on a loaded data file and compares its table, chart export and
 * messages with the batch program and the core functions. A computation goes on after the click or
 * value change that started it, so the tests wait for its end before they read the table. Where a
 * kept result or a running computation is the point, they check at once instead.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <sstream>

#include "analysis_window_support.h"
#include "chart/long_memory_chart_data.h"
#include "core/data/data_file.h"
#include "core/number_format.h"
#include "ui/analysis_controls.h"
#include "ui/interpretation_group.h"
#include "ui/long_memory_window.h"

namespace krv::testing {
namespace {

// Runs the event loop until the window's computation has ended.
void WaitForResult(LongMemoryWindow& window) {
  // Computing() decides when to stop, not the signal: if another computation is running after a
  // wake-up, the wait starts over with a new event loop.
  while (window.Computing()) {
    QEventLoop loop;
    QObject::connect(&window, &LongMemoryWindow::Finished, &loop, &QEventLoop::quit);
    // Wakes the loop after five seconds for another look at Computing(); it does not limit the
    // total wait.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // Asked again after connecting, so that the loop is not entered for a computation that has
    // already ended.
    if (window.Computing()) loop.exec();
  }
}

class LongMemoryWindowTest : public ::testing::Test {
 protected:
  // Returns null if no window opened, which the tests check first. Otherwise the opening
  // computation is over on return.
  std::unique_ptr<LongMemoryWindow> Open() {
    std::unique_ptr<LongMemoryWindow> window(OpenWith<LongMemoryWindow>(
        Control<QAction>(session.main, "longMemoryAction")));
    if (window) WaitForResult(*window);
    return window;
  }

  // Declared before the session, so it is in place while the session is set up and is destroyed
  // after it.
  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

// The table holds korvane-batch longmemory's figures for every interpretation, and the export
// is the core's for the chart shown.
TEST_F(LongMemoryWindowTest, ShowsTheBatchTableForEachInterpretation) {
  std::unique_ptr<LongMemoryWindow> window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Long memory");
  auto* group = Control<InterpretationGroup>(*window, "interpretationGroup");
  EXPECT_FALSE(group->Item(Interpretation::Quote)->isEnabled());
  for (const auto& [interpretation, word] :
       {std::pair{Interpretation::Return, "return"}, std::pair{Interpretation::AbsoluteReturn, "absolute"}}) {
    SCOPED_TRACE(word);
    group->Item(interpretation)->click();
    WaitForResult(*window);
    ASSERT_TRUE(window->Table().has_value()) << window->Message();
    // The batch run gets the window's own seed, as figures that depend on random numbers could not
    // be compared otherwise.
    const BatchRun plain = RunBatchWords({"longmemory", session.Path("dax.txt"), "--interp", word,
                                          "--seed", std::to_string(window->Seed())});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    std::istringstream lines(plain.out);
    const auto& rows = window->Table()->Rows;
    auto* table = Control<QTableWidget>(*window, "resultTable");
    ASSERT_EQ(table->rowCount(), static_cast<int>(rows.size()));
    for (const LongMemoryRow& row : rows) {
      std::string key, h, lo, hi, statistic, p;
      // Words are read in column order; h, lo and hi are not compared but must be read to reach
      // the statistic.
      lines >> key >> h >> lo >> hi >> statistic >> p;
      EXPECT_EQ(key, LongMemoryMethodKey(row.Method));
      EXPECT_EQ(statistic, FormatGeneral(row.Statistic));
      EXPECT_EQ(p, FormatGeneral(row.PValue));
      // A line has a seventh word only if the row has a D. Reading it regardless would swallow the
      // key of the next line and shift the rest.
      if (row.D) {
        std::string d;
        lines >> d;
        EXPECT_EQ(d, FormatGeneral(*row.D));
      }
    }
    for (int r = 0; r < table->rowCount(); ++r)
      EXPECT_EQ(table->item(r, 6)->text().toStdString(), LongMemoryVerdictText(rows[r].Verdict));
  }
  // The number serves both as the button's index in the group and as the chart kind, so the two
  // orders must agree. The table is still that of the absolute returns, chosen last.
  for (int kind : {0, 1}) {
    Control<RadioGroup>(*window, "chartGroup")->Item(kind)->click();
    QTest::mouseClick(Control<QPushButton>(*window, "saveChartButton"), Qt::LeftButton);
    EXPECT_EQ(session.Exported("long_memory.prn"),
              RenderExport(BuildLongMemoryExport(*window->Table(),
                                                 static_cast<LongMemoryChartKind>(kind))));
  }
  EXPECT_TRUE(errors.Messages().empty());
}

// A change of the bandwidth while a computation runs ends with the table of the last setting,
// and an interpretation computed before comes back kept, without a computation.
TEST_F(LongMemoryWindowTest, EndsWithTheLastSettingAndKeepsResults) {
  std::unique_ptr<LongMemoryWindow> window = Open();
  ASSERT_NE(window, nullptr);
  auto* bandwidth = Control<QDoubleSpinBox>(*window, "bandwidthBox");
  // No wait between the two changes, so the second can arrive while the first is still being
  // computed.
  bandwidth->setValue(0.5);
  bandwidth->setValue(0.8);
  WaitForResult(*window);
  ASSERT_TRUE(window->Table().has_value());
  const int n = window->Table()->Length;
  EXPECT_EQ(window->Table()->LocalWhittle.Bandwidth, SpectralBandwidth(n, 0.8));
  bandwidth->setValue(0.65);
  WaitForResult(*window);
  EXPECT_EQ(window->Table()->LocalWhittle.Bandwidth, SpectralBandwidth(n, 0.65));
  bandwidth->setValue(0.8);
  // Checked right after the change, without a wait: 0.8 was computed before, so its table must be
  // back at once.
  EXPECT_FALSE(window->Computing());
  EXPECT_EQ(window->Table()->LocalWhittle.Bandwidth, SpectralBandwidth(n, 0.8));
}

// A window closed and destroyed while it computes waits for its computation and shows nothing
// afterwards; a data set too short for the table shows the core's message in the chart.
TEST_F(LongMemoryWindowTest, ClosesMidWorkAndShowsWhyItCannotCompute) {
  {
    LongMemoryWindow window;
    std::vector<double> quotes{100};
    // Builds 49999 quotes without random numbers. The remainder runs from 0 to 12, so each step
    // lies between -1% and +1%: for i = 1 it is 2, which gives 0.01 * (2 - 6) / 6, about -0.67%,
    // and the quote goes from 100 to about 99.33.
    for (int i = 0; i < 49998; ++i) quotes.push_back(quotes.back() * (1 + 0.01 * ((i * 7919) % 13 - 6) / 6.0));
    window.SetupData(quotes);
    EXPECT_TRUE(window.Computing());
    // No wait follows: the block ends here and the window is destroyed right after the click.
    Control<QPushButton>(window, "stopButton")->click();
  }
  LongMemoryWindow shortWindow;
  // 100 quotes are already fewer than the 128 values needed, so no table can result and the
  // message takes its place.
  shortWindow.SetupData(std::vector<double>(100, 5.0));
  WaitForResult(shortWindow);
  EXPECT_FALSE(shortWindow.Table().has_value());
  EXPECT_EQ(shortWindow.Message(), "Long memory needs a series of at least 128 values.");
}

}  // namespace
}  // namespace krv::testing
