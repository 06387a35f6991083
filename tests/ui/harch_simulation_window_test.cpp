/*
 * Drives a HARCH window through clicks and typed text, then checks its table, its simulated
 * series, its saved file and the random stream. Each test opens its own window and finds the
 * controls by object name, so no table state passes from one test to the next. The random stream
 * does outlive a window: a test that compares its state reads or sets that state next to the click
 * it measures. Cell edits count once the cell is left, which is why the table is read back only
 * after that.
 */
#include "ui/harch_simulation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "batch/batch_runner.h"
#include "core/random_stream.h"
#include "core/models/simulation/simulation_params.h"
#include "ui/progress_dialog.h"
#include "simulation_window_test_support.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::ReadFileText;
using testing::TempDir;

// The caller owns the window, so a test can destroy it early by resetting the pointer.
std::unique_ptr<HarchSimulationWindow> OpenWindow() { return testing::OpenActiveWindow<HarchSimulationWindow>(); }

// The window's controls, found by their object names.
struct HarchControls : testing::SimulationControls {
  // The pointers are borrowed from the window and dangle once it is destroyed, so the window has
  // to be declared before this struct and outlive its use.
  explicit HarchControls(const HarchSimulationWindow& window)
      : SimulationControls(window),
        c0(testing::Control<QLineEdit>(window, "c0Field")),
        ranges(testing::Control<QTableWidget>(window, "rangeGrid")),
        modelSize(testing::Control<QScrollBar>(window, "modelSizeScrollBar")),
        modelSizeField(testing::Control<QLineEdit>(window, "modelSizeField")) {}

  QLineEdit* c0;
  // Column 0 is a range's "from", column 1 its "to" and column 2 its weight; the tests address
  // cells by these indexes.
  QTableWidget* ranges;
  QScrollBar* modelSize;
  QLineEdit* modelSizeField;
};

// The table as "from-to:c" per row.
std::vector<std::string> Table(const QTableWidget* grid) {
  std::vector<std::string> rows;
  for (int row = 0; row < grid->rowCount(); ++row) {
    // Needs an item in all three cells, since item() returns null for an empty one. The shown text
    // is compared, not a number: a row with 1, 10 and 0.05 gives "1-10:0.05".
    rows.push_back((grid->item(row, 0)->text() + "-" + grid->item(row, 1)->text() + ":" +
                    grid->item(row, 2)->text())
                       .toStdString());
  }
  return rows;
}

using testing::TypeIntoCell;

TEST(HarchSimulationWindow, OpensWithOneLagRangesAndGeneratesConstantVariance) {
  const auto window = OpenWindow();
  const HarchControls ui(*window);
  EXPECT_EQ(window->windowTitle(), "HARCH simulation");
  EXPECT_EQ(Table(ui.ranges),
            (std::vector<std::string>{"1-1:0", "2-2:0", "3-3:0", "4-4:0"}));
  EXPECT_EQ(ui.c0->text(), "0.0001");
  EXPECT_EQ(ui.modelSizeField->text(), "4");
  // There is nothing to save before the first generation; the same button is checked again after
  // it.
  EXPECT_FALSE(ui.save->isEnabled());

  ui.sampleLength->setValue(200);
  // The progress dialog is up while the generation runs (it lets events through as it draws).
  QStringList messages;
  // Queued before the click because the click returns only when the generation is over. The zero
  // timer then fires the first time the generation lets events through, while the dialog is still
  // up.
  QTimer::singleShot(0, window.get(), [&messages] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<ProgressDialog*>(widget); dialog && dialog->isVisible()) {
        messages << dialog->Message();
      }
    }
  });
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  EXPECT_EQ(messages, QStringList{QStringLiteral("HARCH is calculating...")});
  ASSERT_TRUE(ui.save->isEnabled());
  // With all weights 0 only c0 is left in the variance. The comparison is exact, so the expected
  // value goes through double first: 0.0001L could differ in its last digits where long double is
  // wider.
  for (int k = 1; k <= 200; ++k) ASSERT_EQ(window->Series().Variance[k], static_cast<long double>(0.0001)) << k;
  TempDir folder;
  testing::FileAnswer answer(QString::fromStdString(folder.file("harch.txt")));
  QTest::mouseClick(ui.save, Qt::LeftButton);
  // Ten characters are the eight of the title plus carriage return and line feed, so the line
  // ending is checked too.
  EXPECT_EQ(ReadFileText(folder.file("harch.txt")).substr(0, 10), "HARCH(4)\r\n");
}

TEST(HarchSimulationWindow, LeavingACellKeepsTheRangesContiguous) {
  struct Case {
    const char* name;
    int row, column;
    const char* typed;
    std::vector<std::string> table;
  };
  // Example: a "to" of 10 in row 0 makes the next "from" 10 + 1 = 11. Its old "to" of 2 lies below
  // that and is raised to 11, and the rows after it follow with 12-12 and 13-13. The 7.5 sits in
  // the last row, so no later range has to start after it.
  const Case cases[] = {
      {"first from returns to 1", 0, 0, "5", {"1-1:0", "2-2:0", "3-3:0", "4-4:0"}},
      {"a longer first range shifts the rest", 0, 1, "10",
       {"1-10:0", "11-11:0", "12-12:0", "13-13:0"}},
      {"a weight becomes its absolute value", 2, 2, "-0.2", {"1-1:0", "2-2:0", "3-3:0.2", "4-4:0"}},
      {"letters read as 0", 1, 2, "abc", {"1-1:0", "2-2:0", "3-3:0", "4-4:0"}},
      {"a decimal comma is the decimal mark", 0, 2, "0,05",
       {"1-1:0.05", "2-2:0", "3-3:0", "4-4:0"}},
      {"a to below its from is raised", 2, 1, "-1", {"1-1:0", "2-2:0", "3-3:0", "4-4:0"}},
      {"a fraction is kept", 3, 1, "7.5", {"1-1:0", "2-2:0", "3-3:0", "4-7.5:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window per case, so that each expected table starts from the opening ranges and not
    // from the previous edit.
    const auto window = OpenWindow();
  const HarchControls ui(*window);
    TypeIntoCell(ui.ranges, c.row, c.column, QString::fromLatin1(c.typed));
    EXPECT_EQ(Table(ui.ranges), c.table);
  }
}

// Every column lies wholly inside the grid's viewport and the grid is not scrolled sideways.
void ExpectColumnsFit(const QTableWidget* grid) {
  EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
  const QHeaderView* header = grid->horizontalHeader();
  for (int column = 0; column < grid->columnCount(); ++column) {
    SCOPED_TRACE(column);
    // The position is relative to the viewport, so a column scrolled off to the left shows up as a
    // negative value.
    EXPECT_GE(header->sectionViewportPosition(column), 0);
    EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
              grid->viewport()->width());
  }
}

TEST(HarchSimulationWindow, ClickingAndTypingInCellsNeverScrollsTheGridSideways) {
  const auto window = OpenWindow();
  const HarchControls ui(*window);
  QTableWidget* grid = ui.ranges;
  ExpectColumnsFit(grid);
  // visualRect gives viewport coordinates, so the clicks go to the viewport and not to the grid
  // itself. The position is worked out at each call and would follow a scroll.
  const auto cellCentre = [grid](int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
  };
  // Choose a c(i) cell, type a weight into it and choose a "from" cell: each a click.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, 2));
  ExpectColumnsFit(grid);
  QTest::keyClick(grid, Qt::Key_0);  // a key opens the cell's editor and goes into it
  // The open editor has the focus. The check that it belongs to the grid keeps the next keys from
  // going to some other widget; with the first 0 they make "0.25".
  QWidget* editor = QApplication::focusWidget();
  ASSERT_TRUE(editor != nullptr && grid->isAncestorOf(editor));
  QTest::keyClicks(editor, QStringLiteral(".25"));
  ExpectColumnsFit(grid);
  // Clicking another cell takes the focus from the editor, which commits the 0.25 to row 2.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
  QCoreApplication::processEvents();
  ExpectColumnsFit(grid);
  EXPECT_EQ(Table(grid), (std::vector<std::string>{"1-1:0", "2-2:0", "3-3:0.25", "4-4:0"}));
  // The widest value a range may hold is drawn whole in its column.
  TypeIntoCell(grid, 3, 1, QStringLiteral("20000"));
  ExpectColumnsFit(grid);
  // Measured in the grid's own font, as the width needed depends on it.
  const QFontMetrics metrics(grid->font());
  EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("20000")),
            grid->horizontalHeader()->sectionSize(1) - 4);
}

TEST(HarchSimulationWindow, ModelSizeAddsAndDropsRows) {
  const auto window = OpenWindow();
  const HarchControls ui(*window);
  // The nonzero weight marks this row: a resize that rebuilt the table from its defaults would
  // lose it.
  TypeIntoCell(ui.ranges, 1, 2, QStringLiteral("0.1"));
  // New rows go on from the last "to" with weight 0: after 4-4 come 5-5 and 6-6.
  ui.modelSize->setValue(6);
  EXPECT_EQ(ui.modelSizeField->text(), "6");
  EXPECT_EQ(Table(ui.ranges),
            (std::vector<std::string>{"1-1:0", "2-2:0.1", "3-3:0", "4-4:0", "5-5:0", "6-6:0"}));
  // Shrinking takes rows off the end, so the marked row stays.
  ui.modelSize->setValue(3);
  EXPECT_EQ(Table(ui.ranges), (std::vector<std::string>{"1-1:0", "2-2:0.1", "3-3:0"}));
  ui.sampleLength->setValue(50);
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  ui.modelSize->setValue(5);  // after the generation: the title keeps its L
  TempDir folder;
  testing::FileAnswer answer(QString::fromStdString(folder.file("harch.txt")));
  QTest::mouseClick(ui.save, Qt::LeftButton);
  EXPECT_EQ(ReadFileText(folder.file("harch.txt")).substr(0, 10), "HARCH(3)\r\n");
}

TEST(HarchSimulationWindow, RangeEndsAboveTheLargestLagAreRefused) {
  const auto window = OpenWindow();
  const HarchControls ui(*window);
  ui.sampleLength->setValue(50);
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  ASSERT_TRUE(window->Series().Generated);
  // Positions 0 to 50, thus 51 values: the end of the range is exclusive.
  const std::vector<long double> before(window->Series().X.begin(),
                                        window->Series().X.begin() + 51);
  // One above the largest accepted lag; 20000 itself is accepted further down.
  TypeIntoCell(ui.ranges, 3, 1, QStringLiteral("20001"));
  testing::ErrorLog errors;
  // Read after the typing and just before the click, so that only the refused generation could
  // move it.
  const std::uint64_t state = ProgramRandomStream().State();
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  ASSERT_EQ(errors.Messages(), std::vector<std::string>{kHarchLagLimitMessage});
  EXPECT_EQ(ProgramRandomStream().State(), state);  // nothing simulated, no progress drawn
  EXPECT_EQ(std::vector<long double>(window->Series().X.begin(),
                                     window->Series().X.begin() + 51),
            before);
  // The earlier record is untouched and can still be saved.
  EXPECT_TRUE(ui.save->isEnabled());

  TypeIntoCell(ui.ranges, 3, 1, QStringLiteral("20000"));
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  // The log still holds the first refusal, so a size of 1 means that no new message came.
  EXPECT_EQ(errors.Messages().size(), 1u);
  EXPECT_NE(ProgramRandomStream().State(), state);
}

TEST(HarchSimulationWindow, GenerationDrawsTheProgressGateOncePerStep) {
  const auto window = OpenWindow();
  const HarchControls ui(*window);
  // Nonzero weights make the variance depend on earlier steps, so a wrong draw would carry on into
  // later values.
  TypeIntoCell(ui.ranges, 0, 2, QStringLiteral("0.1"));
  TypeIntoCell(ui.ranges, 2, 2, QStringLiteral("0.05"));
  ui.sampleLength->setValue(300);
  ProgramRandomStream().SetState(1);
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  // Has to be read before the stream is set back for the second run.
  const std::uint64_t after = ProgramRandomStream().State();

  // The same record from the same state, with one gate draw of the progress dialog per step.
  ProgramRandomStream().SetState(1);
  SimulatedSeries expected;
  const Status status = GenerateHarch(
      window->Params(), 300,
      [](std::int64_t, std::int64_t) {
        // One draw for each progress call. A missing or extra one would shift the numbers that
        // later steps receive, and both the final state and the series would show it.
        UniformInt(32768);
        return true;
      },
      expected);
  ASSERT_TRUE(status);
  EXPECT_EQ(ProgramRandomStream().State(), after);
  for (int t = 0; t <= 300; ++t) ASSERT_EQ(window->Series().X[t], expected.X[t]) << t;
}

// Deleting the window tears down the cell editor, which loses the focus and commits the typed
// text; nothing of that may reach the window's part that is already gone (the sanitizer build
// reports such a call).
TEST(HarchSimulationWindow, DeletingItWhileACellIsEditedCallsNothingOfIt) {
  auto window = OpenWindow();
  const HarchControls ui(*window);
  // Leaves the editor open with its text uncommitted, which is the state the deletion has to meet.
  testing::TypeIntoOpenCell(ui.ranges, 1, 2, QStringLiteral("-0.5"));
  window.reset();
  // The pointers in ui dangle by now, so only the application is asked.
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST(HarchSimulationWindow, LeavingC0ShowsItsAbsoluteValue) {
  const auto window = OpenWindow();
  const HarchControls ui(*window);
  testing::TypeIntoField(ui.c0, QStringLiteral("-0.3"), ui.generate);
  EXPECT_EQ(ui.c0->text(), "0.3");
  // The parameter is checked besides the text, since the field could show 0.3 while the simulation
  // still used -0.3.
  EXPECT_EQ(window->Params().c0, 0.3);
}

}  // namespace
}  // namespace krv
