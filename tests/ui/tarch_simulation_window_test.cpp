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
#include "window_test_support.h"

namespace krv {
namespace {

using testing::ReadFileText;
using testing::RunBatchWords;
using testing::TempDir;

std::unique_ptr<TarchSimulationWindow> OpenWindow() { return testing::OpenActiveWindow<TarchSimulationWindow>(); }

std::vector<std::string> Column(const QTableWidget* grid) {
  std::vector<std::string> cells;
  for (int row = 0; row < grid->rowCount(); ++row) {
    cells.push_back(grid->item(row, 0)->text().toStdString());
  }
  return cells;
}

// Types `text` into row `row` of `grid` and commits it with Return.
void TypeIntoCell(QTableWidget* grid, int row, const QString& text) {
  testing::TypeIntoCell(grid, row, 0, text);
}

void TypeInto(TarchSimulationWindow& window, QLineEdit* edit, const QString& text) {
  edit->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  window.BitBtn2->setFocus(Qt::TabFocusReason);
}

TEST(TarchSimulationWindow, OpensWithTheInitialWeights) {
  const auto window = OpenWindow();
  EXPECT_EQ(window->windowTitle(), "TARCH simulation");
  const std::vector<std::string> initial = {"0.001", "0.01", "0.01"};
  EXPECT_EQ(Column(window->StringGrid2), initial);
  EXPECT_EQ(Column(window->StringGrid3), initial);
  EXPECT_EQ(Column(window->StringGrid4), initial);
  EXPECT_EQ(Column(window->StringGrid1), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(window->Edit1->text(), "0");
  EXPECT_EQ(window->Edit2->text(), "0");
  EXPECT_FALSE(window->BitBtn1->isEnabled());
  const TarchParams params = window->Params();
  EXPECT_EQ(params.Delay, 0);
  EXPECT_EQ(params.Threshold, 0);
  EXPECT_EQ(params.c, (std::vector<double>{0.001, 0.01, 0.01}));
}

TEST(TarchSimulationWindow, OrdersResizeTheirGridAndTheIndexColumn) {
  const auto window = OpenWindow();
  window->SpinEdit1->setValue(5);
  EXPECT_EQ(Column(window->StringGrid2),
            (std::vector<std::string>{"0.001", "0.01", "0.01", "0", "0", "0"}));
  EXPECT_EQ(Column(window->StringGrid1),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(window->StringGrid3->rowCount(), 3);
  window->SpinEdit1->setValue(1);
  window->SpinEdit3->setValue(3);
  EXPECT_EQ(Column(window->StringGrid2), (std::vector<std::string>{"0.001", "0.01"}));
  EXPECT_EQ(Column(window->StringGrid4), (std::vector<std::string>{"0.001", "0.01", "0.01", "0"}));
  EXPECT_EQ(Column(window->StringGrid1), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(window->Params().a.size(), 2u);
}

TEST(TarchSimulationWindow, WeightsKeepTheirSignAndTheDelayItsIntegerPart) {
  const auto window = OpenWindow();
  const std::pair<const char*, const char*> cells[] = {
      {"-0.5", "-0.5"}, {"abc", "0"}, {"2.50", "2.5"}, {"-0.00002", "-2E-5"}};
  for (const auto& [typed, shown] : cells) {
    SCOPED_TRACE(typed);
    TypeIntoCell(window->StringGrid3, 1, QString::fromLatin1(typed));
    EXPECT_EQ(window->StringGrid3->item(1, 0)->text(), shown);
  }
  EXPECT_EQ(window->Params().aPrime[1], -2e-5);

  struct Case {
    const char* typed;
    const char* shown;
    int delay;
  };
  const Case delays[] = {{"-3", "3", 3}, {"2.7", "2.7", 2}, {"x", "0", 0}};
  for (const Case& c : delays) {
    SCOPED_TRACE(c.typed);
    TypeInto(*window, window->Edit2, QString::fromLatin1(c.typed));
    EXPECT_EQ(window->Edit2->text(), c.shown);
    EXPECT_EQ(window->Params().Delay, c.delay);
  }
  TypeInto(*window, window->Edit1, QStringLiteral("-0.25"));
  EXPECT_EQ(window->Edit1->text(), "-0.25");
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
    window->ScrollBar4->setValue(300);
    TypeInto(*window, window->Edit2, QString::fromLatin1(c.delay));
    TypeInto(*window, window->Edit1, QString::fromLatin1(c.threshold));
    ProgramRandomStream().SetState(1);
    QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(window->BitBtn1->isEnabled());
    testing::FileAnswer answer(QString::fromStdString(folder.file("window.txt")));
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ReadFileText(folder.file("window.txt")), ReadFileText(folder.file("batch.txt")));

    window->SpinEdit2->setValue(4);  // after the generation: the title follows the spin edits
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ReadFileText(folder.file("window.txt")).substr(0, 14), "TARCH(2,4,2)\r\n");
  }
}

TEST(TarchSimulationWindow, NegativeVarianceWeightsFailTheGeneration) {
  const auto window = OpenWindow();
  TypeIntoCell(window->StringGrid4, 0, QStringLiteral("-1"));
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(window->Series().Failed);
  EXPECT_FALSE(window->BitBtn1->isEnabled());
}

}  // namespace
}  // namespace krv
