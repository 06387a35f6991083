/*
 * Drives the TARCH simulation window as a user would, typing into its grids and fields and
 * pressing its buttons, and checks the shown texts against the parameters it hands out. Generated
 * series are compared through their saved files with those of the batch command, which requires
 * the program's shared random stream to be set to the same state just before the generation. Each
 * test opens its own window first and then looks up the controls, which are plain pointers into
 * that window and die with it.
 */
#include "ui/tarch_simulation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "batch/batch_runner.h"
#include "core/random_stream.h"
#include "simulation_window_test_support.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::ReadFileText;
using testing::RunBatchWords;
using testing::TempDir;

// The window is opened active because typing into fields and cells relies on the keyboard focus,
// and the caller owns it.
std::unique_ptr<TarchSimulationWindow> OpenWindow() { return testing::OpenActiveWindow<TarchSimulationWindow>(); }

// The window's controls, found by their object names.
struct TarchControls : testing::SimulationControls {
  // Only borrows the widgets: the window must outlive this object, and none of the pointers may be
  // used once it is gone.
  explicit TarchControls(const TarchSimulationWindow& window)
      : SimulationControls(window),
        aOrder(testing::Control<QSpinBox>(window, "aOrderSpinBox")),
        aPrimeOrder(testing::Control<QSpinBox>(window, "aPrimeOrderSpinBox")),
        cOrder(testing::Control<QSpinBox>(window, "cOrderSpinBox")),
        index(testing::Control<QTableWidget>(window, "indexGrid")),
        a(testing::Control<QTableWidget>(window, "aGrid")),
        aPrime(testing::Control<QTableWidget>(window, "aPrimeGrid")),
        c(testing::Control<QTableWidget>(window, "cGrid")),
        delay(testing::Control<QLineEdit>(window, "delayField")),
        threshold(testing::Control<QLineEdit>(window, "thresholdField")) {}

  QSpinBox* aOrder;
  QSpinBox* aPrimeOrder;
  QSpinBox* cOrder;
  QTableWidget* index;
  QTableWidget* a;
  QTableWidget* aPrime;
  QTableWidget* c;
  QLineEdit* delay;
  QLineEdit* threshold;
};

std::vector<std::string> Column(const QTableWidget* grid) {
  std::vector<std::string> cells;
  for (int row = 0; row < grid->rowCount(); ++row) {
    // item() is dereferenced for every row, so each row, also one added by raising an order, must
    // have an item in column 0.
    cells.push_back(grid->item(row, 0)->text().toStdString());
  }
  return cells;
}

// Types `text` into row `row` of `grid` and commits it with Return.
void TypeIntoCell(QTableWidget* grid, int row, const QString& text) {
  testing::TypeIntoCell(grid, row, 0, text);
}

void TypeInto(const TarchControls& ui, QLineEdit* edit, const QString& text) {
  // The field is left for the generate button so that losing the focus ends the edit. The button
  // only gets the focus here and is not pressed.
  testing::TypeIntoField(edit, text, ui.generate);
}

TEST(TarchSimulationWindow, OpensWithTheInitialWeights) {
  const auto window = OpenWindow();
  const TarchControls ui(*window);
  EXPECT_EQ(window->windowTitle(), "TARCH simulation");
  // Order 2 gives three rows, for the indices 0 to 2: a grid has one row more than its order.
  const std::vector<std::string> initial = {"0.001", "0.01", "0.01"};
  EXPECT_EQ(Column(ui.a), initial);
  EXPECT_EQ(Column(ui.aPrime), initial);
  EXPECT_EQ(Column(ui.c), initial);
  EXPECT_EQ(Column(ui.index), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(ui.threshold->text(), "0");
  EXPECT_EQ(ui.delay->text(), "0");
  // There is nothing to save before a series has been generated.
  EXPECT_FALSE(ui.save->isEnabled());
  const TarchParams params = window->Params();
  EXPECT_EQ(params.Delay, 0);
  EXPECT_EQ(params.Threshold, 0);
  EXPECT_EQ(params.c, (std::vector<double>{0.001, 0.01, 0.01}));
}

TEST(TarchSimulationWindow, OrdersResizeTheirGridAndTheIndexColumn) {
  const auto window = OpenWindow();
  const TarchControls ui(*window);
  // Order 5 makes six rows. The three weights already there stay, the new rows start at 0, and the
  // index column grows along.
  ui.aOrder->setValue(5);
  EXPECT_EQ(Column(ui.a),
            (std::vector<std::string>{"0.001", "0.01", "0.01", "0", "0", "0"}));
  EXPECT_EQ(Column(ui.index),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(ui.aPrime->rowCount(), 3);
  ui.aOrder->setValue(1);
  ui.cOrder->setValue(3);
  EXPECT_EQ(Column(ui.a), (std::vector<std::string>{"0.001", "0.01"}));
  EXPECT_EQ(Column(ui.c), (std::vector<std::string>{"0.001", "0.01", "0.01", "0"}));
  // The index column follows the longest grid: the orders are now 1, 2 and 3, so it has four rows,
  // 0 to 3, although the first grid has shrunk to two.
  EXPECT_EQ(Column(ui.index), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(window->Params().a.size(), 2u);
}

TEST(TarchSimulationWindow, WeightsKeepTheirSignAndTheDelayItsIntegerPart) {
  const auto window = OpenWindow();
  const TarchControls ui(*window);
  // All four are typed into the same cell in turn. Text that is no number becomes 0, a trailing
  // zero is dropped and a very small value is shown with an exponent; the last one stays for the
  // check of the parameters.
  const std::pair<const char*, const char*> cells[] = {
      {"-0.5", "-0.5"}, {"abc", "0"}, {"2.50", "2.5"}, {"-0.00002", "-2E-5"}};
  for (const auto& [typed, shown] : cells) {
    SCOPED_TRACE(typed);
    TypeIntoCell(ui.aPrime, 1, QString::fromLatin1(typed));
    EXPECT_EQ(ui.aPrime->item(1, 0)->text(), shown);
  }
  EXPECT_EQ(window->Params().aPrime[1], -2e-5);

  struct Case {
    const char* typed;
    const char* shown;
    int delay;
  };
  // The delay loses its sign, -3 becoming 3. Its fraction stays in the field but not in the
  // parameter: 2.7 is shown while the delay used is 2.
  const Case delays[] = {{"-3", "3", 3}, {"2.7", "2.7", 2}, {"x", "0", 0}};
  for (const Case& c : delays) {
    SCOPED_TRACE(c.typed);
    TypeInto(ui, ui.delay, QString::fromLatin1(c.typed));
    EXPECT_EQ(ui.delay->text(), c.shown);
    EXPECT_EQ(window->Params().Delay, c.delay);
  }
  TypeInto(ui, ui.threshold, QStringLiteral("-0.25"));
  EXPECT_EQ(ui.threshold->text(), "-0.25");
  EXPECT_EQ(window->Params().Threshold, -0.25);
}

TEST(TarchSimulationWindow, GenerationEqualsTheBatchCommandAndTheTitleFollowsTheOrders) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* delay;
    const char* threshold;
  };
  const Case cases[] = {{"defaults", {}, "0", "0"},
                        {"low regime after the first step", {"--delay", "1", "--threshold", "1"},
                         "1", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    std::vector<std::string> words = {"simulate", "tarch", "--length", "300", "--save",
                                      folder.file("batch.txt")};
    words.insert(words.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(RunBatchWords(words).exitCode, 0);
    const auto window = OpenWindow();
  const TarchControls ui(*window);
    ui.sampleLength->setValue(300);
    TypeInto(ui, ui.delay, QString::fromLatin1(c.delay));
    TypeInto(ui, ui.threshold, QString::fromLatin1(c.threshold));
    // Set last, right before the click, so that nothing done while the window is being filled in
    // can use up a draw and shift the series away from the batch's.
    ProgramRandomStream().SetState(1);
    QTest::mouseClick(ui.generate, Qt::LeftButton);
    ASSERT_TRUE(ui.save->isEnabled());
    // Supplies the file name when the save button asks for one, so it has to exist before the
    // click. It stays in place for the second save, which overwrites the same file.
    testing::FileAnswer answer(QString::fromStdString(folder.file("window.txt")));
    QTest::mouseClick(ui.save, Qt::LeftButton);
    EXPECT_EQ(ReadFileText(folder.file("window.txt")), ReadFileText(folder.file("batch.txt")));

    ui.aPrimeOrder->setValue(4);  // after the generation: the title follows the spin edits
    QTest::mouseClick(ui.save, Qt::LeftButton);
    // The title line is 14 characters long: 12 for TARCH(2,4,2) and two for the line end. No new
    // series was generated, so only the order in the spin box can have changed it.
    EXPECT_EQ(ReadFileText(folder.file("window.txt")).substr(0, 14), "TARCH(2,4,2)\r\n");
  }
}

// Deleting the window tears down the cell editor, which loses the focus and commits the typed
// text; nothing of that may reach the window's part that is already gone (the sanitizer build
// reports such a call).
TEST(TarchSimulationWindow, DeletingItWhileACellIsEditedCallsNothingOfIt) {
  auto window = OpenWindow();
  const TarchControls ui(*window);
  testing::TypeIntoOpenCell(ui.aPrime, 1, 0, QStringLiteral("-0.5"));
  // Destroys the window with the editor still open and its text not committed. The pointers in ui
  // are dead from here on, so only the application is asked afterwards.
  window.reset();
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST(TarchSimulationWindow, NegativeVarianceWeightsFailTheGeneration) {
  const auto window = OpenWindow();
  const TarchControls ui(*window);
  // The cell accepts -1 without complaint, since weights may be negative; it is the generation
  // that fails on it.
  TypeIntoCell(ui.c, 0, QStringLiteral("-1"));
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  EXPECT_TRUE(window->Series().Failed);
  // A failed series must not be savable, so the button stays disabled after the click.
  EXPECT_FALSE(ui.save->isEnabled());
}

}  // namespace
}  // namespace krv
